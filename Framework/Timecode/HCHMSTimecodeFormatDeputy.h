#pragma once

#include "Framework/Timecode/HCFormatDeputy.h"

#include <cstdint>
#include <span>

class HCTimecodeSegmentNumberFormatter;

/// The deputy of the HMS format: clock time as hours, minutes and seconds with a chosen number
/// of decimals, HH:MM:SS.ddd with the locale's separator. Hours have at least two digits and,
/// without the rollover, as many as they need.
///
///     tag   0 hours   1 minutes   2 seconds   3 decimals (when shown)   (tag = index)
class HCHMSTimecodeFormatDeputy : public HCFormatDeputy {
    PLAT_OBJECT(HCHMSTimecodeFormatDeputy, HCFormatDeputy)
public:
    /// 3 decimals, no rollover.
    static plat::Ref<HCHMSTimecodeFormatDeputy> create();
    /// Starts from a bare deputy and takes both settings from the archive.
    static plat::Ref<HCHMSTimecodeFormatDeputy> createWithCoder(plat::Coder& coder);

    std::int64_t secondsDecimalPlaces() const { return m_secondsDecimalPlaces; }
    /// Kept within 0 ... 340 (a negative count is stored as 0); reconfigures the decimals
    /// formatter at once.
    void setSecondsDecimalPlaces(std::int64_t places);
    bool has24HourRollover() const { return m_has24HourRollover; }
    void setHas24HourRollover(bool rollover) { m_has24HourRollover = rollover; }
    /// The formatter of the decimals segment, exactly that many digits and minimum 0, made on
    /// first use; none without decimals.
    plat::Ref<HCTimecodeSegmentNumberFormatter> secondsDecimalPlacesFormatter() const;

    HCTimecodeValueProtocol requiredProtocol() const override { return HCTimecodeValueProtocol::HMS; }
    std::string stringForObjectValue(const plat::Value& value, const HCFormatDeputyFormatter* formatter) const override;
    /// Fields, or a bare digit run, completed from the formatter's current value; a sign makes
    /// the entry relative. The last field is always the decimals when they are shown: with 3
    /// decimals "1:30" is 1.300 seconds.
    [[nodiscard]] bool getObjectValue(plat::Value* out, std::string_view text, const HCFormatDeputyFormatter* formatter,
        std::string* errorDescription) override;
    /// Three em dashes joined by ":", and ".—" with decimals.
    std::optional<std::string> defaultNilSymbol() const override;

    std::int64_t segmentCountInObjectValue(const plat::Value& value) const override;
    std::int64_t segmentTagForIndex(std::int64_t index, const plat::Value&) const override { return index; }
    std::int64_t segmentIndexForTag(std::int64_t tag, const plat::Value&) const override { return tag; }
    std::int64_t segmentFieldWidthForTag(std::int64_t tag, const plat::Value& value) const override;
    /// The seconds.
    std::int64_t defaultSelectedSegmentTagInObjectValue(const plat::Value& value) const override;
    void segmentWithTag(
        std::int64_t tag, bool* hasPaddingAtLeft, bool* atRight, const plat::Value& value) const override;
    plat::Range substringRangeForSegmentWithTag(std::int64_t tag, const plat::Value& value) const override;
    /// Steps hours, minutes, seconds or one unit of the last decimal; across zero the lower
    /// fields keep their digits.
    void getObjectValueIncrementingSegmentWithTag(
        plat::Value* out, std::int64_t tag, std::int64_t increment, const plat::Value& value) const override;
    /// Sets one field of `value` in place and answers a copy; the seconds keep their fraction,
    /// the decimals their whole seconds.
    [[nodiscard]] bool getObjectValueForString(plat::Value* out, std::string_view text, std::int64_t tag,
        const plat::Value& value, std::string* errorDescription) override;
    plat::Ref<plat::Formatter> formatterForSegmentTag(std::int64_t tag, const plat::Value& value) override;

    plat::Ref<plat::Object> clone() const override;
    void encodeWithCoder(plat::Coder& coder) const override;
    static constexpr int classVersion = 0;
    static constexpr std::int64_t maximumDecimalPlaces = 340;

    std::int64_t privateMaximumCurrentFields() const { return m_secondsDecimalPlaces > 0 ? 4 : 3; }
    /// 2 below 100 hours or with the rollover, else the digits of the hours.
    std::int64_t privateDigitsInHoursForObjectValue(const plat::Value& value) const;
    /// A bare digit run cut into pairs from the left and the decimals at the end: with 3
    /// decimals "123456" gives 1, 23 and 456. False without digits.
    bool privateScanHMSNumberString(
        std::string_view text, std::span<std::int64_t> fields, std::int64_t maximum, std::int64_t* count) const;

protected:
    HCHMSTimecodeFormatDeputy() = default;

private:
    void privateConfigureSecondsDecimalPlacesFormatter() const;

    mutable plat::Ref<HCTimecodeSegmentNumberFormatter> m_secondsDecimalPlacesFormatter;
    std::int64_t m_secondsDecimalPlaces {};
    bool m_has24HourRollover {};
};
