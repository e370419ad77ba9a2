#pragma once

#include "Framework/Timecode/HCFormatDeputy.h"

#include <cstdint>

/// The deputy of the seconds format: a value shown as seconds with a fixed number of decimals,
/// cut into groups of three digits counted from the decimal point both ways. Tag 0 is the group
/// before the point, 1 the thousands, -1 the first three decimals; a short last decimal group
/// (decimals not a multiple of 3) steps in its own last digit.
///
///     1234.5, 6 decimals   "1" "234" . "500" "000"   tags 1 0 -1 -2
class HCOneDTimeTimecodeFormatDeputy : public HCFormatDeputy {
    PLAT_OBJECT(HCOneDTimeTimecodeFormatDeputy, HCFormatDeputy)
public:
    /// 6 decimals.
    static plat::Ref<HCOneDTimeTimecodeFormatDeputy> create();
    /// Starts from a bare deputy: the archived decimals, 0 when absent.
    static plat::Ref<HCOneDTimeTimecodeFormatDeputy> createWithCoder(plat::Coder& coder);

    std::int64_t secondsDecimalPlaces() const { return m_secondsDecimalPlaces; }
    /// A negative count is stored as 0.
    void setSecondsDecimalPlaces(std::int64_t places);

    HCTimecodeValueProtocol requiredProtocol() const override { return HCTimecodeValueProtocol::OneDimensionalTime; }
    /// "-" when the formatter allows negatives and the value is negative, then the magnitude with
    /// the decimals and the locale's separator; "" for a value without seconds.
    std::string stringForObjectValue(const plat::Value& value, const HCFormatDeputyFormatter* formatter) const override;
    /// Completes the formatter's current value: seconds after a sign are added or subtracted,
    /// bare seconds are set (the value made non-negative). Where the separator is not ".", a "."
    /// ends the number. The empty text, a lone sign or white space keep the current value;
    /// other text fails with "Illegal characters.".
    [[nodiscard]] bool getObjectValue(plat::Value* out, std::string_view text, const HCFormatDeputyFormatter* formatter,
        std::string* errorDescription) override;
    /// The locale's decimal separator and the digits.
    std::optional<plat::CharacterSet> legalCharacterSet() const override;
    /// An em dash, and ".—" after it when decimals are shown.
    std::optional<std::string> defaultNilSymbol() const override;

    std::int64_t segmentCountInObjectValue(const plat::Value& value) const override;
    std::int64_t segmentTagForIndex(std::int64_t index, const plat::Value& value) const override;
    std::int64_t segmentIndexForTag(std::int64_t tag, const plat::Value& value) const override;
    std::int64_t segmentFieldWidthForTag(std::int64_t tag, const plat::Value& value) const override;
    std::int64_t defaultSelectedSegmentTagInObjectValue(const plat::Value& value) const override;
    /// Padded on the right for the groups above the units.
    void segmentWithTag(
        std::int64_t tag, bool* hasPaddingAtLeft, bool* atRight, const plat::Value& value) const override;
    plat::Range substringRangeForSegmentWithTag(std::int64_t tag, const plat::Value& value) const override;
    /// Adds or subtracts |increment| units of the group; crossing zero keeps the digits below
    /// the group (except in the lowest group).
    void getObjectValueIncrementingSegmentWithTag(
        plat::Value* out, std::int64_t tag, std::int64_t increment, const plat::Value& value) const override;
    /// The group's digits replaced by the number typed (its sign goes onto the value), the
    /// other digits kept. Changes `value` in place and answers a copy.
    [[nodiscard]] bool getObjectValueForString(plat::Value* out, std::string_view text, std::int64_t tag,
        const plat::Value& value, std::string* errorDescription) override;
    plat::Ref<plat::Formatter> formatterForSegmentTag(std::int64_t tag, const plat::Value& value) override;

    plat::Ref<plat::Object> clone() const override;
    void encodeWithCoder(plat::Coder& coder) const override;
    static constexpr int classVersion = 0;

    // The numbers behind the layout.
    /// D: the digits of the whole part of |seconds|, 1 below 1.
    std::int64_t privateIntegerDigitCountInObjectValue(const plat::Value& value) const;
    /// I = ⌈D / 3⌉.
    std::int64_t privateIntegerSegmentCountInObjectValue(const plat::Value& value) const;
    /// F = ⌈decimals / 3⌉.
    std::int64_t privateFractionalSegmentCount() const;
    /// -F.
    std::int64_t privateTagOfLowestOrderSegmentInObjectValue(const plat::Value& value) const;
    /// What one step of the group is worth, in seconds.
    double privateScaleFactorForSegmentTag(std::int64_t tag, const plat::Value& value) const;
    /// How many steps the group holds: 1000, or 10^(decimals mod 3) for a short lowest group.
    double privateScaleOfSegmentWithTag(std::int64_t tag, const plat::Value& value) const;

protected:
    HCOneDTimeTimecodeFormatDeputy() = default;

private:
    double magnitude(const plat::Value& value) const;
    bool isNegativeValue(const plat::Value& value) const;

    std::int64_t m_secondsDecimalPlaces {};
};
