#pragma once

#include "Framework/Timecode/HCFormatDeputy.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

/// The deputy of the feet-and-frames format: film length as at least four digits of feet, "+"
/// (or "."), two digits of frames and optionally a quarter-frames digit after "/". The frames
/// per foot are the value's business (its film type).
///
///     tag   0 feet   1 frames   2 quarter frames (when shown)      "0012+05/2"
class HCFFTimecodeFormatDeputy : public HCFormatDeputy {
    PLAT_OBJECT(HCFFTimecodeFormatDeputy, HCFormatDeputy)
public:
    /// Feet and frames joined by "+", no quarter frames.
    static plat::Ref<HCFFTimecodeFormatDeputy> create();
    /// Starts from a bare deputy (separator 0) and takes both settings from the archive.
    static plat::Ref<HCFFTimecodeFormatDeputy> createWithCoder(plat::Coder& coder);

    /// 1 joins feet and frames with "+", any other value with "."; 0 also shows the leading zero
    /// of the frames as a space.
    std::int64_t separator() const { return m_separator; }
    void setSeparator(std::int64_t separator) { m_separator = separator; }
    bool displaysQuarterFrames() const { return m_displaysQuarterFrames; }
    void setDisplaysQuarterFrames(bool displays) { m_displaysQuarterFrames = displays; }

    HCTimecodeValueProtocol requiredProtocol() const override { return HCTimecodeValueProtocol::FeetFrames; }
    std::string stringForObjectValue(const plat::Value& value, const HCFormatDeputyFormatter* formatter) const override;
    /// Fields or a bare digit run completed from the formatter's current value; a sign makes
    /// the entry relative. "Illegal characters." for text without digits.
    [[nodiscard]] bool getObjectValue(plat::Value* out, std::string_view text, const HCFormatDeputyFormatter* formatter,
        std::string* errorDescription) override;
    std::optional<plat::CharacterSet> legalCharacterSet() const override;
    /// "—+—", and "/—" with quarter frames.
    std::optional<std::string> defaultNilSymbol() const override;

    std::int64_t segmentCountInObjectValue(const plat::Value& value) const override;
    std::int64_t segmentTagForIndex(std::int64_t index, const plat::Value& value) const override;
    std::int64_t segmentIndexForTag(std::int64_t tag, const plat::Value& value) const override;
    std::int64_t segmentFieldWidthForTag(std::int64_t tag, const plat::Value& value) const override;
    /// The frames.
    std::int64_t defaultSelectedSegmentTagInObjectValue(const plat::Value& value) const override;
    void segmentWithTag(
        std::int64_t tag, bool* hasPaddingAtLeft, bool* atRight, const plat::Value& value) const override;
    plat::Range substringRangeForSegmentWithTag(std::int64_t tag, const plat::Value& value) const override;
    /// Steps feet, frames or quarter frames; across zero the lower fields keep their digits.
    void getObjectValueIncrementingSegmentWithTag(
        plat::Value* out, std::int64_t tag, std::int64_t increment, const plat::Value& value) const override;
    [[nodiscard]] bool getObjectValueForString(plat::Value* out, std::string_view text, std::int64_t tag,
        const plat::Value& value, std::string* errorDescription) override;
    plat::Ref<plat::Formatter> formatterForSegmentTag(std::int64_t tag, const plat::Value& value) override;

    plat::Ref<plat::Object> clone() const override;
    void encodeWithCoder(plat::Coder& coder) const override;
    static constexpr int classVersion = 0;

    /// "+" for separator 1, else ".".
    std::string privateSeparatorString() const { return m_separator == 1 ? "+" : "."; }
    std::int64_t privateMaximumCurrentFields() const { return m_displaysQuarterFrames ? 3 : 2; }
    /// The separators read between fields.
    std::string privateSeparators() const;
    /// A text with exactly one separator gets a "." appended, so its quarter frames read as 0.
    std::string privateNumberStringWithNormalizedSeparatorCount(std::string_view text) const;
    /// A digit run cut from the right into quarter frames (when `quarterFrames` is given, its
    /// digit appended to the run), two frame digits and the feet: "1205" gives 12 and 5.
    /// `maximum` must be 1 to 3. False without digits.
    bool privateScanFFNumberString(std::string_view text, std::span<std::int64_t> fields, std::int64_t maximum,
        std::int64_t* count, std::optional<std::int64_t> quarterFrames) const;

protected:
    HCFFTimecodeFormatDeputy() = default;

private:
    std::int64_t feetDigits(const plat::Value& value) const;

    std::int64_t m_separator {};
    bool m_displaysQuarterFrames {};
};
