/*
 * Builds button cells from a title, an image or an archive, and copies them. Each factory makes an
 * empty cell first and then runs the matching initializer on it, so a cell is handed out only
 * after its setup has run; the two archive factories return null if decoding fails. Values read
 * from older archives go into fields separate from the ones the public setters change.
 */
#include "Framework/Controls/HCButtonCell.h"

#include "Framework/Core/HCClass.h"
#include "Platform/Foundation/Coder.h"

HC_DEFINE_CLASS(HCButtonCell)
HC_DEFINE_CLASS(HCDisclosureButtonCell)

namespace {

constexpr std::string_view VersionKey = "NSQorButtonCellVersion";
constexpr std::string_view ElementKey = "NSQorButtonCellElement";
constexpr std::string_view PartKey = "NSQorButtonCellPart";
constexpr std::string_view ImageIndexKey = "NSQorButtonCellImageIndex";
constexpr std::string_view GlyphIndexKey = "NSQorButtonCellGlyphIndex";
constexpr std::string_view GlyphPartKey = "NSQorButtonCellGlyphPart";
constexpr std::string_view VariantKey = "NSQorButtonCellVariant";
constexpr std::string_view TintIndexKey = "NSQorButtonCellTintIndex";
constexpr std::string_view PulsingKey = "NSQorButtonCellPulsing";

} // namespace

plat::Ref<HCButtonCell> HCButtonCell::create()
{
    return createTextCell("Button");
}

plat::Ref<HCButtonCell> HCButtonCell::createTextCell(std::string_view title)
{
    auto cell = plat::makeObject<HCButtonCell>();
    cell->initTextCell(title);
    return cell;
}

plat::Ref<HCButtonCell> HCButtonCell::createImageCell(plat::Ref<plat::Image> image)
{
    auto cell = plat::makeObject<HCButtonCell>();
    cell->initImageCell(std::move(image));
    return cell;
}

// The image position is set after the base initializer has run, so that the left placement is the
// one that stays.
void HCButtonCell::initImageCell(plat::Ref<plat::Image> image)
{
    ButtonCell::initImageCell(std::move(image));
    setImagePosition(plat::CellImagePosition::ImageLeft);
}

plat::Ref<HCButtonCell> HCButtonCell::createWithCoder(plat::Coder& coder)
{
    auto cell = plat::makeObject<HCButtonCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

bool HCButtonCell::initWithCoder(plat::Coder& coder)
{
    if (!ButtonCell::initWithCoder(coder))
        return false;
    // The newer settings are never archived; they start cleared whatever the archive holds.
    if (!coder.allowsKeyedCoding())
        return true;
    // The archived tint lands in m_tint, not in m_tintIndex, so tintIndex() still answers 0 after
    // decoding. The same split holds for m_part and m_partID.
    m_version = coder.decodeInt32ForKey(VersionKey);
    m_code = coder.decodeInt32ForKey(ElementKey);
    m_part = coder.decodeInt32ForKey(PartKey);
    m_imageIndex = coder.decodeInt32ForKey(ImageIndexKey);
    m_glyphIndex = coder.decodeInt32ForKey(GlyphIndexKey);
    m_glyphPart = coder.decodeInt32ForKey(GlyphPartKey);
    m_variant = coder.decodeInt32ForKey(VariantKey);
    m_tint = coder.decodeInt32ForKey(TintIndexKey);
    m_pulsing = coder.decodeBoolForKey(PulsingKey);
    return !coder.failed();
}

// The settings are carried over by hand, so a new private field that copies should keep needs its
// own line here. A base copy that is null or of another class gives null.
plat::Ref<plat::Object> HCButtonCell::clone() const
{
    plat::Ref<HCButtonCell> copy = plat::objectCast<HCButtonCell>(ButtonCell::clone());
    if (!copy)
        return nullptr;
    copy->m_ignoresBorderChangeOnDragEnter = m_ignoresBorderChangeOnDragEnter;
    copy->m_drawsCustomBezel = m_drawsCustomBezel;
    copy->m_tintIndex = m_tintIndex;
    copy->m_partID = m_partID;
    copy->m_elementID = m_elementID;
    return copy;
}

plat::Ref<HCDisclosureButtonCell> HCDisclosureButtonCell::create()
{
    auto cell = plat::makeObject<HCDisclosureButtonCell>();
    cell->initTextCell("Button");
    return cell;
}

plat::Ref<HCDisclosureButtonCell> HCDisclosureButtonCell::createWithCoder(plat::Coder& coder)
{
    auto cell = plat::makeObject<HCDisclosureButtonCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}
