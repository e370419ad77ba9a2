/*
 * Answers locale questions from environment variables and small built-in tables, without changing
 * the process-wide C locale. The decimal separator is worked out on first request and kept in a
 * mutex-guarded cache, which the testing setter overwrites or empties. Preferred languages are
 * read anew from the environment on each call and reduced to bare identifiers by the same helper
 * the separator's fallback uses. Display names come from table lookups alone, and one unrecognised
 * part makes the whole identifier come back unchanged.
 */
#include "Platform/Foundation/Locale.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <mutex>
#include <optional>
#include <span>

namespace plat {

namespace {

    // An unset variable and one set to nothing both give an empty view, so callers need only test
    // `empty()`. The view points into the environment's own storage and is not a copy.
    std::string_view environment(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? std::string_view(value) : std::string_view();
    }

    // "de_DE.UTF-8@euro" gives "de_DE"; "C" and "POSIX" give nothing.
    std::string localeIdentifier(std::string_view name)
    {
        // With neither mark present `cut` is npos and `substr` keeps the whole name. The cut comes
        // before the comparison, so "C.UTF-8" counts as "C" and gives nothing too.
        auto cut = name.find_first_of(".@");
        std::string id(name.substr(0, cut));
        if (id == "C" || id == "POSIX")
            return {};
        return id;
    }

    // Languages whose usual decimal separator is a comma, for locales whose data is not installed.
    constexpr auto commaLanguages
        = std::to_array<std::string_view>({ "af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et",
            "eu", "fi", "fo", "fr", "gl", "hr", "hu", "hy", "id", "is", "it", "ka", "kk", "ky", "lt", "lv", "mk", "mn",
            "nb", "nl", "nn", "no", "pl", "pt", "ro", "ru", "sk", "sl", "sq", "sr", "sv", "tr", "uk", "uz", "vi" });

    // The first non-empty variable decides alone: when its locale cannot be loaded, its own
    // language is used for the guess and the later variables are not tried.
    std::string separatorFromEnvironment()
    {
        std::string_view name = environment("LC_ALL");
        if (name.empty())
            name = environment("LC_NUMERIC");
        if (name.empty())
            name = environment("LANG");
        if (name.empty())
            return ".";
        std::string nameText(name);
        // `newlocale` loads the numeric data into a separate object and gives null when the named
        // locale is not available, which leads to the language guess below. It needs a terminated
        // string, hence `nameText`.
        if (locale_t loc = ::newlocale(LC_NUMERIC_MASK, nameText.c_str(), static_cast<locale_t>(0))) {
            // Copied before `freelocale`, since the returned pointer belongs to the locale's data.
            std::string separator = ::nl_langinfo_l(RADIXCHAR, loc);
            ::freelocale(loc);
            if (!separator.empty())
                return separator;
        }
        // Without locale data, "de_DE.UTF-8" becomes "de_DE" and then "de", which is in the comma
        // list, so the answer is ","; "en_US" gives ".". A name without an underscore is used
        // whole.
        std::string language = localeIdentifier(name).substr(0, localeIdentifier(name).find('_'));
        bool comma = std::find(commaLanguages.begin(), commaLanguages.end(), language) != commaLanguages.end();
        return comma ? "," : ".";
    }

    struct SeparatorCache {
        std::mutex lock;
        std::optional<std::string> value;
    };

    // The cache is allocated once and never deleted, so it stays usable while other statics are
    // destroyed at exit.
    SeparatorCache& separatorCache()
    {
        static auto* s_cache = new SeparatorCache;
        return *s_cache;
    }

    struct Name {
        std::string_view code;
        std::string_view name;
    };

    constexpr auto languageNames = std::to_array<Name>({ { "ar", "Arabic" }, { "ca", "Catalan" }, { "cs", "Czech" },
        { "da", "Danish" }, { "de", "German" }, { "el", "Greek" }, { "en", "English" }, { "es", "Spanish" },
        { "fi", "Finnish" }, { "fr", "French" }, { "he", "Hebrew" }, { "hi", "Hindi" }, { "hr", "Croatian" },
        { "hu", "Hungarian" }, { "id", "Indonesian" }, { "it", "Italian" }, { "ja", "Japanese" }, { "ko", "Korean" },
        { "ms", "Malay" }, { "nb", "Norwegian Bokmål" }, { "nl", "Dutch" }, { "no", "Norwegian" }, { "pl", "Polish" },
        { "pt", "Portuguese" }, { "ro", "Romanian" }, { "ru", "Russian" }, { "sk", "Slovak" }, { "sv", "Swedish" },
        { "th", "Thai" }, { "tr", "Turkish" }, { "uk", "Ukrainian" }, { "vi", "Vietnamese" }, { "zh", "Chinese" } });

    constexpr auto regionNames = std::to_array<Name>({ { "AT", "Austria" }, { "AU", "Australia" }, { "BE", "Belgium" },
        { "BR", "Brazil" }, { "CA", "Canada" }, { "CH", "Switzerland" }, { "CN", "China mainland" },
        { "DE", "Germany" }, { "ES", "Spain" }, { "FR", "France" }, { "GB", "United Kingdom" }, { "HK", "Hong Kong" },
        { "IE", "Ireland" }, { "IN", "India" }, { "IT", "Italy" }, { "JP", "Japan" }, { "KR", "South Korea" },
        { "MX", "Mexico" }, { "NL", "Netherlands" }, { "NZ", "New Zealand" }, { "PT", "Portugal" }, { "TW", "Taiwan" },
        { "US", "United States" } });

    constexpr auto scriptNames = std::to_array<Name>({ { "Hans", "Simplified" }, { "Hant", "Traditional" } });

    // Compares exactly, case included, so "us" does not find "US". An empty view means no match.
    std::string_view lookup(std::span<const Name> table, std::string_view code)
    {
        for (auto& entry : table) {
            if (entry.code == code)
                return entry.name;
        }
        return {};
    }

} // namespace

const std::string& Locale::decimalSeparator()
{
    // The lock is held while the environment is read, so threads that arrive together compute the
    // value once.
    auto& cache = separatorCache();
    std::lock_guard guard(cache.lock);
    if (!cache.value)
        cache.value = separatorFromEnvironment();
    return *cache.value;
}

void Locale::setDecimalSeparatorForTesting(std::string separator)
{
    auto& cache = separatorCache();
    std::lock_guard guard(cache.lock);
    if (separator.empty())
        cache.value.reset();
    else
        cache.value = std::move(separator);
}

// With LANGUAGE "de:en_US:de", LANG "fr_FR.UTF-8" and the others unset, the answer is "de",
// "en_US", "fr_FR": a duplicate keeps its first, most preferred place.
std::vector<std::string> Locale::preferredLanguages()
{
    std::vector<std::string> languages;
    auto add = [&](std::string_view name) {
        std::string id = localeIdentifier(name);
        if (!id.empty() && std::find(languages.begin(), languages.end(), id) == languages.end())
            languages.push_back(std::move(id));
    };
    std::string_view list = environment("LANGUAGE");
    while (!list.empty()) {
        // Without a further colon the list becomes empty and the loop ends. Empty entries, as in
        // "de::fr", are dropped by `add`.
        auto colon = list.find(':');
        add(list.substr(0, colon));
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        add(environment(name));
    }
    if (languages.empty())
        languages.emplace_back("en");
    return languages;
}

std::string Locale::displayNameForLocalization(std::string_view identifier)
{
    // "zh-Hant_TW" style identifiers: language, then optional script and region.
    std::string id(identifier);
    std::replace(id.begin(), id.end(), '-', '_');
    std::vector<std::string> parts;
    // The `<=` makes an empty identifier still yield one empty part, so `parts[0]` below exists. A
    // trailing separator likewise gives an empty last part, which no table knows.
    for (std::size_t start = 0; start <= id.size();) {
        auto end = id.find('_', start);
        if (end == std::string::npos)
            end = id.size();
        parts.push_back(id.substr(start, end - start));
        start = end + 1;
    }
    std::string_view language = lookup(languageNames, parts[0]);
    if (language.empty())
        return std::string(identifier);
    std::string name(language);
    std::vector<std::string> qualifiers;
    // Qualifiers keep the order they are written in: "zh-Hant_TW" splits into "zh", "Hant", "TW"
    // and gives "Chinese (Traditional, Taiwan)".
    for (std::size_t i = 1; i < parts.size(); ++i) {
        std::string_view qualifier = lookup(scriptNames, parts[i]);
        if (qualifier.empty())
            qualifier = lookup(regionNames, parts[i]);
        if (qualifier.empty())
            return std::string(identifier);
        qualifiers.emplace_back(qualifier);
    }
    if (!qualifiers.empty()) {
        name += " (";
        for (std::size_t i = 0; i < qualifiers.size(); ++i)
            name += (i ? ", " : "") + qualifiers[i];
        name += ")";
    }
    return name;
}

} // namespace plat
