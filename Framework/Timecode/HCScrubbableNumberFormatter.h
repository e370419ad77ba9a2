#pragma once

#include "Framework/Timecode/HCScrubbableFormatter.h"
#include "Platform/Foundation/NumberFormatter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// Posted on the default centre, with the formatter as object, whenever the layout of a
/// scrubbable number formatter's text can change (type, minimum fraction or integer digits,
/// minimum, maximum).
inline constexpr std::string_view HCScrubbableFormatterFormatChangedNotification
    = "NSQorScrubbableFormatterFormatChangedNotification";

/// The formatter scrubbers put on a plain number. In the digit type every digit is a segment
/// whose tag is its power of ten (1 tens, 0 units, -1 tenths); in the whole-number type the
/// number is one segment with tag 0, stepped in units or, with fraction digits, in fractions.
/// Values are clamped to the bounds rather than refused, values beyond the de-facto bounds are
/// shown at them, and zero is shown with all its digits. Owned like any formatter.
///
///     digit type, 12.5     "12.500000"   tags 1 0 -1 -2 -3 -4 -5 -6
///     digit type, -12.5    "-12.500000"  the sign belongs to the tens: range {0, 2}
///     whole number, -12.5  "-12.50"      one segment {0, 6}, width 5 (separator not counted)
class HCScrubbableNumberFormatter : public plat::NumberFormatter, public HCScrubbableFormatter {
    PLAT_OBJECT(HCScrubbableNumberFormatter, plat::NumberFormatter)
public:
    static constexpr std::int64_t DigitScrubbingType = 0;
    static constexpr std::int64_t WholeNumberScrubbingType = 1;

    /// The digit type: 6 fraction digits and 1 integer digit.
    static plat::Ref<HCScrubbableNumberFormatter> create();
    /// The whole-number type: no fraction digits and no minimum integer digit.
    static plat::Ref<HCScrubbableNumberFormatter> createWholeNumberType();
    /// Starts from a plain formatter, not from the defaults of `create`; the platform settings
    /// come from the archive, then the type and the four digit fields (none applied).
    static plat::Ref<HCScrubbableNumberFormatter> createWithCoder(plat::Coder& coder);

    /// 0 the digit type; any other value is the whole-number type.
    std::int64_t scrubbingType() const { return m_scrubbingType; }
    /// On a change: applies the type's fraction digits (minimum and maximum) and minimum integer
    /// digits, then notifies.
    void setScrubbingType(std::int64_t type);
    std::int64_t fractionDigitsForSingleDigitScrubbingType() const
    {
        return m_fractionDigitsForSingleDigitScrubbingType;
    }
    std::int64_t fractionDigitsForWholeNumberScrubbingType() const
    {
        return m_fractionDigitsForWholeNumberScrubbingType;
    }
    std::int64_t integerDigitsForSingleDigitScrubbingType() const { return m_integerDigitsForSingleDigitScrubbingType; }
    std::int64_t integerDigitsForWholeNumberScrubbingType() const { return m_integerDigitsForWholeNumberScrubbingType; }

    /// Only on a change: set, remake the zero text, notify.
    void setMinimumFractionDigits(std::int64_t digits) override;
    void setMinimumIntegerDigits(std::int64_t digits) override;
    /// Unless the current bound exists and equals the new one: set and notify.
    void setMinimum(std::optional<double> minimum) override;
    void setMaximum(std::optional<double> maximum) override;
    /// Clearing the zero symbol brings back the zero text with all digits.
    void setZeroSymbol(std::optional<std::string> symbol) override;

    /// The minimum, or the integer -9223372036854775807 when none is set.
    plat::Value deFactoMinimum() const;
    /// The maximum, or the integer 9223372036854775806 when none is set.
    plat::Value deFactoMaximum() const;

    /// Without a bound, a number beyond the de-facto bound is shown as that bound.
    std::string stringForObjectValue(const plat::Value& value) const override;
    /// The empty text reads as 0 when no nil symbol is set. Text beyond the bounds is clamped to
    /// them, not refused.
    [[nodiscard]] bool getObjectValue(plat::Value* out, std::string_view text, std::string* errorDescription) override;
    /// An optional "-", then a number (digits only in the whole-number type without fraction
    /// digits); no leading white space. Clears `*errorDescription` first.
    [[nodiscard]] bool isPartialStringValid(
        std::string_view partial, std::string* newEditingString, std::string* errorDescription) override;

    // The segment protocol.
    std::int64_t segmentCountInObjectValue(const plat::Value& value) const override;
    std::int64_t segmentTagForIndex(std::int64_t index, const plat::Value& value) const override;
    std::int64_t segmentIndexForTag(std::int64_t tag, const plat::Value& value) const override;
    std::int64_t segmentFieldWidthForTag(std::int64_t tag, const plat::Value& value) const override;
    /// 0, the units.
    std::int64_t defaultSelectedSegmentTagInObjectValue(const plat::Value& value) const override;
    /// No padding on either side.
    void segmentWithTag(
        std::int64_t tag, bool* hasPaddingAtLeft, bool* atRight, const plat::Value& value) const override;
    plat::Range substringRangeForSegmentWithTag(std::int64_t tag, const plat::Value& value) const override;
    /// Steps the shown value by `increment` × 10^tag (digit type) or by `increment` (whole-number
    /// type), kept within the de-facto bounds; a value that would pass ±2^63 is left as it is.
    void getObjectValueIncrementingSegmentWithTag(
        plat::Value* out, std::int64_t tag, std::int64_t increment, const plat::Value& value) const override;
    /// Digit type: one digit replaces the digit at the tag's power; a "-" is taken in the leading
    /// segment only and makes the value negative, a digit alone there makes it positive.
    /// Whole-number type: the whole text is read. Fails for a tag that is not shown ("segment
    /// with tag %d doesn't exist"), for more than one digit ("Too many digits in string") and,
    /// without a text, for a result beyond the de-facto bounds.
    [[nodiscard]] bool getObjectValueForString(plat::Value* out, std::string_view text, std::int64_t tag,
        const plat::Value& value, std::string* errorDescription) override;
    /// The formatter itself in the whole-number type; none in the digit type.
    plat::Ref<plat::Formatter> formatterForSegmentTag(std::int64_t tag, const plat::Value& value) override;
    /// False: scrubbers edit the whole number as text.
    bool allowsSegmentEditing() const override { return false; }

    bool answersCompanion(HCScrubbableCompanion companion) const override;
    std::optional<std::string> scrubbableNilSymbol() const override { return nilSymbol(); }
    /// The real number 0.
    plat::Value defaultObjectPrototype() const override { return plat::Value(0.0); }
    plat::Value scrubbableMinimum() const override;
    plat::Value scrubbableMaximum() const override;
    /// True only for the whole-number type with minimum fraction digits.
    bool segmentFieldContainsDecimalSeparatorForTag(std::int64_t tag, const plat::Value& value) const override;
    /// The whole-number type with minimum fraction digits: value + increment within the de-facto
    /// bounds; otherwise the value itself.
    void getObjectValueIncrementingSegmentWithTagByFloatIncrement(
        plat::Value* out, std::int64_t tag, double increment, const plat::Value& value) const override;
    /// "-0123456789" and the deputies' decimal separator, one set for the process; none in the
    /// whole-number type without minimum fraction digits.
    std::optional<plat::CharacterSet> legalCharacterSet() const override;
    bool respondsToSelector(plat::Selector selector) const override;

    plat::Ref<plat::Object> clone() const override;
    void encodeWithCoder(plat::Coder& coder) const override;

    /// The class version archives record; older archives know the class as
    /// "NSQorScrubbableNumberFormatter".
    static constexpr int classVersion = 0;

protected:
    HCScrubbableNumberFormatter() = default;
    HCScrubbableNumberFormatter(const HCScrubbableNumberFormatter& other);

private:
    struct TextLayout;

    void prepareScrubbableNumberFormatterOfType(std::int64_t type);
    void postFormatChanged();
    bool isDigitType() const { return m_scrubbingType == DigitScrubbingType; }
    std::string defaultStringForZero() const;
    void prepareAttributedStringForZero();
    bool hasCustomZeroSymbol() const;
    bool isCustomZero(const plat::Value& value) const;
    TextLayout layoutOf(const plat::Value& value) const;
    double sanitizedValue(const plat::Value& value) const;
    std::int64_t leadingSegmentTag(double value) const;
    double incrementValue(double value, std::int64_t increment, std::int64_t powerOfTen) const;
    plat::Value clampToMinMax(double value) const;

    std::int64_t m_scrubbingType {};
    std::int64_t m_fractionDigitsForSingleDigitScrubbingType {};
    std::int64_t m_fractionDigitsForWholeNumberScrubbingType {};
    std::int64_t m_integerDigitsForSingleDigitScrubbingType {};
    std::int64_t m_integerDigitsForWholeNumberScrubbingType {};
};
