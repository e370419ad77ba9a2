#pragma once

#include "Platform/Foundation/CharacterSet.h"
#include "Platform/Foundation/Forward.h"
#include "Platform/Foundation/Selector.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {
class Formatter;
}

/// The tag that means "no segment" to every consumer; never a real segment's tag.
inline constexpr std::int64_t HCScrubbableFormatterNoSegmentTag = 2147483647;

/// Operations a segment consumer sends only after asking `answersCompanion`.
enum class HCScrubbableCompanion {
    NilSymbol,
    DefaultNilSymbol,
    DefaultObjectPrototype,
    SecondaryColorRange,
    Minimum,
    Maximum,
    SetCurrentTimecode,
    SegmentFieldContainsDecimalSeparator,
    FloatIncrement,
    LegalCharacterSet,
};

/// The segment interface of a formatter whose text is cut into editable segments: the segmented
/// scrubber learns from it how the text of a value is cut, selects a segment, steps it and parses
/// text typed into it. Implemented by the timecode formatter, the scrubbable number formatter and
/// the timecode format deputies; consumers find it on a formatter with `dynamic_cast`.
///
/// Tags name a kind of segment (units digit, hours ...) and do not change when other segments
/// are shown or hidden; indexes count shown segments from the left, from 0. Every operation takes
/// the value that is (or would be) shown, null for none, because the layout can depend on it.
/// Ranges and widths count UTF-16 units of the text `stringForObjectValue` gives for that value.
///
///     text      "-12:34"
///     segments  [-12][34]     tag of "-12": hours, index 0, width 3, range {0, 3}
class HCScrubbableFormatter {
public:
    virtual ~HCScrubbableFormatter() = default;

    /// The number of segments the text of `value` shows.
    virtual std::int64_t segmentCountInObjectValue(const plat::Value& value) const = 0;
    /// The tag of the segment at `index`.
    virtual std::int64_t segmentTagForIndex(std::int64_t index, const plat::Value& value) const = 0;
    /// The index of the segment with `tag`; negative when that tag is not shown for this value.
    virtual std::int64_t segmentIndexForTag(std::int64_t tag, const plat::Value& value) const = 0;
    /// The width of the segment in UTF-16 units, a sign counted in.
    virtual std::int64_t segmentFieldWidthForTag(std::int64_t tag, const plat::Value& value) const = 0;
    /// The tag to select when no segment is selected.
    virtual std::int64_t defaultSelectedSegmentTagInObjectValue(const plat::Value& value) const = 0;
    /// Whether the consumer pads the segment on its left and on its right (as a rule where a
    /// separator adjoins it). Either out-argument may be null.
    virtual void segmentWithTag(
        std::int64_t tag, bool* hasPaddingAtLeft, bool* atRight, const plat::Value& value) const = 0;
    /// Where the segment stands in the text of `value`.
    virtual plat::Range substringRangeForSegmentWithTag(std::int64_t tag, const plat::Value& value) const = 0;
    /// Writes into `*out` (when given) `value` with the segment stepped by `increment` of its
    /// units; a negative increment steps down.
    virtual void getObjectValueIncrementingSegmentWithTag(
        plat::Value* out, std::int64_t tag, std::int64_t increment, const plat::Value& value) const = 0;
    /// Writes into `*out` `value` with the segment replaced by `text`, the text of that segment
    /// alone. Answers false, setting `*errorDescription` when there is a reason to give and
    /// leaving `*out` as it was, when the text cannot be taken.
    [[nodiscard]] virtual bool getObjectValueForString(plat::Value* out, std::string_view text, std::int64_t tag,
        const plat::Value& value, std::string* errorDescription)
        = 0;
    /// The formatter that checks and reads text typed into that segment alone; null for none.
    virtual plat::Ref<plat::Formatter> formatterForSegmentTag(std::int64_t tag, const plat::Value& value) = 0;
    /// True when one segment can be edited alone; false when typing replaces the whole value.
    virtual bool allowsSegmentEditing() const = 0;

    // Companions. A consumer sends one only when `answersCompanion` says the formatter answers
    // it; the defaults below are neutral answers for formatters that do not.

    /// Which companions this formatter answers; none by default.
    virtual bool answersCompanion(HCScrubbableCompanion companion) const;
    /// The text shown for no value (`nilSymbol`); none by default.
    virtual std::optional<std::string> scrubbableNilSymbol() const { return std::nullopt; }
    /// The text shown for no value when no nil symbol is set.
    virtual std::optional<std::string> defaultNilSymbol() const { return std::nullopt; }
    /// Whether a text is the default nil symbol, which is not empty; formatters that keep theirs
    /// answer without making a copy.
    virtual bool isDefaultNilSymbol(std::string_view text) const
    {
        const auto nil = defaultNilSymbol();
        return nil && !nil->empty() && text == *nil;
    }
    /// The value to work on when there is none.
    virtual plat::Value defaultObjectPrototype() const { return {}; }
    /// A range of the text to draw in a second colour; {NotFound, 0} means none.
    virtual plat::Range secondaryColorRange(const plat::Value& value) const;
    /// The bounds (`minimum`, `maximum`), null when there is none; consumers compare values with
    /// them.
    virtual plat::Value scrubbableMinimum() const { return {}; }
    virtual plat::Value scrubbableMaximum() const { return {}; }
    /// The base value from which a partial entry is completed during the next parse; null clears it.
    virtual void setCurrentTimecode(const plat::Value& value);
    /// Whether the segment's text holds the decimal separator, so it is stepped in fractions.
    virtual bool segmentFieldContainsDecimalSeparatorForTag(std::int64_t tag, const plat::Value& value) const;
    /// Fractional stepping: writes into `*out` `value` stepped by `increment`.
    virtual void getObjectValueIncrementingSegmentWithTagByFloatIncrement(
        plat::Value* out, std::int64_t tag, double increment, const plat::Value& value) const;
    /// The characters that may start typing into the value or a segment; none when any may.
    virtual std::optional<plat::CharacterSet> legalCharacterSet() const { return std::nullopt; }

    /// Answers for `respondsToSelector` of the implementing object: true for the eleven
    /// operations, `answersCompanion` for a companion's selector ("secondaryColorRange:"), and
    /// none for selectors that are not the protocol's.
    std::optional<bool> respondsToScrubbableSelector(plat::Selector selector) const;
    /// The companion a selector names, if any.
    static std::optional<HCScrubbableCompanion> companionForSelector(plat::Selector selector);

protected:
    HCScrubbableFormatter() = default;
    HCScrubbableFormatter(const HCScrubbableFormatter&) = default;
    HCScrubbableFormatter& operator=(const HCScrubbableFormatter&) = default;
};
