/*
 * Checks text while it is being typed into one numeric segment of a timecode, and builds the
 * number formatters that segments share. The partial check scans the text once, left to right, and
 * takes its limits from the formatter's own settings: digit maxima, separators, grouping and
 * minimum. Each shared accessor passes its slot, a digit count and a minimum to one helper, which
 * builds the formatter on the first call and returns the same instance afterwards. Because these
 * instances are shared, a setting changed through one holder shows for the others until the reset
 * empties the slots.
 */
#include "Framework/Timecode/HCTimecodeSegmentNumberFormatter.h"

#include "Framework/Timecode/Internal/HCFormatterCaches.h"
#include "Platform/Foundation/CharacterSet.h"
#include "Platform/Foundation/Scanner.h"
#include "Platform/Foundation/Text.h"

#include <optional>

PLAT_DEFINE_CLASS(HCTimecodeSegmentNumberFormatter)

namespace {

const plat::CharacterSet& asciiDigits()
{
    static const auto* s_digits = new plat::CharacterSet(plat::CharacterSet::fromString("0123456789"));
    return *s_digits;
}

} // namespace

HCTimecodeSegmentNumberFormatter::HCTimecodeSegmentNumberFormatter()
{
    // The platform formatter already has the plain (non-ICU) behaviour; only style and grouping
    // are set here.
    setNumberStyle(Style::Decimal);
    // With grouping off, the partial check never accepts a grouping separator; its rules on run
    // lengths matter only once grouping is turned on.
    setUsesGroupingSeparator(false);
}

plat::Ref<HCTimecodeSegmentNumberFormatter> HCTimecodeSegmentNumberFormatter::createWithCoder(plat::Coder& coder)
{
    // Starts from the constructor's settings, so the archive is applied on top of decimal style
    // without grouping.
    auto formatter = create();
    formatter->decodeSettings(coder);
    return formatter;
}

plat::Ref<plat::Object> HCTimecodeSegmentNumberFormatter::clone() const
{
    return plat::makeObject<HCTimecodeSegmentNumberFormatter>(*this);
}

// Judges only what has been typed so far, so too few digits pass: with two integer digits allowed,
// "", "-" (if a sign is allowed) and "1" are valid and "123" is not. The minimum decides only
// whether a sign may be typed; the number itself is not compared with it.
bool HCTimecodeSegmentNumberFormatter::isPartialStringValid(
    std::string_view partial, std::string*, std::string* errorDescription)
{
    auto scanner = plat::Scanner::localizedScannerWithString(partial);
    const std::optional<double> min = minimum();
    // The sign is optional, so the scan result is ignored. A minimum of -0.5 has integer part 0
    // and therefore admits no "-".
    if (!min || plat::Value(*min).integerValue() < 0)
        scanner.scanString("-");

    const bool grouping = usesGroupingSeparator() && groupingSize() > 0;
    const std::string decimal = decimalSeparator();
    const std::string group = grouping ? groupingSeparator() : std::string();
    std::int64_t integerDigits = 0;
    std::int64_t fractionDigits = 0;
    std::int64_t integerRuns = 0;
    bool inFraction = false;
    bool afterRun = false;
    // With grouping, a run of the wrong length may only end the text.
    bool irregularRun = false;

    for (;;) {
        std::string run;
        if (scanner.scanCharactersFromSet(asciiDigits(), &run)) {
            // Two runs apart only by skipped white space.
            if (afterRun || irregularRun)
                return false;
            // The run holds only ASCII digits, so its UTF-16 length is its digit count.
            const auto count = static_cast<std::int64_t>(plat::utf16Length(run));
            if (inFraction) {
                fractionDigits += count;
                if (fractionDigits > maximumFractionDigits())
                    return false;
            } else {
                // Counted across groups: "1,234" uses four of the allowed integer digits.
                integerDigits += count;
                if (integerDigits > maximumIntegerDigits())
                    return false;
                // With "," as separator, "1,234" has runs of 1 and 3 and stays regular. "1234" is
                // irregular but still valid as the whole text, while "1234,5" is refused.
                if (grouping && !(integerRuns == 0 ? count <= 3 : count == 3))
                    irregularRun = true;
                ++integerRuns;
            }
            afterRun = true;
            continue;
        }
        // Leaves whatever follows the irregular run unscanned, so the end test below refuses a
        // further separator.
        if (irregularRun)
            break;
        // Needs no digit before it, so ".5" can be typed. Once in the fraction, a second separator
        // is left unscanned and fails the end test.
        if (!inFraction && maximumFractionDigits() > 0 && scanner.scanString(decimal)) {
            inFraction = true;
            afterRun = false;
            continue;
        }
        // Requiring a run just before keeps a separator from leading or doubling: "1,,234" stops
        // at the second one.
        if (grouping && !inFraction && afterRun && scanner.scanString(group)) {
            afterRun = false;
            continue;
        }
        break;
    }
    if (!scanner.isAtEnd())
        return false;
    if (errorDescription)
        errorDescription->clear();
    return true;
}

namespace {

struct SharedFormatters {
    plat::Ref<HCTimecodeSegmentNumberFormatter> leadingTwoDigit;
    plat::Ref<HCTimecodeSegmentNumberFormatter> followingTwoDigit;
    plat::Ref<HCTimecodeSegmentNumberFormatter> twoDigitMinimumOne;
    plat::Ref<HCTimecodeSegmentNumberFormatter> oneDigit;
    plat::Ref<HCTimecodeSegmentNumberFormatter> followingThreeDigit;
    plat::Ref<HCTimecodeSegmentNumberFormatter> followingFourDigit;
    plat::Ref<HCTimecodeSegmentNumberFormatter> leadingInteger;
    plat::Ref<HCTimecodeSegmentNumberFormatter> followingInteger;
};

// Kept until exit without being destroyed, like every process-wide object of the framework.
SharedFormatters& sharedFormatters()
{
    static auto* s_formatters = new SharedFormatters;
    return *s_formatters;
}

// `digits` 0 keeps the platform's integer digits.
const plat::Ref<HCTimecodeSegmentNumberFormatter>& shared(
    plat::Ref<HCTimecodeSegmentNumberFormatter>& slot, std::int64_t digits, std::optional<double> minimum)
{
    // Digits and minimum count only while the slot is empty, so each slot must be used with one
    // fixed pair of them.
    if (!slot) {
        auto formatter = HCTimecodeSegmentNumberFormatter::create();
        if (digits > 0) {
            formatter->setMinimumIntegerDigits(digits);
            formatter->setMaximumIntegerDigits(digits);
        }
        formatter->setMaximumFractionDigits(0);
        formatter->setMinimumFractionDigits(0);
        formatter->setMinimum(minimum);
        slot = std::move(formatter);
    }
    return slot;
}

} // namespace

void resetSharedDeputyNumberFormatters()
{
    // The accessors return references to the slots themselves, so a reference held across this
    // call sees the emptied slot, while a copied `Ref` keeps the old formatter alive. Minimums
    // changed on the old instances are dropped with them.
    sharedFormatters() = {};
}

const plat::Ref<HCTimecodeSegmentNumberFormatter>& sharedDeputyLeadingTwoDigitNumberFormatter()
{
    return shared(sharedFormatters().leadingTwoDigit, 2, std::nullopt);
}

const plat::Ref<HCTimecodeSegmentNumberFormatter>& sharedDeputyFollowingTwoDigitNumberFormatter()
{
    return shared(sharedFormatters().followingTwoDigit, 2, 0.0);
}

const plat::Ref<HCTimecodeSegmentNumberFormatter>& sharedDeputyTwoDigitMinimumOneNumberFormatter()
{
    // The minimum of 1 does not stop "0" from being typed, which "01" needs as its first
    // character.
    return shared(sharedFormatters().twoDigitMinimumOne, 2, 1.0);
}

const plat::Ref<HCTimecodeSegmentNumberFormatter>& sharedDeputyOneDigitNumberFormatter()
{
    return shared(sharedFormatters().oneDigit, 1, 0.0);
}

const plat::Ref<HCTimecodeSegmentNumberFormatter>& sharedDeputyFollowingThreeDigitNumberFormatter()
{
    return shared(sharedFormatters().followingThreeDigit, 3, 0.0);
}

const plat::Ref<HCTimecodeSegmentNumberFormatter>& sharedDeputyFollowingFourDigitNumberFormatter()
{
    return shared(sharedFormatters().followingFourDigit, 4, 0.0);
}

const plat::Ref<HCTimecodeSegmentNumberFormatter>& sharedDeputyLeadingIntegerNumberFormatter()
{
    // Only the integer digit limits are left alone; fraction digits are still set to 0, so a
    // decimal separator is refused here too.
    return shared(sharedFormatters().leadingInteger, 0, std::nullopt);
}

const plat::Ref<HCTimecodeSegmentNumberFormatter>& sharedDeputyFollowingIntegerNumberFormatter()
{
    return shared(sharedFormatters().followingInteger, 0, 0.0);
}
