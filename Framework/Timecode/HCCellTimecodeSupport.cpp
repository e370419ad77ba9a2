/*
 * Lends a cell's current value to its formatter around the parsing of typed text. The will and did
 * functions are called as a pair: each first looks for the cell's own hook and otherwise uses the
 * default, which acts when the formatter takes a current timecode.
 */
#include "Framework/Timecode/HCCellTimecodeSupport.h"

#include "Framework/Timecode/HCScrubbableFormatter.h"
#include "Platform/UI/Cell.h"

namespace {

// The formatter's segment interface when it answers `setCurrentTimecode:`.
HCScrubbableFormatter* currentTimecodeTaker(const plat::Cell& cell)
{
    // A missing formatter gives null here too, so the callers need one test.
    auto* formatter = dynamic_cast<HCScrubbableFormatter*>(cell.formatter().get());
    if (!formatter || !formatter->answersCompanion(HCScrubbableCompanion::SetCurrentTimecode))
        return nullptr;
    return formatter;
}

} // namespace

plat::Value qorObjectValueContents(const plat::Cell& cell)
{
    return cell.hasValidObjectValue() ? cell.objectValue() : plat::Value();
}

void defaultWillRequestObjectValueFromFormatter(plat::Cell& cell)
{
    if (auto* formatter = currentTimecodeTaker(cell)) {
        const plat::Value contents = qorObjectValueContents(cell);
        auto object = contents.object();
        // An object value is cloned, so the formatter holds an object apart from the cell's own.
        formatter->setCurrentTimecode(object ? plat::Value(object->clone()) : contents);
    }
}

void defaultDidRequestObjectValueFromFormatter(plat::Cell& cell)
{
    // The empty value ends the loan, so this value does not complete a later, unrelated entry.
    if (auto* formatter = currentTimecodeTaker(cell))
        formatter->setCurrentTimecode(plat::Value());
}

void willRequestObjectValueFromFormatter(plat::Cell& cell)
{
    if (auto* support = dynamic_cast<HCCellTimecodeSupport*>(&cell))
        support->willRequestObjectValueFromFormatter();
    else
        defaultWillRequestObjectValueFromFormatter(cell);
}

void didRequestObjectValueFromFormatter(plat::Cell& cell)
{
    if (auto* support = dynamic_cast<HCCellTimecodeSupport*>(&cell))
        support->didRequestObjectValueFromFormatter();
    else
        defaultDidRequestObjectValueFromFormatter(cell);
}
