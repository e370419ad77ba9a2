/*
 * Sets locale variables for the length of a scope and checks the decimal separator, language order
 * and display names derived from them.
 */
#include "Platform/Foundation/Locale.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

TEST(Locale, DecimalSeparatorIsReadOnceAndOverridable)
{
    // An empty argument drops the cached separator, so the next query reads the environment
    // whatever earlier tests left.
    plat::Locale::setDecimalSeparatorForTesting({});
    {
        test::ScopedEnv all("LC_ALL", "de_DE.UTF-8");
        EXPECT_EQ(plat::Locale::decimalSeparator(), ",");
    }
    // Cached: a changed environment is not read again.
    EXPECT_EQ(plat::Locale::decimalSeparator(), ",");
    plat::Locale::setDecimalSeparatorForTesting(".");
    EXPECT_EQ(plat::Locale::decimalSeparator(), ".");
    plat::Locale::setDecimalSeparatorForTesting({});
    test::ScopedEnv all("LC_ALL", "C.UTF-8");
    EXPECT_EQ(plat::Locale::decimalSeparator(), ".");
    plat::Locale::setDecimalSeparatorForTesting({});
}

TEST(Locale, PreferredLanguagesFollowTheEnvironmentOrder)
{
    test::ScopedEnv language("LANGUAGE", "fr_CA:fr::de");
    test::ScopedEnv all("LC_ALL", nullptr);
    test::ScopedEnv messages("LC_MESSAGES", "C");
    test::ScopedEnv lang("LANG", "de_DE.UTF-8@euro");
    // LANGUAGE comes first with its empty entry skipped, "C" adds nothing, and LANG loses its
    // charset and modifier to become de_DE.
    EXPECT_EQ(plat::Locale::preferredLanguages(), (std::vector<std::string> { "fr_CA", "fr", "de", "de_DE" }));

    test::ScopedEnv noLanguage("LANGUAGE", nullptr);
    test::ScopedEnv noLang("LANG", "POSIX");
    // With no variable naming a real language, the list falls back to English.
    EXPECT_EQ(plat::Locale::preferredLanguages(), (std::vector<std::string> { "en" }));
}

TEST(Locale, DisplayNames)
{
    struct Row {
        const char* identifier;
        const char* name;
    };
    // An unknown language or region gives back the whole identifier: "en_ZZ" does not become plain
    // "English".
    static constexpr Row rows[] = {
        { "fr", "French" },
        { "en_GB", "English (United Kingdom)" },
        { "zh-Hant_TW", "Chinese (Traditional, Taiwan)" },
        { "xx", "xx" },
        { "en_ZZ", "en_ZZ" },
        { "", "" },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.identifier);
        EXPECT_EQ(plat::Locale::displayNameForLocalization(row.identifier), row.name);
    }
}
