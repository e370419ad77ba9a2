/*
 * Translates between language abbreviations and English language names by searching one of two
 * parallel arrays and answering the entry at the same position in the other.
 */
#include "Framework/Commands/HCCommandLanguages.h"

// Position links the arrays: entry 3 is "it" here and "Italian" below, so both must be changed
// together.
const std::array<std::string_view, 7> __CommonLanguageAbbreviationsArray = { "en", "fr", "de", "it", "nl", "es", "ja" };
const std::array<std::string_view, 7> __CommonLanguageNamesArray
    = { "English", "French", "German", "Italian", "Dutch", "Spanish", "Japanese" };

std::optional<std::string> _languageForAbbreviation(std::string_view abbreviation)
{
    // The match is exact, so "FR" finds nothing.
    for (std::size_t i = 0; i < __CommonLanguageAbbreviationsArray.size(); ++i) {
        if (__CommonLanguageAbbreviationsArray[i] == abbreviation)
            return std::string(__CommonLanguageNamesArray[i]);
    }
    return std::nullopt;
}

std::optional<std::string> _abbreviationForLanguage(std::string_view language)
{
    for (std::size_t i = 0; i < __CommonLanguageNamesArray.size(); ++i) {
        if (__CommonLanguageNamesArray[i] == language)
            return std::string(__CommonLanguageAbbreviationsArray[i]);
    }
    return std::nullopt;
}
