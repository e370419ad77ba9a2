#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// What the framework needs of the user's locale. The decimal separator is read once per process
/// from the environment's numeric locale (LC_ALL, LC_NUMERIC, LANG); tests override it.
class Locale {
public:
    /// "." or "," (or whatever the locale's numeric data says), read once and cached.
    static const std::string& decimalSeparator();
    /// Replaces the cached separator (empty restores the environment's on next read). For tests.
    static void setDecimalSeparatorForTesting(std::string separator);

    /// The language identifiers the user prefers, most preferred first, from LANGUAGE (a colon
    /// list), LC_ALL, LC_MESSAGES, LANG; "en" when none is set. "de_DE.UTF-8" gives "de_DE".
    static std::vector<std::string> preferredLanguages();

    /// The English display name of a localization identifier ("fr" gives "French", "en_GB"
    /// "English (United Kingdom)"); the identifier itself when unknown.
    static std::string displayNameForLocalization(std::string_view identifier);
};

} // namespace plat
