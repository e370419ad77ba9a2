#pragma once

#include "Framework/Timecode/HCFormatDeputy.h"
#include "Framework/Timecode/HCTimecodeFormat.h"
#include "Platform/Foundation/Object.h"

#include <array>

/// The deputies of one timecode formatter, one per display format 0 to 6, each owned. A slot may
/// be empty (an archive without that deputy): that format then formats and parses nothing.
class _HCTimecodeFormatterDeputyCollection : public plat::Object {
    PLAT_OBJECT(_HCTimecodeFormatterDeputyCollection, plat::Object)
public:
    /// One default deputy of each of the seven classes.
    static plat::Ref<_HCTimecodeFormatterDeputyCollection> create();
    /// Starts empty; each deputy is read as its own class, and a missing or mismatched one
    /// leaves its slot empty.
    static plat::Ref<_HCTimecodeFormatterDeputyCollection> createWithCoder(plat::Coder& coder);
    /// No deputies at all.
    static plat::Ref<_HCTimecodeFormatterDeputyCollection> createEmpty();

    /// The deputy of a format 0 to 6; none for any other value or an empty slot.
    /// The stored deputy (null for a format outside 0-6); a reference, so asking costs no count.
    const plat::Ref<HCFormatDeputy>& deputyForFormat(HCTimecodeFormat format) const;
    /// Replaces the deputy of a format 0 to 6 (null empties the slot); other formats are ignored.
    void setDeputy(plat::Ref<HCFormatDeputy> deputy, HCTimecodeFormat format);

    /// A collection of copies of the deputies; an empty slot stays empty.
    plat::Ref<plat::Object> clone() const override;
    void encodeWithCoder(plat::Coder& coder) const override;

protected:
    _HCTimecodeFormatterDeputyCollection() = default;

private:
    std::array<plat::Ref<HCFormatDeputy>, HCTimecodeFormatCount> m_deputies;
};
