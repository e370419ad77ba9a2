/*
 * Pins down how a display name is normalised, copied, compared and turned into a file path.
 * Normalisation happens on creation and changes slashes and colons, so the stored text must not be
 * sent through creation again; the tests on copying and on normalising twice guard this. Names
 * that creation accepts can still be refused as paths, which is why the two have separate tables.
 * The last test looks up the layout classes by name.
 */
#include "Framework/Tessera/HCModuleLayoutDisplayName.h"
#include "Framework/Tessera/HCModuleLayout.h"
#include "Framework/Tessera/HCTesseraClasses.h"
#include "Platform/Foundation/Class.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Gives "(none)" where creation answers null, so that a refusal can stand in the table as plain
// text.
std::string normalised(std::string_view text)
{
    plat::Ref<HCModuleLayoutDisplayName> name = HCModuleLayoutDisplayName::create(text);
    return name ? name->stringValue() : "(none)";
}

} // namespace

TEST(HCModuleLayoutDisplayName, Normalisation)
{
    struct Row {
        const char* name;
        const char* text;
        const char* stringValue;
    };
    // The colon has to be replaced before the slash: "a:b/c" becomes "a-b/c" and then "a-b:c". In
    // the other order the colon made from the slash would be replaced too, giving "a-b-c". ".."
    // passes here and is refused when a path is made from it.
    const Row rows[] = {
        { "plain name", "Colour Grading", "Colour Grading" },
        { "empty gives none", "", "(none)" },
        { "slash becomes colon", "Edit/Audio", "Edit:Audio" },
        { "colon becomes hyphen", "Edit:Audio", "Edit-Audio" },
        { "colon then slash: both apply", "a:b/c", "a-b:c" },
        { "slash then colon", "a/b:c", "a:b-c" },
        { "decomposed text is composed", "Cafe\u0301", "Caf\u00e9" },
        { "composed text is kept", "Caf\u00e9", "Caf\u00e9" },
        { "dots are names too", "..", ".." },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(normalised(row.text), row.stringValue);
    }
    // The second way to make a name normalises in the same manner.
    EXPECT_EQ(HCModuleLayoutDisplayName::displayNameWithStringValue("x/y")->stringValue(), "x:y");
}

TEST(HCModuleLayoutDisplayName, NormalisingTwiceChangesColons)
{
    plat::Ref<HCModuleLayoutDisplayName> once = HCModuleLayoutDisplayName::create("Edit/Audio");
    // The stored text is "Edit:Audio", whose colon counts as typed by the user the second time.
    // Normalisation is therefore not idempotent.
    EXPECT_EQ(normalised(once->stringValue()), "Edit-Audio");
}

TEST(HCModuleLayoutDisplayName, CopyKeepsTheTextAsItIs)
{
    // Made again from its text, "Edit:Audio" would become "Edit-Audio": a copy must stay equal.
    plat::Ref<HCModuleLayoutDisplayName> name = HCModuleLayoutDisplayName::create("Edit/Audio");
    auto copy = std::static_pointer_cast<HCModuleLayoutDisplayName>(name->clone());
    // Compares the pointers: the copy must be an object of its own, equal in text.
    EXPECT_NE(copy, name);
    EXPECT_EQ(copy->stringValue(), "Edit:Audio");
    EXPECT_TRUE(copy->isEqual(*name));
    EXPECT_EQ(copy->description(), "Edit:Audio");
}

TEST(HCModuleLayoutDisplayName, EqualityAndHashing)
{
    plat::Ref<HCModuleLayoutDisplayName> a = HCModuleLayoutDisplayName::create("Edit");
    plat::Ref<HCModuleLayoutDisplayName> b = HCModuleLayoutDisplayName::create("Edit");
    plat::Ref<HCModuleLayoutDisplayName> other = HCModuleLayoutDisplayName::create("edit");
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(*other)) << "equality is exact, not case-insensitive";
    // Anything that is not a display name compares by identity.
    plat::Ref<HCModuleLayout> layout = HCModuleLayout::create(*a);
    EXPECT_FALSE(a->isEqual(*layout));

    // A shared pointer hashes and compares by address, which would keep `a` and `b` as two
    // entries. These two functors go by the name's own hash and equality, which must agree for the
    // set to work.
    struct Hash {
        std::size_t operator()(const plat::Ref<HCModuleLayoutDisplayName>& n) const { return n->hash(); }
    };
    struct Equal {
        bool operator()(
            const plat::Ref<HCModuleLayoutDisplayName>& x, const plat::Ref<HCModuleLayoutDisplayName>& y) const
        {
            return x->isEqual(*y);
        }
    };
    // `a` and `b` fold into one entry and "edit" stays separate, hence two.
    std::unordered_set<plat::Ref<HCModuleLayoutDisplayName>, Hash, Equal> names { a, b, other };
    EXPECT_EQ(names.size(), 2u);
}

TEST(HCModuleLayoutDisplayName, SortedByTheLocalizedStandardOrder)
{
    std::vector<plat::Ref<HCModuleLayoutDisplayName>> names;
    for (const char* text : { "Layout 10", "layout 2", "Edit", "Layout 1", "audio" })
        names.push_back(HCModuleLayoutDisplayName::create(text));
    // Equal names must give false, as std::sort needs a strict order; testing for Ascending alone
    // does that.
    std::sort(names.begin(), names.end(),
        [](const auto& x, const auto& y) { return x->compare(*y) == plat::ComparisonResult::Ascending; });
    std::vector<std::string> sorted;
    for (const auto& name : names)
        sorted.push_back(name->stringValue());
    // Byte order would put "Edit" before "audio" and "Layout 10" before "layout 2". Here case does
    // not separate the names and digits compare as numbers, so 2 comes before 10.
    EXPECT_EQ(sorted, (std::vector<std::string> { "audio", "Edit", "Layout 1", "layout 2", "Layout 10" }));
}

TEST(HCModuleLayoutDisplayName, PathInFolder)
{
    struct Row {
        const char* name;
        // A std::string and not a C string, because one row has a NUL inside; that row passes its
        // length, 10, or the text would end after "Edit".
        std::string displayName;
        std::string folder;
        std::string extension;
        std::optional<std::string> path;
    };
    // The result must be a single entry directly inside the folder, or nothing. The dot names are
    // refused even with an extension, though "..." followed by "moduleLayout" would be an ordinary
    // file name. A slash in the display name is already a colon by now, whereas one in the
    // extension is refused and not rewritten.
    const Row rows[] = {
        { "plain", "Edit", "/layouts", "moduleLayout", "/layouts/Edit.moduleLayout" },
        { "trailing slash on the folder", "Edit", "/layouts/", "moduleLayout", "/layouts/Edit.moduleLayout" },
        { "colon from a slash stays in the name", "Edit/Audio", "/layouts", "moduleLayout",
            "/layouts/Edit:Audio.moduleLayout" },
        { "hidden name", ".hidden", "/layouts", "moduleLayout", "/layouts/.hidden.moduleLayout" },
        { "no extension", "Edit", "/layouts", "", "/layouts/Edit" },
        { "dot name", ".", "/layouts", "moduleLayout", std::nullopt },
        { "dot-dot name", "..", "/layouts", "moduleLayout", std::nullopt },
        { "dot-dot without extension", "..", "/layouts", "", std::nullopt },
        { "NUL would cut the path", std::string("Edit\0/../x", 10), "/layouts", "moduleLayout", std::nullopt },
        { "extension with a slash", "Edit", "/layouts", "x/../../etc", std::nullopt },
        { "extension with NUL", "Edit", "/layouts", std::string("a\0b", 3), std::nullopt },
        { "no folder", "Edit", "", "moduleLayout", std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plat::Ref<HCModuleLayoutDisplayName> name = HCModuleLayoutDisplayName::create(row.displayName);
        // Creation accepts the names in all rows, so a missing path below is the doing of
        // pathInFolder.
        ASSERT_TRUE(name);
        EXPECT_EQ(name->pathInFolder(row.folder, row.extension), row.path);
    }
}

TEST(TesseraClasses, RegisteredByName)
{
    // Called here so that the test does not depend on another one having registered the classes
    // first.
    registerTesseraClasses();
    for (const char* name : { "HCModuleLayout", "HCModuleLayoutDisplayName", "HCModuleLayoutUpdater" }) {
        SCOPED_TRACE(name);
        const plat::Class* cls = plat::ClassRegistry::classNamed(name);
        ASSERT_TRUE(cls);
        EXPECT_EQ(cls->name(), name);
        // Each needs its arguments, so none is made by name alone.
        EXPECT_FALSE(cls->canCreate());
    }
}
