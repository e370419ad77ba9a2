#pragma once

#include "Framework/Timecode/HCFormatDeputy.h"
#include "Framework/Timecode/HCTimecodeProtocols.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The deputy of the SMPTE format: HH:MM:SS:FF, ";" before the frames of drop frame, three frame
/// digits at 100 and 120 fps, optional subframes after "." or quarter frames after "/". Reads
/// text keeping or zeroing the fields not typed, turns a bare digit run into fields, takes a
/// leading sign as an entry relative to the current value.
///
///     tag     0 hours   1 minutes   2 seconds   3 frames   4 subframes   5 quarter frames
///     text    "-01:02:03;04.12"   the sign belongs to the leftmost segment
class HCSMPTETimecodeFormatDeputy : public HCFormatDeputy {
    PLAT_OBJECT(HCSMPTETimecodeFormatDeputy, HCFormatDeputy)
public:
    static constexpr std::int64_t HoursTag = 0;
    static constexpr std::int64_t MinutesTag = 1;
    static constexpr std::int64_t SecondsTag = 2;
    static constexpr std::int64_t FramesTag = 3;
    static constexpr std::int64_t SubframesTag = 4;
    static constexpr std::int64_t QuarterFramesTag = 5;

    /// Hours shown with the 24-hour rollover; no frame division.
    static plat::Ref<HCSMPTETimecodeFormatDeputy> create();
    /// Starts from a bare deputy (every setting NO) and sets the four from the archive.
    static plat::Ref<HCSMPTETimecodeFormatDeputy> createWithCoder(plat::Coder& coder);

    bool displaysSubframes() const { return m_displaysSubframes; }
    void setDisplaysSubframes(bool displays) { m_displaysSubframes = displays; }
    /// With subframes shown as well, the subframes are laid out; typed division fields and the
    /// nil symbol take the quarter frames.
    bool displaysQuarterFrames() const { return m_displaysQuarterFrames; }
    void setDisplaysQuarterFrames(bool displays) { m_displaysQuarterFrames = displays; }
    bool displaysHours() const { return m_displaysHours; }
    void setDisplaysHours(bool displays) { m_displaysHours = displays; }
    /// Hours shown modulo 24; typed hours keep the current value's whole days.
    bool has24HourRollover() const { return m_has24HourRollover; }
    void setHas24HourRollover(bool rollover) { m_has24HourRollover = rollover; }

    HCTimecodeValueProtocol requiredProtocol() const override { return HCTimecodeValueProtocol::SMPTE; }
    /// Hours hidden set the value's own hours to 0 (the value passed in is changed).
    std::string stringForObjectValue(const plat::Value& value, const HCFormatDeputyFormatter* formatter) const override;
    /// Keeps the untyped fields of the formatter's current value (interpretation 0, a signed
    /// text, or high-order typing), or zeroes them (interpretation 1). "Illegal characters." for
    /// text that yields no field or holds anything but digits and separators;
    /// "Unknown QorSMPTEStringInterpretation" for another interpretation.
    [[nodiscard]] bool getObjectValue(plat::Value* out, std::string_view text, const HCFormatDeputyFormatter* formatter,
        std::string* errorDescription) override;
    /// "0123456789,.;:", and "/" with quarter frames.
    std::optional<plat::CharacterSet> legalCharacterSet() const override;
    /// One em dash per segment joined by ":", the last join "/" or "." with a frame division.
    std::optional<std::string> defaultNilSymbol() const override;
    /// Compares with the symbol of the display settings; a subclass that changes
    /// `defaultNilSymbol` changes this too.
    bool isDefaultNilSymbol(std::string_view text) const override;

    std::int64_t segmentCountInObjectValue(const plat::Value& value) const override;
    /// An index outside the segments is a failed assertion and answers 0.
    std::int64_t segmentTagForIndex(std::int64_t index, const plat::Value& value) const override;
    std::int64_t segmentIndexForTag(std::int64_t tag, const plat::Value& value) const override;
    std::int64_t segmentFieldWidthForTag(std::int64_t tag, const plat::Value& value) const override;
    /// The frames.
    std::int64_t defaultSelectedSegmentTagInObjectValue(const plat::Value& value) const override;
    void segmentWithTag(
        std::int64_t tag, bool* hasPaddingAtLeft, bool* atRight, const plat::Value& value) const override;
    plat::Range substringRangeForSegmentWithTag(std::int64_t tag, const plat::Value& value) const override;
    /// Steps one field with carry. Across zero the field counts on while the lower fields keep
    /// their digits: the minutes of 00:00:30:00 stepped down give -00:01:30:00.
    void getObjectValueIncrementingSegmentWithTag(
        plat::Value* out, std::int64_t tag, std::int64_t increment, const plat::Value& value) const override;
    /// Sets one field of `value` in place (its sign from the typed number) and answers a copy.
    [[nodiscard]] bool getObjectValueForString(plat::Value* out, std::string_view text, std::int64_t tag,
        const plat::Value& value, std::string* errorDescription) override;
    /// The leading two-digit formatter for the leftmost segment, the one-digit one for quarter
    /// frames, the following two-digit one for the others (three-digit frames included).
    plat::Ref<plat::Formatter> formatterForSegmentTag(std::int64_t tag, const plat::Value& value) override;

    plat::Ref<plat::Object> clone() const override;
    void encodeWithCoder(plat::Coder& coder) const override;
    static constexpr int classVersion = 0;

    /// The segment count, 3 to 5.
    std::int64_t privateMaximumCurrentFields() const;
    /// 3 for 100 and 120 fps (modes 14 and 15), else 2.
    static std::int64_t privateDigitsForFramesWithTimecodeMode(std::int64_t mode);
    /// ",.;:", and "/" with quarter frames.
    std::string_view privateSeparators() const;
    /// The leading digit run cut from the right into division, frames, seconds, minutes and the
    /// rest, joined with ":" (the division with "." or "/"): 10203 gives "1:02:03".
    std::string privateInsertSeparatorsIntoSMPTENumberString(std::string_view text, std::int64_t mode) const;
    [[nodiscard]] bool getObjectValuePreservingUpper(plat::Value* out, std::string_view text,
        const HCFormatDeputyFormatter* formatter, std::string* errorDescription);
    [[nodiscard]] bool getObjectValueDiscardingUpper(plat::Value* out, std::string_view text,
        const HCFormatDeputyFormatter* formatter, std::string* errorDescription);

protected:
    HCSMPTETimecodeFormatDeputy() = default;

private:
    struct TypedFields;
    /// The default nil symbol of the display settings.
    const std::string& nilSymbolOfSettings() const;
    /// The fields scanned, assigned from the right: the frame division when it is the rightmost,
    /// then frames, seconds, minutes, and hours when they are shown.
    TypedFields typedFields(
        const std::array<std::int64_t, 5>& scanned, std::int64_t count, bool divisionIsRightmost) const;
    bool hasFrameDivision() const { return m_displaysSubframes || m_displaysQuarterFrames; }
    bool scanFields(
        std::string_view text, std::int64_t mode, std::array<std::int64_t, 5>& fields, std::int64_t& count) const;
    /// Typed hours with the current value's whole days added under the 24-hour rollover; the
    /// current hours are read unless known.
    std::int64_t rolledHours(
        std::int64_t typed, const HCSMPTETimecode& current, const std::optional<std::int64_t>& currentHours) const;

    bool m_displaysSubframes {};
    bool m_displaysQuarterFrames {};
    bool m_displaysHours {};
    bool m_has24HourRollover {};
};
