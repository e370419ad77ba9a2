/*
 * Exercises the framework's appearance accessors, string tables, version constants and bundle,
 * mostly through static Halcyon calls. The consumer look and the composites are kept once they
 * have been asked for, so tests that change the main bundle call hccore::resetStateForTesting()
 * before they ask again. Tests that depend on particular resources supply them through
 * useFrameworkBundle, and log lines are announced with log.expect ahead of the calls that write
 * them. The expected composites stand in one table, compositeRows, which expectComposites walks
 * for a given base name.
 */
#include "CoreTestSupport.h"

#include "Framework/Core/HCBundle.h"
#include "Framework/Core/HCColor.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Graphics/Appearance.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using coretest::CoreTest;
using plat::Ref;

// Keeps the members in the composite's own order, which the tests compare. A null appearance or
// one that is no composite fails the cast and gives an empty list, so the comparison fails instead
// of the test crashing.
std::vector<std::string> names(const Ref<plat::Appearance>& appearance)
{
    std::vector<std::string> list;
    if (auto composite = std::dynamic_pointer_cast<plat::CompositeAppearance>(appearance)) {
        for (auto& member : composite->appearances())
            list.push_back(member->name());
    }
    return list;
}

// Produces just enough of a property list for an appearance to load. The name goes in without XML
// escaping, so it must not contain characters such as & or <.
std::string appearanceFile(const std::string& name)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Name</key><string>" + name
        + "</string><key>Look</key><string>Dark</string></dict></plist>\n";
}

TEST_F(CoreTest, BundleIsTheFrameworkBundleKeptForTheProcess)
{
    Ref<plat::Bundle> bundle = HCBundle();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->bundleIdentifier(), plat::Bundle::FrameworkIdentifier);
    EXPECT_EQ(HCBundle(), bundle);
    // Compares the pointers: the class lookup has to reach the very same bundle object, not
    // another one with an equal identifier.
    EXPECT_EQ(plat::Bundle::bundleForClass(HCAppearance::staticClass()), bundle);
}

TEST_F(CoreTest, StringTableNamesLoseOnlyQuotesAtBothEnds)
{
    // Two of the file names begin with a quote and each file has its own text, so the text shows
    // which name was looked up. If the single quote of "Commands were stripped, the answer would
    // be "commands" instead of "quote before commands".
    useFrameworkBundle({ { "en.lproj/Common.strings", "\"key\" = \"common\";" },
        { "en.lproj/Preferences.strings", "\"key\" = \"preferences\";" },
        { "en.lproj/Commands.strings", "\"key\" = \"commands\";" },
        { "en.lproj/\"Commands.strings", "\"key\" = \"quote before commands\";" },
        { "en.lproj/\".strings", "\"key\" = \"lone quote\";" } });
    struct Row {
        const char* name;
        std::optional<std::string_view> table;
        const char* key;
        const char* expected;
    };
    // The lone quote is the edge case of stripping: one character is both the first and the last,
    // yet it must stay, or the table name would become empty.
    static const Row rows[] = {
        { "no table reads Common", std::nullopt, "key", "common" },
        { "a plain name", "Preferences", "key", "preferences" },
        { "quoted at both ends", "\"Preferences\"", "key", "preferences" },
        { "a quote before the name only", "\"Commands", "key", "quote before commands" },
        { "a lone quote names itself", "\"", "key", "lone quote" },
        { "a key the table lacks gives the key", "Commands", "missing", "missing" },
        { "a missing table gives the key", "Nowhere", "key", "key" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(_HalcyonString(row.table, row.key), row.expected);
    }
}

TEST_F(CoreTest, FrameworkStringTablesHoldEnglishTexts)
{
    // Key and text differ here, so this check proves that the table was read. The two below would
    // also pass on the fallback that returns the key.
    EXPECT_EQ(_HalcyonString("Halcyon", "HCPSDDefaultLayerName"), "Layer %d");
    EXPECT_EQ(_HalcyonString("Preferences", "%@ Preferences"), "%@ Preferences");
    EXPECT_EQ(_HalcyonString(std::nullopt, "Cancel"), "Cancel");
}

TEST_F(CoreTest, VersionConstants)
{
    EXPECT_STREQ(HalcyonVersionString, "@(#)PROGRAM:Halcyon  PROJECT:Halcyon-34388.6.26\n");
    EXPECT_EQ(HalcyonVersionNumber, 34388.6);
    EXPECT_EQ(HCQorCarFileIdentifier, "AppThemeBitsQorB");
    EXPECT_EQ(HCConsumerCarFileIdentifier, "AppThemeBitsConsumerB");
}

// Pairs an accessor with the member expected ahead of the base. The accessor is held as a function
// pointer so that one loop can call it twice and compare the results.
struct CompositeRow {
    const char* accessor;
    Ref<plat::Appearance> (*get)();
    const char* specific; // null for the main appearance
};
const CompositeRow compositeRows[] = {
    { "mainAppearance", &Halcyon::mainAppearance, nullptr },
    { "HUDAppearance", &Halcyon::HUDAppearance, "ZYXHud" },
    { "_KORVANHUDAppearance", &Halcyon::_KORVANHUDAppearance, "ZYXHud_KORVAN" },
    { "qorInspectorAppearance", &Halcyon::qorInspectorAppearance, "ZYXInspector" },
    { "qorTokenAppearance", &Halcyon::qorTokenAppearance, "ZYXToken" },
    { "viewerAppearance", &Halcyon::viewerAppearance, "ZYXViewer" },
};

// Expects the specific member, if the row has one, then `base`, then VibrantDark: with base ZYX,
// HUDAppearance must list ZYXHud, ZYX, VibrantDark. The single appearances after the loop have the
// same names whatever the base is.
void expectComposites(const char* base)
{
    for (const CompositeRow& row : compositeRows) {
        SCOPED_TRACE(row.accessor);
        Ref<plat::Appearance> appearance = row.get();
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(appearance);
        EXPECT_EQ(row.get(), appearance) << "made once and kept";
        std::vector<std::string> expected;
        if (row.specific)
            expected.push_back(row.specific);
        expected.insert(expected.end(), { base, "VibrantDark" });
        EXPECT_EQ(names(appearance), expected);
    }
    EXPECT_EQ(Halcyon::qorToolbarAppearance()->name(), "ZYXToolbar");
    EXPECT_EQ(Halcyon::HUDRevealedAppearance()->name(), "ZYXHudRevealed");
    EXPECT_EQ(Halcyon::headerAppearanceLight()->name(), "ZYXHeaderLight");
    EXPECT_EQ(Halcyon::qorToolbarAppearance(), Halcyon::qorToolbarAppearance());
}

TEST_F(CoreTest, CompositesListSpecificBaseThenVibrantDark)
{
    EXPECT_FALSE(Halcyon::_wantsConsumerLook());
    expectComposites("ZYX");
}

TEST_F(CoreTest, ConsumerHostTakesTheConsumerBase)
{
    // The host has to be in place before the next question about the consumer look, because the
    // first answer after a reset is the one that is kept.
    plat::Bundle::setMainBundle(makeBundle(std::string(hccore::consumerHostBundleIdentifier())));
    hccore::resetStateForTesting();
    EXPECT_TRUE(Halcyon::_wantsConsumerLook());
    EXPECT_TRUE(Halcyon::hasHUDContextMenus());
    EXPECT_TRUE(Halcyon::useSelectedSegmentedControlTextHUDColor());
    expectComposites("ZYXConsumer");
    // A new appearance takes up the consumer look by itself: the material is 1 without a call to
    // setConsumer, where MaterialFollowsTheConsumerFlag starts from 5.
    EXPECT_EQ(HCAppearance::create()->_internalVisualEffectMaterialForBlendingMode(0), 1);
}

TEST_F(CoreTest, ConsumerLookNeedsTheExactIdentifier)
{
    std::string consumer(hccore::consumerHostBundleIdentifier());
    std::string upper = consumer;
    // Changes the case of one letter, so a comparison that ignores case would wrongly accept it.
    // The inner cast is needed because std::toupper is undefined for negative values other than
    // EOF.
    upper[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[0])));
    for (const std::string& identifier : { upper, consumer + ".x", std::string() }) {
        SCOPED_TRACE(identifier);
        plat::Bundle::setMainBundle(makeBundle(identifier));
        // Without this reset the later identifiers would get the answer kept for an earlier one.
        hccore::resetStateForTesting();
        EXPECT_FALSE(Halcyon::_wantsConsumerLook());
        EXPECT_FALSE(Halcyon::hasHUDContextMenus());
    }
    // Unlike the context menus, this answer does not depend on the consumer look: it is true
    // although the last identifier was refused.
    EXPECT_TRUE(Halcyon::hasHUDMenus());
}

TEST_F(CoreTest, ConsumerLookIsDecidedOnce)
{
    // This question fixes the answer. The consumer host set next changes nothing, because no reset
    // follows it.
    EXPECT_FALSE(Halcyon::_wantsConsumerLook());
    plat::Bundle::setMainBundle(makeBundle(std::string(hccore::consumerHostBundleIdentifier())));
    EXPECT_FALSE(Halcyon::_wantsConsumerLook());
}

TEST_F(CoreTest, MaterialFollowsTheConsumerFlag)
{
    Ref<HCAppearance> appearance = HCAppearance::create();
    EXPECT_FALSE(appearance->isConsumer());
    // With the flag off the blending mode has no influence: 0, 1 and even -3 give 5.
    for (std::int64_t mode : { 0, 1, -3 })
        EXPECT_EQ(appearance->_internalVisualEffectMaterialForBlendingMode(mode), 5);
    appearance->setConsumer(true);
    EXPECT_EQ(appearance->_internalVisualEffectMaterialForBlendingMode(7), 1);
    appearance->setConsumer(false);
    EXPECT_EQ(appearance->_internalVisualEffectMaterialForBlendingMode(7), 5);
    // A composite answers for its first appearance.
    EXPECT_EQ(Halcyon::HUDAppearance()->_internalVisualEffectMaterialForBlendingMode(0), 5);
}

TEST_F(CoreTest, MissingAppearancesAreLeftOutWithAWarning)
{
    useFrameworkBundle({ { "ZYX.appearance", appearanceFile("ZYX") } });
    // Each warning names the accessor that was asked and the consequence: a composite drops the
    // member and goes on, while a single appearance becomes null.
    log.expect("WARNING: Halcyon: the appearance \"ZYXHud\" cannot be loaded from the framework bundle; "
               "HUDAppearance leaves it out");
    log.expect("WARNING: Halcyon: the appearance \"ZYXToolbar\" cannot be loaded from the framework bundle; "
               "qorToolbarAppearance answers null");
    EXPECT_EQ(names(Halcyon::HUDAppearance()), (std::vector<std::string> { "ZYX", "VibrantDark" }));
    EXPECT_EQ(names(Halcyon::mainAppearance()), (std::vector<std::string> { "ZYX", "VibrantDark" }));
    EXPECT_FALSE(Halcyon::qorToolbarAppearance());
    // Three accessors give answers without ZYXHud or ZYXToolbar, but mainAppearance needs neither
    // of them and adds no line, so two remain.
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(CoreTest, UnreadableAppearanceCountsAsMissing)
{
    // The only file is broken and the base file is absent, so both members draw a warning and
    // VibrantDark is left alone in the composite.
    useFrameworkBundle({ { "ZYXViewer.appearance", "not a property list" } });
    log.expect("WARNING: Halcyon: the appearance \"ZYXViewer\" cannot be loaded from the framework bundle; "
               "viewerAppearance leaves it out");
    log.expect("WARNING: Halcyon: the appearance \"ZYX\" cannot be loaded from the framework bundle; "
               "viewerAppearance leaves it out");
    EXPECT_EQ(names(Halcyon::viewerAppearance()), (std::vector<std::string> { "VibrantDark" }));
}

TEST_F(CoreTest, WithoutTheCompositeClassCompositesAreNull)
{
    // A name that finds a class of another kind makes nothing, as a missing class does.
    plat::ClassRegistry::registerAlias("NSCompositeAppearance", plat::Appearance::staticClass());
    for (const CompositeRow& row : compositeRows) {
        SCOPED_TRACE(row.accessor);
        EXPECT_FALSE(row.get());
        // Asked again to check that a failed attempt does not leave something behind that a later
        // call would return.
        EXPECT_FALSE(row.get());
    }
    // Single appearances load without the composite class, so the alias does not affect them.
    EXPECT_TRUE(Halcyon::headerAppearanceLight());
}

TEST_F(CoreTest, SmallClassOperations)
{
    // Starts as true so that the false expected below can only come from the call. The second call
    // shows that a null pointer is accepted for the same argument.
    bool used = true;
    EXPECT_EQ(Halcyon::smoothingStyleIsUsed(&used, nullptr), 0u);
    EXPECT_FALSE(used);
    EXPECT_EQ(Halcyon::smoothingStyleIsUsed(nullptr, nullptr), 0u);
    EXPECT_EQ(HCThemeInfo::themeIndex(), 0);
    Halcyon::install();
}

TEST_F(CoreTest, SimulatorProbe)
{
    {
        // The inner block ends this override before the variable is set again below, so the two
        // never overlap.
        test::ScopedEnv unset("IN_COCOA_SIMULATOR", nullptr);
        EXPECT_FALSE(Halcyon::_isInVeskCocoaSimulator());
        EXPECT_FALSE(Halcyon::_isInVeskCocoaSimulator());
        EXPECT_TRUE(log.lines().empty());
    }
    // Drops the answer found while the variable was unset, so that the probe looks at the
    // environment again.
    hccore::resetStateForTesting();
    test::ScopedEnv set("IN_COCOA_SIMULATOR", "");
    log.expect("+++++++++++++++++++++++++++ inSimulator = YES");
    EXPECT_TRUE(Halcyon::_isInVeskCocoaSimulator());
    EXPECT_TRUE(Halcyon::_isInVeskCocoaSimulator());
    // The message is written at each call, not just when the answer is first found: two calls, two
    // lines.
    EXPECT_EQ(log.lines().size(), 2u);
}

// The framework's appearance files name the catalogue colours their controls take; every such
// name is one the catalogue answers.
TEST_F(CoreTest, AppearanceFilesNameCatalogueColours)
{
    // Hides the names() function above for the rest of this test.
    auto names = HCColor::catalogueNames();
    for (const char* file : { "ZYX", "ZYXConsumer", "ZYXHud", "ZYXHud_KORVAN", "ZYXInspector", "ZYXToken", "ZYXViewer",
             "ZYXToolbar", "ZYXHudRevealed", "ZYXHeaderLight", "ZYXRevealed" }) {
        SCOPED_TRACE(file);
        Ref<HCAppearance> appearance = HCAppearance::createNamed(file, *HCBundle());
        ASSERT_TRUE(appearance);
        EXPECT_EQ(appearance->name(), file);
        // Keeps the loop below from passing merely because there was no setting to look at.
        EXPECT_FALSE(appearance->settings().empty());
        for (const auto& [key, value] : appearance->settings()) {
            // Settings with other keys need not hold colour names, so they are passed over.
            if (key.ends_with("Color")) {
                EXPECT_NE(std::find(names.begin(), names.end(), value.stringValue()), names.end()) << key;
            }
        }
    }
}

} // namespace
