/*
 * Keeps one formatting deputy per timecode format in an array indexed by the format value, and
 * copies, archives and restores that array. A static table pairs each index with an archive key
 * and a class: encoding uses the keys, decoding uses both, and the two walk the slots in the same
 * order. Lookup and replacement share one range check, and a null slot means that the format has
 * no deputy.
 */
#include "Framework/Timecode/_HCTimecodeFormatterDeputyCollection.h"

#include "Framework/Timecode/HCFFTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCHMSTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCMeasuredTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCOneDAudioTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCOneDTimeTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCOneDVideoTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCSMPTETimecodeFormatDeputy.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Coder.h"

#include <string_view>

PLAT_DEFINE_CLASS(_HCTimecodeFormatterDeputyCollection)

namespace {

struct Slot {
    // Part of the archive format: a deputy stored under another key is not found when decoding.
    std::string_view key;
    // Held as a function, so building the table asks for no class; it is called when the slot is
    // decoded.
    const plat::Class& (*deputyClass)();
};

// In format order.
const std::array<Slot, HCTimecodeFormatCount>& slots()
{
    // The row index is the format value, so the rows must stay in the same order as the list in
    // create().
    static const std::array<Slot, HCTimecodeFormatCount> s_slots { {
        { "_NSQorTimecodeFormatterDeputyCollectionSMPTE", &HCSMPTETimecodeFormatDeputy::staticClass },
        { "_NSQorTimecodeFormatterDeputyCollectionHMS", &HCHMSTimecodeFormatDeputy::staticClass },
        { "_NSQorTimecodeFormatterDeputyCollectionVideo", &HCOneDVideoTimecodeFormatDeputy::staticClass },
        { "_NSQorTimecodeFormatterDeputyCollectionAudio", &HCOneDAudioTimecodeFormatDeputy::staticClass },
        { "_NSQorTimecodeFormatterDeputyCollectionSeconds", &HCOneDTimeTimecodeFormatDeputy::staticClass },
        { "_NSQorTimecodeFormatterDeputyCollectionBarsBeats", &HCMeasuredTimecodeFormatDeputy::staticClass },
        { "_NSQorTimecodeFormatterDeputyCollectionFeetFrames", &HCFFTimecodeFormatDeputy::staticClass },
    } };
    return s_slots;
}

bool isFormat(HCTimecodeFormat format)
{
    // The lower bound matters because callers cast to std::size_t, which would turn a negative
    // format into a huge index.
    return format >= 0 && format < HCTimecodeFormatCount;
}

} // namespace

plat::Ref<_HCTimecodeFormatterDeputyCollection> _HCTimecodeFormatterDeputyCollection::createEmpty()
{
    return plat::makeObject<_HCTimecodeFormatterDeputyCollection>();
}

plat::Ref<_HCTimecodeFormatterDeputyCollection> _HCTimecodeFormatterDeputyCollection::create()
{
    auto collection = createEmpty();
    collection->m_deputies = { HCSMPTETimecodeFormatDeputy::create(), HCHMSTimecodeFormatDeputy::create(),
        HCOneDVideoTimecodeFormatDeputy::create(), HCOneDAudioTimecodeFormatDeputy::create(),
        HCOneDTimeTimecodeFormatDeputy::create(), HCMeasuredTimecodeFormatDeputy::create(),
        HCFFTimecodeFormatDeputy::create() };
    return collection;
}

const plat::Ref<HCFormatDeputy>& _HCTimecodeFormatterDeputyCollection::deputyForFormat(HCTimecodeFormat format) const
{
    // Static, so the returned reference stays valid after the call.
    static const plat::Ref<HCFormatDeputy> s_none;
    if (!isFormat(format))
        return s_none;
    return m_deputies[static_cast<std::size_t>(format)];
}

void _HCTimecodeFormatterDeputyCollection::setDeputy(plat::Ref<HCFormatDeputy> deputy, HCTimecodeFormat format)
{
    if (isFormat(format))
        m_deputies[static_cast<std::size_t>(format)] = std::move(deputy);
}

plat::Ref<plat::Object> _HCTimecodeFormatterDeputyCollection::clone() const
{
    auto collection = create();
    // Assigns each slot, null included, so no default deputy made by create() remains where this
    // collection has none.
    for (std::size_t i = 0; i < m_deputies.size(); ++i)
        collection->m_deputies[i] = m_deputies[i] ? plat::objectCast<HCFormatDeputy>(m_deputies[i]->clone()) : nullptr;
    return collection;
}

void _HCTimecodeFormatterDeputyCollection::encodeWithCoder(plat::Coder& coder) const
{
    // An empty slot has no key in the keyed form and a null object in the sequential one.
    for (std::size_t i = 0; i < m_deputies.size(); ++i) {
        const plat::Value deputy = m_deputies[i] ? plat::Value(m_deputies[i]) : plat::Value();
        // Without keys, position alone identifies a deputy, so an empty slot must still write a
        // null object or the later ones would be read into the wrong slots.
        if (!coder.allowsKeyedCoding())
            coder.encodeObject(deputy);
        else if (m_deputies[i])
            coder.encodeObject(deputy, slots()[i].key);
    }
}

plat::Ref<_HCTimecodeFormatterDeputyCollection> _HCTimecodeFormatterDeputyCollection::createWithCoder(
    plat::Coder& coder)
{
    auto collection = createEmpty();
    for (std::size_t i = 0; i < slots().size(); ++i) {
        const plat::Class& cls = slots()[i].deputyClass();
        plat::Ref<plat::Object> deputy;
        if (coder.allowsKeyedCoding()) {
            if (coder.containsValueForKey(slots()[i].key))
                deputy = coder.decodeObjectOfClass(cls, slots()[i].key).object();
        } else {
            // Consumes one object per slot even if it is rejected below, which keeps the later
            // slots aligned.
            deputy = coder.decodeObject().object();
        }
        // The sequential read names no class, so this check is what keeps an HMS deputy out of the
        // SMPTE slot.
        if (deputy && deputy->isKindOf(cls))
            collection->m_deputies[i] = plat::objectCast<HCFormatDeputy>(deputy);
    }
    return collection;
}
