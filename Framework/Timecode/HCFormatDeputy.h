#pragma once

#include "Framework/Timecode/HCScrubbableFormatter.h"
#include "Framework/Timecode/HCTimecodeFormat.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// What a deputy reads of the timecode formatter it works for; the formatter passes itself to
/// the deputy's text conversions.
class HCFormatDeputyFormatter {
public:
    virtual ~HCFormatDeputyFormatter() = default;
    /// A copy of the value from which a partial entry is completed; null when there is none.
    virtual plat::Value currentTimecode() const = 0;
    virtual bool allowsNegative() const = 0;
    /// 0 keeps untyped SMPTE fields from the current value; 1 zeroes them unless the text
    /// begins with a sign.
    virtual std::int64_t SMPTEStringInterpretation() const = 0;

protected:
    HCFormatDeputyFormatter() = default;
};

/// The abstract base of the format deputies: a deputy does the work of one display format of
/// the timecode formatter (text of a value and back, partial text, segment layout and editing)
/// and touches values only through the value interfaces. The base gives the shared behaviour
/// (sign trimming, the partial-text check, signed field values, zeroing a segment, the walks to
/// a bound) and neutral answers, with a log line, for what a concrete deputy must answer. Owned
/// by the deputy collection of a timecode formatter; called by that formatter and by each other.
class HCFormatDeputy : public plat::Object, public HCScrubbableFormatter {
    PLAT_OBJECT(HCFormatDeputy, plat::Object)
public:
    /// A bare deputy; concrete deputies have their own `create` with their defaults.
    static plat::Ref<HCFormatDeputy> create() { return plat::makeObject<HCFormatDeputy>(); }

    /// Splits a leading sign (after white space) off `text`: `*sign` 0 without one, +1 for "+",
    /// -1 for "-"; `*trimmed` is what follows the sign, unchanged ("" when nothing does), or the
    /// whole text without a sign. A run of two equal signs fails with "Excess + or -'s". "+-1"
    /// gives +1 and "-1": the second sign is left to the caller. Out-arguments may be null.
    [[nodiscard]] bool trimSignFromString(
        std::string_view text, std::string* trimmed, std::int64_t* sign, std::string* errorDescription) const;

    /// The text of `value`; the formatter is lent for its `allowsNegative`, `currentTimecode` and
    /// SMPTE string interpretation and may be null. The base answers "".
    virtual std::string stringForObjectValue(const plat::Value& value, const HCFormatDeputyFormatter* formatter) const;
    /// The value of a whole text. The base fails with "Abstract method -[HCFormatDeputy
    /// getObjectValue:forString:formatter:errorDescription:]".
    [[nodiscard]] virtual bool getObjectValue(plat::Value* out, std::string_view text,
        const HCFormatDeputyFormatter* formatter, std::string* errorDescription);
    /// Whether a text being typed can still become valid: its sign trimmed, then nothing but
    /// legal characters and white space ("Illegal character." otherwise).
    [[nodiscard]] virtual bool isPartialStringValid(std::string_view text, std::string* errorDescription) const;
    /// The characters a text of this format may hold; the base answers ",.;:0123456789".
    std::optional<plat::CharacterSet> legalCharacterSet() const override;
    /// A new deputy of the receiver's class with its defaults; subclasses then copy their settings.
    plat::Ref<plat::Object> clone() const override;

    // The segment protocol. The base logs "Abstract method -[HCFormatDeputy <selector>]" and
    // answers: count 0, the tag is the index given and the index the tag given, width 0, default
    // tag 0, padding flags unwritten, range {0, 0}, stepping writes nothing, one segment's text
    // gives the integer 0 and true, no segment formatter; segment editing is allowed, unlogged.
    std::int64_t segmentCountInObjectValue(const plat::Value& value) const override;
    std::int64_t segmentTagForIndex(std::int64_t index, const plat::Value& value) const override;
    std::int64_t segmentIndexForTag(std::int64_t tag, const plat::Value& value) const override;
    std::int64_t segmentFieldWidthForTag(std::int64_t tag, const plat::Value& value) const override;
    std::int64_t defaultSelectedSegmentTagInObjectValue(const plat::Value& value) const override;
    void segmentWithTag(
        std::int64_t tag, bool* hasPaddingAtLeft, bool* atRight, const plat::Value& value) const override;
    plat::Range substringRangeForSegmentWithTag(std::int64_t tag, const plat::Value& value) const override;
    void getObjectValueIncrementingSegmentWithTag(
        plat::Value* out, std::int64_t tag, std::int64_t increment, const plat::Value& value) const override;
    [[nodiscard]] bool getObjectValueForString(plat::Value* out, std::string_view text, std::int64_t tag,
        const plat::Value& value, std::string* errorDescription) override;
    plat::Ref<plat::Formatter> formatterForSegmentTag(std::int64_t tag, const plat::Value& value) override;
    bool allowsSegmentEditing() const override { return true; }

    /// The text shown for no value when the formatter has no nil symbol; the base logs and
    /// answers "".
    std::optional<std::string> defaultNilSymbol() const override;
    bool answersCompanion(HCScrubbableCompanion companion) const override;
    bool respondsToSelector(plat::Selector selector) const override;

    /// `value` with one segment set to zero: the text "0" typed into it.
    void getObjectValueZeroingSegmentWithTag(plat::Value* out, std::int64_t tag, const plat::Value& value);

    /// The value nearest to `minimum` reachable by stepping the active segment down from `value`
    /// (the value before a change that crossed the bound):
    ///
    ///     minimum above value:  the minimum's time, in value's mode and rate (a timecode)
    ///     otherwise:            value - k units, the largest k that stays at or above minimum
    ///
    /// The walk also ends when a step stops moving the value, or after `maximumWalkSteps`,
    /// answering the last value that stayed inside.
    void getObjectValueNearestToMinimum(
        plat::Value* out, const plat::Value& minimum, std::int64_t tag, const plat::Value& value) const;
    /// The mirror of `getObjectValueNearestToMinimum`, stepping up.
    void getObjectValueNearestToMaximum(
        plat::Value* out, const plat::Value& maximum, std::int64_t tag, const plat::Value& value) const;
    static constexpr std::int64_t maximumWalkSteps = 10000;

    /// A field typed into one segment, with its sign moved onto the value: a negative field
    /// makes the value negative and answers its magnitude; a non-negative one typed into the
    /// leftmost segment makes the value non-negative; in other segments the value keeps its sign.
    std::int64_t massagedFieldValue(std::int64_t fieldValue, std::int64_t tag, const plat::Value& value) const;

    /// The value interface a value must adopt for this deputy. The base reports a failed
    /// assertion ("-[HCFormatDeputy requiredProtocol] must be implemented by subclass.") and
    /// answers None.
    virtual HCTimecodeValueProtocol requiredProtocol() const;

protected:
    HCFormatDeputy() = default;

private:
    void walkToBound(
        plat::Value* out, const plat::Value& bound, std::int64_t tag, const plat::Value& value, int direction) const;
};

/// Whether `value` holds a timecode that adopts `protocol` (never for None).
bool valueConformsToTimecodeProtocol(const plat::Value& value, HCTimecodeValueProtocol protocol);
