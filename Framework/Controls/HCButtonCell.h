#pragma once

#include "Platform/UI/ButtonCell.h"

#include <cstdint>
#include <string_view>

/// The framework's button cell: the platform's button cell with the settings the framework's
/// owners draw with (tint, part and element identifiers, the custom-bezel and border flags, the
/// hover flag that pointer-tracking owners set). It reads the older archives' values into fields
/// that subclasses may use, and writes only the platform's archive. The cell class of `HCButton`
/// and the base of the disclosure cell, the key cells and the step-button cells.
class HCButtonCell : public plat::ButtonCell {
    PLAT_OBJECT(HCButtonCell, plat::ButtonCell)
public:
    static plat::Ref<HCButtonCell> create();
    static plat::Ref<HCButtonCell> createTextCell(std::string_view title);
    /// Shows the image to the left of the title.
    static plat::Ref<HCButtonCell> createImageCell(plat::Ref<plat::Image> image);
    static plat::Ref<HCButtonCell> createWithCoder(plat::Coder& coder);

    bool ignoresBorderChangeOnDragEnter() const { return m_ignoresBorderChangeOnDragEnter; }
    void setIgnoresBorderChangeOnDragEnter(bool ignores) { m_ignoresBorderChangeOnDragEnter = ignores; }
    /// Kept for owners that draw their own bezel; the cell's drawing does not read it.
    bool drawsCustomBezel() const { return m_drawsCustomBezel; }
    void setDrawsCustomBezel(bool draws) { m_drawsCustomBezel = draws; }
    bool changesBorderWhenMouseInside() const { return m_changesBorderWhenMouseInside; }
    void setChangesBorderWhenMouseInside(bool changes) { m_changesBorderWhenMouseInside = changes; }
    /// An index into the standard tint colours.
    std::uint64_t tintIndex() const { return m_tintIndex; }
    void setTintIndex(std::uint64_t index) { m_tintIndex = index; }
    std::int64_t partID() const { return m_partID; }
    void setPartID(std::int64_t part) { m_partID = part; }
    std::int64_t elementID() const { return m_elementID; }
    void setElementID(std::int64_t element) { m_elementID = element; }
    bool isMouseInside() const { return m_isMouseInside; }
    void setMouseInside(bool inside) { m_isMouseInside = inside; }

    /// Nothing: the cell's height is its owner's.
    void autosizeControlHeight() { }

    /// The platform's copy with the tint index, part and element identifiers and the custom-bezel
    /// and drag-enter flags; the border-change and hover flags start cleared.
    plat::Ref<plat::Object> clone() const override;

protected:
    HCButtonCell() = default;
    void initImageCell(plat::Ref<plat::Image> image);
    /// The platform's decoding, then from a keyed archive the older values (0 and NO when absent).
    bool initWithCoder(plat::Coder& coder);

    // The older archives' values, read only from keyed archives and used by nothing here.
    std::int64_t m_version {};
    std::int32_t m_code {};
    std::int32_t m_part {};
    std::int32_t m_imageIndex {};
    std::int32_t m_glyphIndex {};
    std::int32_t m_glyphPart {};
    std::int32_t m_variant {};
    std::int32_t m_tint {};
    bool m_pulsing {};

private:
    bool m_ignoresBorderChangeOnDragEnter {};
    bool m_drawsCustomBezel {};
    bool m_changesBorderWhenMouseInside {};
    std::uint64_t m_tintIndex {};
    std::int64_t m_partID {};
    std::int64_t m_elementID {};
    bool m_isMouseInside {};
};

/// A button cell with nothing of its own, for interface files.
class HCDisclosureButtonCell : public HCButtonCell {
    PLAT_OBJECT(HCDisclosureButtonCell, HCButtonCell)
public:
    static plat::Ref<HCDisclosureButtonCell> create();
    static plat::Ref<HCDisclosureButtonCell> createWithCoder(plat::Coder& coder);

protected:
    HCDisclosureButtonCell() = default;
};
