/*
 * Handles the text and editing work that does not depend on a display format: splitting a sign off
 * typed text, checking partial entries and stepping a segment until it meets a bound. The
 * format-specific part is reached through virtual calls: the partial-text check asks for
 * legalCharacterSet, zeroing goes through getObjectValueForString and the walks through
 * getObjectValueIncrementingSegmentWithTag. The deputy keeps no state of its own here; results
 * leave through out-pointers, except that massagedFieldValue writes a sign into the timecode it is
 * given.
 */
#include "Framework/Timecode/HCFormatDeputy.h"
#include "Framework/Timecode/Internal/HCDeputyValues.h"

#include "Framework/Timecode/HCTimecodeProtocols.h"
#include "Framework/Timecode/HCVideoTimecode.h"
#include "Framework/Timecode/Internal/HCTimecodeCast.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Scanner.h"
#include "Platform/Foundation/Text.h"

#include <limits>

PLAT_DEFINE_CLASS(HCFormatDeputy)

namespace {

using namespace hcdeputy;

constexpr std::string_view SourceFile = "Framework/HCFormatDeputy";

void logAbstract(std::string_view selector)
{
    plat::log("Abstract method -[HCFormatDeputy " + std::string(selector) + "]");
}

void setError(std::string* errorDescription, std::string text)
{
    if (errorDescription)
        *errorDescription = std::move(text);
}

const plat::CharacterSet& plusSigns()
{
    // Created on first use and never freed, so the set stays valid while other statics are
    // destroyed at exit.
    static const auto* s_set = new plat::CharacterSet(plat::CharacterSet::fromString("+"));
    return *s_set;
}

const plat::CharacterSet& minusSigns()
{
    static const auto* s_set = new plat::CharacterSet(plat::CharacterSet::fromString("-"));
    return *s_set;
}

const plat::CharacterSet& baseLegalCharacters()
{
    static const auto* s_set = new plat::CharacterSet(plat::CharacterSet::fromString(",.;:0123456789"));
    return *s_set;
}

// > 0 when a is greater than b. Timecodes compare by time; anything else counts as equal.
std::int64_t compareValues(const plat::Value& a, const plat::Value& b)
{
    auto left = a.objectAs<HCVideoTimecode>();
    auto right = b.objectAs<HCVideoTimecode>();
    if (left && right)
        return left->compare(right);
    if (a.isNumber() && b.isNumber()) {
        const double x = a.doubleValue(), y = b.doubleValue();
        // NaN is neither greater nor less than anything, so it counts as equal here.
        return x > y ? 1 : (x < y ? -1 : 0);
    }
    return 0;
}

} // namespace

bool valueConformsToTimecodeProtocol(const plat::Value& value, HCTimecodeValueProtocol protocol)
{
    plat::Object* p = value.objectIf();
    if (!p)
        return false;
    switch (protocol) {
    case HCTimecodeValueProtocol::None:
        return false;
    case HCTimecodeValueProtocol::SMPTE:
        return timecodeCast<HCSMPTETimecode>(p);
    case HCTimecodeValueProtocol::HMS:
        return timecodeCast<HCHMSTimecode>(p);
    case HCTimecodeValueProtocol::OneDimensionalVideo:
        return timecodeCast<HCOneDimensionalVideoTimecode>(p);
    case HCTimecodeValueProtocol::OneDimensionalAudio:
        return timecodeCast<HCOneDimensionalAudioTimecode>(p);
    case HCTimecodeValueProtocol::OneDimensionalTime:
        return timecodeCast<HCOneDimensionalTimeTimecode>(p);
    case HCTimecodeValueProtocol::Measured:
        return timecodeCast<HCMeasuredTimecode>(p);
    case HCTimecodeValueProtocol::FeetFrames:
        return timecodeCast<HCFeetFramesTimecode>(p);
    }
    return false;
}

namespace {

bool isASCII(std::string_view text)
{
    // Read as unsigned char because a plain char may be signed, and then no byte could reach 0x80.
    for (unsigned char c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

// trimSignFromString's scan over bytes, for text in which every byte is a whole character (UTF-16
// offsets are then byte offsets); it runs for every typed timecode.
bool trimSignFromASCII(std::string_view text, std::string* trimmed, std::int64_t* sign, std::string* errorDescription)
{
    static const auto* s_space = new plat::CharacterSet(plat::CharacterSet::whitespaceAndNewlines());
    std::size_t start = 0;
    while (start < text.size() && s_space->contains(static_cast<unsigned char>(text[start])))
        ++start;
    std::int64_t found = 0;
    std::size_t end = start;
    if (start < text.size() && (text[start] == '+' || text[start] == '-')) {
        const char c = text[start];
        found = c == '+' ? 1 : -1;
        while (end < text.size() && text[end] == c)
            ++end;
    }
    if (found == 0) {
        if (sign)
            *sign = 0;
        if (trimmed)
            *trimmed = std::string(text);
        return true;
    }
    // On failure neither sign nor trimmed is written. In "  --5" the run goes from 2 to 4, a
    // length of 2.
    if (end - start > 1) {
        setError(errorDescription, "Excess + or -'s");
        return false;
    }
    if (sign)
        *sign = found;
    // In " -12" the sign stands at 1 and end is 2, so the sign is -1 and the rest is "12"; white
    // space after the sign would stay in the rest.
    if (trimmed)
        *trimmed = std::string(text.substr(end));
    return true;
}

} // namespace

bool HCFormatDeputy::trimSignFromString(
    std::string_view text, std::string* trimmed, std::int64_t* sign, std::string* errorDescription) const
{
    // Both paths must answer alike for the same kind of text, so a change to one has to be made in
    // the other.
    if (isASCII(text))
        return trimSignFromASCII(text, trimmed, sign, errorDescription);
    auto scanner = plat::Scanner::localizedScannerWithString(text);
    std::string run;
    std::int64_t found = 0;
    if (scanner.scanCharactersFromSet(plusSigns(), &run))
        found = 1;
    else if (scanner.scanCharactersFromSet(minusSigns(), &run))
        found = -1;
    if (found == 0) {
        if (sign)
            *sign = 0;
        if (trimmed)
            *trimmed = std::string(text);
        return true;
    }
    if (run.size() > 1) {
        setError(errorDescription, "Excess + or -'s");
        return false;
    }
    if (sign)
        *sign = found;
    // The scan location counts UTF-16 units, so it cannot be used as a byte offset into text.
    if (trimmed)
        *trimmed = plat::substringFrom(text, scanner.scanLocation());
    return true;
}

std::string HCFormatDeputy::stringForObjectValue(const plat::Value&, const HCFormatDeputyFormatter*) const
{
    return {};
}

bool HCFormatDeputy::getObjectValue(
    plat::Value*, std::string_view, const HCFormatDeputyFormatter*, std::string* errorDescription)
{
    setError(
        errorDescription, "Abstract method -[HCFormatDeputy getObjectValue:forString:formatter:errorDescription:]");
    return false;
}

bool HCFormatDeputy::isPartialStringValid(std::string_view text, std::string* errorDescription) const
{
    std::string rest;
    if (!trimSignFromString(text, &rest, nullptr, errorDescription))
        return false;
    const auto legal = legalCharacterSet();
    auto scanner = plat::Scanner::localizedScannerWithString(rest);
    if (legal) {
        // Each scan stops at white space and the next one skips it, so "12 34" takes two rounds;
        // without the loop the 34 would be reported as illegal.
        while (scanner.scanCharactersFromSet(*legal)) { }
    }
    if (scanner.isAtEnd())
        return true;
    setError(errorDescription, "Illegal character.");
    return false;
}

std::optional<plat::CharacterSet> HCFormatDeputy::legalCharacterSet() const
{
    return baseLegalCharacters();
}

plat::Ref<plat::Object> HCFormatDeputy::clone() const
{
    return objectClass().createInstance();
}

std::int64_t HCFormatDeputy::segmentCountInObjectValue(const plat::Value&) const
{
    logAbstract("segmentCountInObjectValue:");
    return 0;
}

std::int64_t HCFormatDeputy::segmentTagForIndex(std::int64_t index, const plat::Value&) const
{
    logAbstract("segmentTagForIndex:inObjectValue:");
    // Index and tag map to themselves, here and in segmentIndexForTag, so going from one to the
    // other and back gives the same segment.
    return index;
}

std::int64_t HCFormatDeputy::segmentIndexForTag(std::int64_t tag, const plat::Value&) const
{
    logAbstract("segmentIndexForTag:inObjectValue:");
    return tag;
}

std::int64_t HCFormatDeputy::segmentFieldWidthForTag(std::int64_t, const plat::Value&) const
{
    logAbstract("segmentFieldWidthForTag:inObjectValue:");
    return 0;
}

std::int64_t HCFormatDeputy::defaultSelectedSegmentTagInObjectValue(const plat::Value&) const
{
    logAbstract("defaultSelectedSegmentTagInObjectValue:");
    return 0;
}

void HCFormatDeputy::segmentWithTag(std::int64_t, bool*, bool*, const plat::Value&) const
{
    logAbstract("segmentWithTag:hasPaddingAtLeft:atRight:inObjectValue:");
}

plat::Range HCFormatDeputy::substringRangeForSegmentWithTag(std::int64_t, const plat::Value&) const
{
    logAbstract("substringRangeForSegmentWithTag:inObjectValue:");
    return { 0, 0 };
}

void HCFormatDeputy::getObjectValueIncrementingSegmentWithTag(
    plat::Value*, std::int64_t, std::int64_t, const plat::Value&) const
{
    logAbstract("getObjectValue:incrementingSegmentWithTag:byIncrement:inObjectValue:");
}

bool HCFormatDeputy::getObjectValueForString(
    plat::Value* out, std::string_view, std::int64_t, const plat::Value&, std::string*)
{
    logAbstract("getObjectValue:forString:forSegmentWithIndex:inObjectValue:errorDescription:");
    if (out)
        *out = plat::Value(0);
    return true;
}

plat::Ref<plat::Formatter> HCFormatDeputy::formatterForSegmentTag(std::int64_t, const plat::Value&)
{
    logAbstract("formatterForSegmentTag:inObjectValue:");
    return nullptr;
}

std::optional<std::string> HCFormatDeputy::defaultNilSymbol() const
{
    logAbstract("defaultNilSymbol");
    return std::string();
}

bool HCFormatDeputy::answersCompanion(HCScrubbableCompanion companion) const
{
    return companion == HCScrubbableCompanion::DefaultNilSymbol
        || companion == HCScrubbableCompanion::LegalCharacterSet;
}

bool HCFormatDeputy::respondsToSelector(plat::Selector selector) const
{
    // Tests whether there is an answer, not what it says: a false is returned as it is, and the
    // superclass is asked only when there is no answer.
    if (auto answer = respondsToScrubbableSelector(selector))
        return *answer;
    return Super::respondsToSelector(selector);
}

// Parsing is that of the concrete deputy, since getObjectValueForString is virtual. Its result is
// dropped; after a failure out holds whatever that call left in it.
void HCFormatDeputy::getObjectValueZeroingSegmentWithTag(plat::Value* out, std::int64_t tag, const plat::Value& value)
{
    (void)getObjectValueForString(out, "0", tag, value, nullptr);
}

// Moves value towards bound, with direction 1 for a maximum and -1 for a minimum. Multiplying a
// comparison by direction lets one test serve both: a negative product means the tested value lies
// beyond the bound. For numbers, maximum 10 and value 12 give -1 * 1, and minimum 10 and value 8
// give 1 * -1. A value equal to the bound counts as inside.
void HCFormatDeputy::walkToBound(
    plat::Value* out, const plat::Value& bound, std::int64_t tag, const plat::Value& value, int direction) const
{
    if (!out)
        return;
    // Already outside: pulled onto the bound, in the value's own mode, representation and time
    // scale; when that scale cannot hold the bound (rounding there could land past it), at the
    // mode's best scale.
    if (compareValues(bound, value) * direction < 0) {
        auto timecode = value.objectAs<HCVideoTimecode>();
        auto boundTimecode = bound.objectAs<HCVideoTimecode>();
        if (timecode && boundTimecode) {
            auto converted = plat::objectCast<HCVideoTimecode>(timecode->clone());
            converted->takeConvertedValueFromTimecode(*boundTimecode);
            // The exact comparison is made only when neither side uses seconds; a difference means
            // that the clone's own scale did not hold the bound.
            if (!converted->useSeconds() && !boundTimecode->useSeconds()
                && plat::compare(converted->timeValue(), boundTimecode->timeValue()) != 0) {
                // The first conversion is thrown away before the mode is set again, so the bound
                // has to be taken a second time.
                converted->clearTimecode();
                converted->setTimecodeMode(converted->timecodeMode());
                converted->takeConvertedValueFromTimecode(*boundTimecode);
            }
            *out = plat::Value(converted);
        } else {
            *out = copyOf(bound);
        }
        return;
    }
    // Inside: as far as the segment goes without crossing. Stepping that saturates, or a bound
    // very far away, ends the walk at the last value that stayed inside.
    plat::Value inside = copyOf(value);
    for (std::int64_t k = 1; k <= maximumWalkSteps; ++k) {
        // Each round starts again from value and moves it by k units, so nothing builds up from
        // one step to the next. If a unit adds 1, value 5 with maximum 7.5 gives 6, 7 and then 8,
        // which crosses, so 7 is the answer.
        plat::Value stepped = copyOf(value);
        getObjectValueIncrementingSegmentWithTag(&stepped, tag, direction * k, value);
        if (compareValues(bound, stepped) * direction < 0)
            break;
        // Two equal results in a row mean that stepping no longer moves the value. An increment
        // that writes nothing leaves the copy equal to value, so the walk ends at k = 2.
        if (compareValues(stepped, inside) == 0 && k > 1)
            break;
        inside = std::move(stepped);
    }
    *out = std::move(inside);
}

void HCFormatDeputy::getObjectValueNearestToMinimum(
    plat::Value* out, const plat::Value& minimum, std::int64_t tag, const plat::Value& value) const
{
    walkToBound(out, minimum, tag, value, -1);
}

void HCFormatDeputy::getObjectValueNearestToMaximum(
    plat::Value* out, const plat::Value& maximum, std::int64_t tag, const plat::Value& value) const
{
    walkToBound(out, maximum, tag, value, 1);
}

std::int64_t HCFormatDeputy::massagedFieldValue(
    std::int64_t fieldValue, std::int64_t tag, const plat::Value& value) const
{
    // Held in a local so that the object stays alive while the raw pointer below is used.
    auto object = value.object();
    // A value that is not a timecode gives null here; a negative field is still made positive, but
    // no sign is stored.
    auto* timecode = dynamic_cast<HCBasicTimecode*>(object.get());
    if (fieldValue < 0) {
        if (timecode)
            timecode->setIsNegative(true);
        // The smallest 64-bit value has no positive counterpart, so it is answered as the largest
        // one.
        return fieldValue == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max()
                                                                      : -fieldValue;
    }
    // Zero counts as non-negative, so typing 0 into the leftmost segment also clears the sign.
    if (timecode && segmentIndexForTag(tag, value) == 0)
        timecode->setIsNegative(false);
    return fieldValue;
}

HCTimecodeValueProtocol HCFormatDeputy::requiredProtocol() const
{
    plat::assertionFailureInMethod("requiredProtocol", this, SourceFile, __LINE__,
        "-[HCFormatDeputy requiredProtocol] must be implemented by subclass.");
    // None fits no value in valueConformsToTimecodeProtocol, so a deputy that gets here accepts
    // nothing by that test.
    return HCTimecodeValueProtocol::None;
}
