#pragma once

#include "Framework/Timecode/HCFormatDeputy.h"

#include <cstdint>

/// The abstract base of the video-frame and audio-frame deputies: a value shown as one count of
/// frames, cut into groups of three digits counted from the units (tag 0 the rightmost group,
/// tag k the group of 10^(3k) frames), so a long count steps a thousand at a time. Subclasses
/// say how a value's count is read and written; the count is the magnitude, the sign is apart.
///
///     1234567 frames   "1" "234" "567"   tags 2 1 0, widths 1 3 3 (the sign widens the first)
class HCOneDFramesTimecodeFormatDeputy : public HCFormatDeputy {
    PLAT_OBJECT(HCOneDFramesTimecodeFormatDeputy, HCFormatDeputy)
public:
    /// The value's frame count, 0 when the value has none.
    std::uint64_t framesFromObject(const plat::Value& value) const { return frames(value); }
    void setFrames(std::uint64_t count, const plat::Value& value) const { setFramesOf(value, count); }
    void addFrames(std::uint64_t count, const plat::Value& value) const { addFramesTo(value, count); }
    void subtractFrames(std::uint64_t count, const plat::Value& value) const { subtractFramesFrom(value, count); }
    /// The digits of the count, 1 for 0.
    std::int64_t privateDigitCountForValue(const plat::Value& value) const;

    /// "-" when the formatter allows negatives and the value is negative, then the count; "" for
    /// a value without the deputy's protocol.
    std::string stringForObjectValue(const plat::Value& value, const HCFormatDeputyFormatter* formatter) const override;
    /// Completes the formatter's current value: a count after a sign is added or subtracted, a
    /// bare count is set (and the value made non-negative). The empty text, a lone sign or white
    /// space keep the current value; other text fails with "Illegal characters.".
    [[nodiscard]] bool getObjectValue(plat::Value* out, std::string_view text, const HCFormatDeputyFormatter* formatter,
        std::string* errorDescription) override;
    /// The decimal digits.
    std::optional<plat::CharacterSet> legalCharacterSet() const override;
    /// One em dash.
    std::optional<std::string> defaultNilSymbol() const override;

    std::int64_t segmentCountInObjectValue(const plat::Value& value) const override;
    std::int64_t segmentTagForIndex(std::int64_t index, const plat::Value& value) const override;
    /// -1 for a negative tag or one at or above the count.
    std::int64_t segmentIndexForTag(std::int64_t tag, const plat::Value& value) const override;
    std::int64_t segmentFieldWidthForTag(std::int64_t tag, const plat::Value& value) const override;
    std::int64_t defaultSelectedSegmentTagInObjectValue(const plat::Value& value) const override;
    /// Padded on the right for every group but the units.
    void segmentWithTag(
        std::int64_t tag, bool* hasPaddingAtLeft, bool* atRight, const plat::Value& value) const override;
    plat::Range substringRangeForSegmentWithTag(std::int64_t tag, const plat::Value& value) const override;
    /// Adds or subtracts |increment| × 10^(3 tag) frames. Crossing zero keeps the digits below the
    /// group: 500 stepped down one thousand gives -1500.
    void getObjectValueIncrementingSegmentWithTag(
        plat::Value* out, std::int64_t tag, std::int64_t increment, const plat::Value& value) const override;
    /// The group's digits replaced by the number typed (read with the segment's formatter; its
    /// sign goes onto the value), the other digits kept. Changes `value` in place and answers a
    /// copy.
    [[nodiscard]] bool getObjectValueForString(plat::Value* out, std::string_view text, std::int64_t tag,
        const plat::Value& value, std::string* errorDescription) override;
    /// The leading integer formatter for the leftmost group, the three-digit one for the others.
    plat::Ref<plat::Formatter> formatterForSegmentTag(std::int64_t tag, const plat::Value& value) override;

protected:
    HCOneDFramesTimecodeFormatDeputy() = default;

    // How a subclass reaches the count. The base reports a failed assertion naming the
    // operation ("+[HCOneDFramesTimecodeFormatDeputy framesInvocation] must be implemented by
    // subclass.") and answers 0 or does nothing.
    virtual std::uint64_t frames(const plat::Value& value) const;
    virtual void setFramesOf(const plat::Value& value, std::uint64_t count) const;
    virtual void addFramesTo(const plat::Value& value, std::uint64_t count) const;
    virtual void subtractFramesFrom(const plat::Value& value, std::uint64_t count) const;

private:
    bool isNegativeValue(const plat::Value& value) const;
    std::int64_t groupCount(const plat::Value& value) const;
};
