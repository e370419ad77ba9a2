#pragma once

#include "Platform/Foundation/CharacterSet.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

/// Reads numbers and runs of characters from a text, left to right. The location counts UTF-16
/// units. Every scan first passes over the characters to be skipped (white space and newlines
/// unless changed); a scan that fails answers false, leaves its out-value untouched and does not
/// move the location, not even past the skipped characters. Out-pointers may be null.
class Scanner {
public:
    /// A scanner whose reals use "." as the decimal separator.
    explicit Scanner(std::string_view text);
    /// A scanner whose reals use the locale's decimal separator (`Locale::decimalSeparator`, read
    /// now) instead of ".".
    static Scanner localizedScannerWithString(std::string_view text);

    const std::string& string() const { return m_text; }
    /// In UTF-16 units, 0 to the text's length.
    std::uint64_t scanLocation() const { return m_location; }
    /// Locations past the end are taken as the end.
    void setScanLocation(std::uint64_t location);
    /// Skipped before each scan; the empty set skips nothing.
    const CharacterSet& charactersToBeSkipped() const { return m_skip; }
    void setCharactersToBeSkipped(CharacterSet set) { m_skip = std::move(set); }
    /// Whether `scanString` and `scanUpToString` tell upper from lower case; false by default.
    bool caseSensitive() const { return m_caseSensitive; }
    void setCaseSensitive(bool caseSensitive) { m_caseSensitive = caseSensitive; }
    /// "." for a plain scanner.
    const std::string& decimalSeparator() const { return m_decimalSeparator; }

    /// The given text at the location; `into` receives it as the scanned text spells it.
    bool scanString(std::string_view string, std::string* into = nullptr);
    /// The longest non-empty run of characters of the set.
    bool scanCharactersFromSet(const CharacterSet& set, std::string* into = nullptr);
    /// Everything up to the next occurrence of `stop` or the end; fails when `stop` stands at the
    /// location (after skipping) or nothing is left.
    bool scanUpToString(std::string_view stop, std::string* into = nullptr);
    /// Everything up to the next character of the set or the end; fails when nothing comes first.
    bool scanUpToCharactersFromSet(const CharacterSet& set, std::string* into = nullptr);

    /// An optional sign and ASCII decimal digits. On overflow the value saturates at the type's
    /// limit in the sign's direction and all the digits are still consumed.
    bool scanInt(std::int32_t* value);
    bool scanInteger(std::int64_t* value);
    bool scanLongLong(std::int64_t* value);
    /// Hexadecimal digits after an optional "0x" or "0X", saturating at 0xFFFFFFFF. A "0x" with
    /// no digit after it scans as the 0.
    bool scanHexInt(std::uint32_t* value);
    /// An optional sign, digits with at most one decimal separator (at least one digit), and an
    /// optional exponent "e" or "E", sign and digits (left unread when no digit follows). Too large
    /// a magnitude gives infinity, too small zero. No hexadecimal, infinity or NaN forms.
    bool scanDouble(double* value);

    /// True when only characters to be skipped remain.
    bool isAtEnd() const;

private:
    Scanner(std::string_view text, std::string decimalSeparator);
    std::size_t skipped() const;
    bool matchesAt(std::size_t at, std::u16string_view units, bool caseSensitive) const;
    bool scanSigned(std::int64_t minimum, std::int64_t maximum, std::int64_t* value);
    // The code point at a unit position and how many units it takes.
    char32_t codePointAt(std::size_t at, std::size_t& width) const;
    std::string textOf(std::size_t from, std::size_t to) const;

    std::string m_text;
    std::u16string m_units;
    std::uint64_t m_location {};
    CharacterSet m_skip;
    std::string m_decimalSeparator;
    std::u16string m_separatorUnits;
    bool m_caseSensitive {};
};

} // namespace plat
