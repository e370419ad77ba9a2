/*
 * Builds module trees from the checked-in layout files and checks what is kept, what is logged and
 * what is written back. Each layout is read into an array of dictionaries, and a plain holder
 * module makes its submodules from that array. Bad entries must end up in the log, not in the
 * assertion handler, so the log capture and the assertion recorder are both consulted after the
 * trees are built.
 */
#include "LayoutTestSupport.h"
#include "ModuleTestSupport.h"

#include "Framework/Tessera/HCModuleLayout.h"
#include "Framework/Tessera/HCModuleRegistry.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace moduletest;
using plat::Ref;

namespace {

class ModuleTreeFixturesTest : public ModuleTest {
protected:
    /// The module tree of a checked-in layout's top-level dictionaries, read under a holder.
    Ref<HCViewModule> treeOf(const std::string& file)
    {
        Ref<HCModuleLayout> layout
            = HCModuleLayout::createWithContentsOfFile(test::fixturePath("layouts/" + file), true, nullptr, nullptr);
        // An unreadable layout gives null and no failure here, so the caller decides: the sweep
        // over all files skips it, the hostile test stops.
        if (!layout)
            return nullptr;
        // The holder gives the top-level dictionaries a common parent, so a depth measured from it
        // equals the number of module levels in the file.
        Ref<HCViewModule> holder = HCViewModule::create();
        holder->configureSubmodules(&layout->layoutArray());
        return holder;
    }

    // Fixture members are constructed before SetUp and destroyed after TearDown, so the manager
    // and the recorder span the whole test.
    test::ScopedLayoutManager manager;
    test::ScopedAssertionRecorder assertions;
};

std::size_t depthBelow(const Ref<HCViewModule>& module)
{
    // A module without children has depth 0 and each level adds one: a holder with "Main" and one
    // child below that gives 2.
    std::size_t deepest = 0;
    for (const Ref<HCViewModule>& child : module->submodules())
        deepest = std::max(deepest, depthBelow(child) + 1);
    return deepest;
}

// Lists direct children only, in tree order, with "(none)" for a child that has no identifier.
std::vector<std::string> identifiersOf(const Ref<HCViewModule>& parent)
{
    std::vector<std::string> names;
    for (const Ref<HCViewModule>& child : parent->submodules())
        names.push_back(child->identifier().isNull() ? "(none)" : child->identifier().stringValue());
    return names;
}

// Every checked-in layout that reads becomes a module tree without a call of the assertion
// handler and without an exception: what cannot be made is logged and left out, and no tree is
// deeper than modules are read.
TEST_F(ModuleTreeFixturesTest, EveryFixtureBuildsATreeOrLogsWhy)
{
    test::LogCapture log;
    // The lines differ from file to file, so none is refused during the sweep; one known line is
    // looked for at the end.
    log.allowAny();
    for (const char* folder : { "good", "migrated", "hostile" }) {
        for (const auto& entry :
            std::filesystem::directory_iterator(test::fixturePath(std::string("layouts/") + folder))) {
            const std::string file = std::string(folder) + "/" + entry.path().filename().string();
            SCOPED_TRACE(file);
            Ref<HCViewModule> holder;
            // If this throws, holder keeps its initial null and the depth check is skipped for
            // that file, while the sweep goes on.
            EXPECT_NO_THROW(holder = treeOf(file));
            if (holder) {
                EXPECT_LE(depthBelow(holder), std::size_t(HCModuleLayout::MaximumModuleDepth));
            }
        }
    }
    EXPECT_TRUE(assertions.failures().empty()) << "file data reached the assertion handler";
    EXPECT_TRUE(log.contains("Cannot create submodule from dictionary. Class \"HCColor\" is not a module class. The "
                             "dictionary is: {Class = HCColor; Identifier = colour; Submodules = (); }"));
}

TEST_F(ModuleTreeFixturesTest, HostileModuleTree)
{
    test::LogCapture log;
    const std::string main = "WARNING: layout of HCViewModule \"Main\": ignored ";
    const std::string wrong = "WARNING: layout of HCViewModule \"wrong\": ignored ";
    // Eleven lines are expected, and the count of captured lines checked further down must be
    // eleven too, so an extra or repeated warning fails the test.
    for (const std::string& line : {
             std::string("Cannot create submodule from dictionary. Class \"HCModuleRegistry\" is not a module class. "
                         "The dictionary is: {Class = HCModuleRegistry; Identifier = registry; }"),
             std::string("Cannot create submodule from dictionary. Module class \"NoSuchModule\" does not exist. The "
                         "dictionary is: {Class = NoSuchModule; }"),
             std::string("Cannot create submodule from dictionary. The \"Class\" key is missing from the dictionary: "
                         "{Identifier = \"no class\"; }"),
             main + "\"Submodules.3\": expected module dictionary, found string.",
             std::string("Cannot instantiate module \"HCViewModule\" from dictionary. Dictionary specified an "
                         "unexpected reuse policy 9."),
             wrong + "\"Tag\": expected integer, found string.",
             wrong + "\"Geometry\": expected dictionary, found array.",
             wrong + "\"Submodules\": expected array, found string.",
             wrong + "\"Content\": expected dictionary, found string.",
             std::string("Error in module configuration. Identifier must be non-nil when the reuse policy is "
                         "HCReuseRegisteredModule: {Class = HCViewModule; \"Reuse Policy\" = 2; Submodules = (); }"),
             std::string("WARNING: layout of HCViewModule \"level 63\": submodules nested deeper than 64 levels are "
                         "ignored."),
         })
        log.expect(line);
    Ref<HCViewModule> holder = treeOf("hostile/Module Tree.moduleLayout");
    ASSERT_TRUE(holder);
    // Fatal on a mismatch, because the following checks index the first child.
    ASSERT_EQ(identifiersOf(holder), std::vector<std::string> { "Main" });
    // Entries that were refused leave no gap: the three modules that could be made stand next to
    // each other in file order.
    EXPECT_EQ(identifiersOf(holder->submodules()[0]), (std::vector<std::string> { "wrong", "(none)", "level 1" }));
    // "Main" is the first level and "level 1" the second, so "level 63" is the 64th and its own
    // submodules are the ones ignored.
    EXPECT_EQ(depthBelow(holder), 64u) << "the top-level module and 63 levels below it";
    const Ref<HCViewModule> wrongModule = holder->submodules()[0]->submodules()[0];
    // The string given for the tag was ignored, so the module keeps the default 0.
    EXPECT_EQ(wrongModule->tag(), 0);
    EXPECT_EQ(wrongModule->reusePolicy(), HCCreateModule);
    EXPECT_EQ(log.lines().size(), 11u);
    EXPECT_TRUE(assertions.failures().empty());
}

// A file of plain modules written by the framework comes back the same from its module tree, its
// host's keys included; the module kept by the manager is registered with it.
TEST_F(ModuleTreeFixturesTest, PlainModulesRoundTripThroughTheTree)
{
    Ref<HCModuleLayout> layout
        = HCModuleLayout::createWithContentsOfFile(test::fixturePath("layouts/good/Plain Modules.moduleLayout"));
    ASSERT_TRUE(layout);
    // The array is kept for the comparison below, which is why treeOf() is not used here.
    const plat::Array modules = layout->layoutArray();
    Ref<HCViewModule> holder = HCViewModule::create();
    holder->configureSubmodules(&modules);
    // Both sides are compared as description text, so a difference shows up readably in the
    // failure message.
    EXPECT_EQ(plat::Value(holder->submoduleLayoutArray()).description(), plat::Value(modules).description());
    // Compares references: the registry has to return the very module that became the holder's
    // first child, not one with an equal identifier.
    EXPECT_EQ(
        HCModuleRegistry::sharedInstance()->moduleWithIdentifier("Main", manager->context), holder->submodules().at(0));
    // The value -1 differs from the default 0, so it shows that the tag was read from the file.
    EXPECT_EQ(holder->submoduleWithIdentifier("timeline")->tag(), -1);
}

} // namespace
