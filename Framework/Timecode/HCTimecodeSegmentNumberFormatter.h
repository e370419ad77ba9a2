#pragma once

#include "Platform/Foundation/NumberFormatter.h"

#include <string>
#include <string_view>

/// The small number formatter with which the text typed into one timecode segment (two hour
/// digits, three tick digits ...) is checked and read. Decimal style without grouping. The format
/// deputies hand out the shared instances below; the deputies' decimal separator is taken from
/// a new one.
class HCTimecodeSegmentNumberFormatter : public plat::NumberFormatter {
    PLAT_OBJECT(HCTimecodeSegmentNumberFormatter, plat::NumberFormatter)
public:
    static plat::Ref<HCTimecodeSegmentNumberFormatter> create()
    {
        return plat::makeObject<HCTimecodeSegmentNumberFormatter>();
    }
    static plat::Ref<HCTimecodeSegmentNumberFormatter> createWithCoder(plat::Coder& coder);

    /// Whether a text being typed can still become a segment's number: an optional leading "-"
    /// (only while there is no minimum or the minimum's integer part is negative), then at most
    /// the maximum integer digits and, after one decimal separator when fractions are allowed,
    /// at most the maximum fraction digits. With grouping on, integer runs between grouping
    /// separators are 1 to 3 digits first and 3 after; a run of another length only ends the
    /// text. The empty text is valid. On success `*errorDescription` is cleared; on refusal both
    /// out-arguments are left as they were.
    [[nodiscard]] bool isPartialStringValid(
        std::string_view partial, std::string* newEditingString, std::string* errorDescription) override;

    plat::Ref<plat::Object> clone() const override;

protected:
    HCTimecodeSegmentNumberFormatter();
    HCTimecodeSegmentNumberFormatter(const HCTimecodeSegmentNumberFormatter& other) = default;
};

// The shared segment formatters: each is made on the first call and kept for the life of the
// process (until `resetFormatDeputyCachesForTesting`). All have no fraction digits. "Leading"
// ones serve the leftmost segment, which may carry a minus sign, and have no minimum; the
// timecode formatter changes that minimum before handing one out, and the change stays on the
// shared instance. "Following" ones have the minimum 0.

/// Exactly 2 integer digits, no minimum.
const plat::Ref<HCTimecodeSegmentNumberFormatter>& sharedDeputyLeadingTwoDigitNumberFormatter();
/// Exactly 2 integer digits, minimum 0.
const plat::Ref<HCTimecodeSegmentNumberFormatter>& sharedDeputyFollowingTwoDigitNumberFormatter();
/// Exactly 2 integer digits, minimum 1.
const plat::Ref<HCTimecodeSegmentNumberFormatter>& sharedDeputyTwoDigitMinimumOneNumberFormatter();
/// Exactly 1 integer digit, minimum 0.
const plat::Ref<HCTimecodeSegmentNumberFormatter>& sharedDeputyOneDigitNumberFormatter();
/// Exactly 3 integer digits, minimum 0.
const plat::Ref<HCTimecodeSegmentNumberFormatter>& sharedDeputyFollowingThreeDigitNumberFormatter();
/// Exactly 4 integer digits, minimum 0.
const plat::Ref<HCTimecodeSegmentNumberFormatter>& sharedDeputyFollowingFourDigitNumberFormatter();
/// The platform's integer digits, no minimum.
const plat::Ref<HCTimecodeSegmentNumberFormatter>& sharedDeputyLeadingIntegerNumberFormatter();
/// The platform's integer digits, minimum 0.
const plat::Ref<HCTimecodeSegmentNumberFormatter>& sharedDeputyFollowingIntegerNumberFormatter();
