#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

/// The language abbreviations and English language names that localization folders of host
/// command sets use, entry for entry.
extern const std::array<std::string_view, 7> __CommonLanguageAbbreviationsArray;
extern const std::array<std::string_view, 7> __CommonLanguageNamesArray;

/// "fr" gives "French"; none for an abbreviation outside the list.
std::optional<std::string> _languageForAbbreviation(std::string_view abbreviation);
/// "French" gives "fr"; none for a name outside the list.
std::optional<std::string> _abbreviationForLanguage(std::string_view language);
