#pragma once

#include "Framework/Timecode/HCFormatDeputy.h"

#include <cstdint>

class HCTimecodeSegmentNumberFormatter;

/// The deputy of the measured format: musical time as bars, beats, divisions and ticks, or as
/// bars and beats with decimals. Typed text is read from the left (the first number is the bar)
/// and fields not typed start at their first unit (beat 1, division 1, tick 0). Tempo, time
/// signature and tick resolution are the value's.
///
///     tags   0 bars   1 beats   2 divisions   3 ticks   4 beat decimals
///     "   1  1  1   0"   bars, beats, divisions, ticks (leading zeros as spaces)
///     "12 3.500"         bars and decimal beats
class HCMeasuredTimecodeFormatDeputy : public HCFormatDeputy {
    PLAT_OBJECT(HCMeasuredTimecodeFormatDeputy, HCFormatDeputy)
public:
    /// Fields joined by a space, divisions and ticks shown, 3 beat decimals.
    static plat::Ref<HCMeasuredTimecodeFormatDeputy> create();
    /// Starts from a bare deputy and takes the four settings from the archive.
    static plat::Ref<HCMeasuredTimecodeFormatDeputy> createWithCoder(plat::Coder& coder);

    /// 0 joins fields with "." (". " with divisions and ticks); any other value with a space.
    std::int64_t separator() const { return m_separator; }
    void setSeparator(std::int64_t separator) { m_separator = separator; }
    bool displaysDivisionsAndTicks() const { return m_displaysDivisionsAndTicks; }
    void setDisplaysDivisionsAndTicks(bool displays) { m_displaysDivisionsAndTicks = displays; }
    /// With divisions and ticks: no divisions field, the ticks count from the start of the beat.
    bool isDivisionsFieldDropped() const { return m_isDivisionsFieldDropped; }
    void setIsDivisionsFieldDropped(bool dropped) { m_isDivisionsFieldDropped = dropped; }
    std::int64_t beatsDecimalPlaces() const { return m_beatsDecimalPlaces; }
    /// Kept within 0 ... 340; reconfigures the decimals formatter at once.
    void setBeatsDecimalPlaces(std::int64_t places);
    /// The formatter of the beat decimals, exactly that many digits and minimum 0, made on
    /// first use; none without decimals.
    plat::Ref<HCTimecodeSegmentNumberFormatter> beatsDecimalPlacesFormatter() const;

    HCTimecodeValueProtocol requiredProtocol() const override { return HCTimecodeValueProtocol::Measured; }
    std::string stringForObjectValue(const plat::Value& value, const HCFormatDeputyFormatter* formatter) const override;
    /// Fields from the left: "5" is the start of bar 5, "5.2" beat 2 of it. A sign makes the
    /// entry relative. Text without a field fails without an error text.
    [[nodiscard]] bool getObjectValue(plat::Value* out, std::string_view text, const HCFormatDeputyFormatter* formatter,
        std::string* errorDescription) override;
    std::optional<std::string> defaultNilSymbol() const override;

    std::int64_t segmentCountInObjectValue(const plat::Value& value) const override;
    std::int64_t segmentTagForIndex(std::int64_t index, const plat::Value& value) const override;
    std::int64_t segmentIndexForTag(std::int64_t tag, const plat::Value& value) const override;
    std::int64_t segmentFieldWidthForTag(std::int64_t tag, const plat::Value& value) const override;
    /// The beats.
    std::int64_t defaultSelectedSegmentTagInObjectValue(const plat::Value& value) const override;
    /// No padding with a space separator; with "." only the flags the layout gives are written.
    void segmentWithTag(
        std::int64_t tag, bool* hasPaddingAtLeft, bool* atRight, const plat::Value& value) const override;
    plat::Range substringRangeForSegmentWithTag(std::int64_t tag, const plat::Value& value) const override;
    /// Steps one field (or one unit of the last beat decimal) with the value's carry; no special
    /// treatment of zero crossings.
    void getObjectValueIncrementingSegmentWithTag(
        plat::Value* out, std::int64_t tag, std::int64_t increment, const plat::Value& value) const override;
    /// Sets one field of `value` in place and answers a copy; 0 typed into beats or divisions
    /// gives 1.
    [[nodiscard]] bool getObjectValueForString(plat::Value* out, std::string_view text, std::int64_t tag,
        const plat::Value& value, std::string* errorDescription) override;
    plat::Ref<plat::Formatter> formatterForSegmentTag(std::int64_t tag, const plat::Value& value) override;

    plat::Ref<plat::Object> clone() const override;
    void encodeWithCoder(plat::Coder& coder) const override;
    static constexpr int classVersion = 0;
    static constexpr std::int64_t maximumDecimalPlaces = 340;

    std::string privateSeparatorString() const;
    std::int64_t privateMaximumCurrentFields() const;

protected:
    HCMeasuredTimecodeFormatDeputy() = default;

private:
    void privateConfigureBeatsDecimalPlacesFormatter() const;
    bool dropsDivisions() const { return m_displaysDivisionsAndTicks && m_isDivisionsFieldDropped; }

    mutable plat::Ref<HCTimecodeSegmentNumberFormatter> m_beatsDecimalPlacesFormatter;
    std::int64_t m_separator {};
    bool m_displaysDivisionsAndTicks {};
    bool m_isDivisionsFieldDropped {};
    std::int64_t m_beatsDecimalPlaces {};
};
