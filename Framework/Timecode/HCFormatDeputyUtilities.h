#pragma once

#include "Platform/Foundation/CharacterSet.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Helpers of the timecode format deputies, callable by hosts too. Texts are UTF-8; counts are
// UTF-16 units. "Digits" are the ASCII digits 0-9.

/// "\u2014", the character nil symbols are made of.
const std::string& formatDeputyEmDash();
/// The decimal separator of the locale current at the first call (that of a new segment number
/// formatter), kept from then on.
const std::string& formatDeputyDecimalSeparator();
/// One space, shown in place of a dropped divisions field.
const std::string& MDivisionsPlaceHolder();

/// Reads the digit runs of `text` into `fields` (white space skipped), at most
/// `maximumFieldCount` of them and never more than `fields` holds. A run of L separators adds
/// L zero fields before the first field or at the end of the text, L - 1 between two fields;
/// anything else ends the scan. With ":" as separator: "1:2:3" gives 1, 2, 3; ":12" gives 0, 12;
/// "1::2" gives 1, 0, 2; "1:" gives 1, 0. A run too large for 64 bits saturates. `*fieldCount`
/// (when given) receives the count; answers whether it is above 0.
bool privateScanStringIntoFieldArray(std::string_view text, std::span<std::int64_t> fields,
    std::int64_t maximumFieldCount, std::int64_t* fieldCount, const plat::CharacterSet& separators);

/// integerPart + max(fractionalPart, 0) × 10^-fractionalDigits: (12, 5, 2) gives 12.05.
double privateDoubleFromIntegerPartAndFractionalPart(
    std::int64_t integerPart, std::int64_t fractionalPart, std::int64_t fractionalDigits);

// Extensions of the platform's string.

/// The leading digits (after white space) as an unsigned number; 0 without digits. Once the
/// value passes 1844674407370955160 with digits still to come, the largest unsigned value.
std::uint64_t unsignedLongLongValue(std::string_view text);
/// Leading zeros shown as spaces: all of them when a digit follows the run, all but the last
/// otherwise. "000123" gives "   123", "000" gives "  0", "00.5" gives " 0.5".
std::string stringWithDigitSpacesForLeadingZeroes(std::string_view text);
/// After the leading digits, the last "." of a run of dots becomes `formatDeputyDecimalSeparator`;
/// any other text is answered unchanged.
std::string stringWithLocalizedDecimalSeparatorForDot(std::string_view text);
/// The run of digits at the start (after white space); none when the text does not start with
/// one. "0123:45" gives "0123".
std::optional<std::string> stringByTrimmingNondecimalsFromEnd(std::string_view text);

/// Forgets the process-wide caches of the timecode formatters (the decimal separator, the shared
/// segment formatters, the scrubbable number formatter's legal characters), so that a test can
/// switch the locale. Formatters that were handed out stay as they are.
void resetFormatDeputyCachesForTesting();
