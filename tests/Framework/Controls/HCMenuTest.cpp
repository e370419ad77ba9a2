/*
 * Checks that the framework's menus start without the HUD flag whether they are created or
 * decoded, that an archive keeps their items' class and action, and that the palette for open
 * menus depends on the host application's identifier.
 */
#include "Framework/Controls/HCMenu.h"
#include "ControlsTestSupport.h"
#include "Framework/Controls/HCControlsClasses.h"
#include "Framework/Core/HCColor.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/UI/MenuView.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(HCMenu, EveryWayOfMakingOneClearsTheHUDFlag)
{
    // Done before the archive round trip, which has to turn the stored class names back into the
    // framework's menu and item classes.
    registerControlsClasses();
    Ref<HCMenu> plain = HCMenu::create();
    Ref<HCMenu> titled = HCMenu::create("Languages");
    titled->addItem(HCMenuItem::create("English", Selector("_changeCommandSets:")));
    std::optional<Data> data = KeyedArchiver::archivedData(Value(Ref<Object>(titled)));
    ASSERT_TRUE(data);
    Ref<HCMenu> decoded = KeyedUnarchiver::unarchivedObject(*data).objectAs<HCMenu>();
    ASSERT_TRUE(decoded);
    for (const Ref<HCMenu>& menu : { plain, titled, decoded })
        EXPECT_FALSE(menu->isHUD());
    EXPECT_EQ(plain->title(), "");
    EXPECT_EQ(decoded->title(), "Languages");
    // Stops the test on a wrong count, because the first item is read next.
    ASSERT_EQ(decoded->numberOfItems(), 1u);
    EXPECT_TRUE(decoded->items()[0]->isKindOf<HCMenuItem>());
    EXPECT_EQ(decoded->items()[0]->action(), Selector("_changeCommandSets:"));
    decoded->installQorMenuImpl();
    EXPECT_EQ(decoded->numberOfItems(), 1u) << "does nothing";
}

namespace {

class HCMenuLookTest : public controlstest::ControlsTest { };

} // namespace

TEST_F(HCMenuLookTest, OpenMenusDrawInTheLookOfTheHost)
{
    struct Row {
        const char* name;
        std::string identifier;
        Ref<Color> background;
        Ref<Color> highlight;
    };
    const Row rows[] = {
        { "a professional host", "org.example.Editor", HCColor::menuBackgroundColor(),
            HCColor::selectedMenuItemColor_Vardo() },
        { "the consumer host", std::string(hccore::consumerHostBundleIdentifier()), HCColor::menuBackgroundHUDColor(),
            HCColor::selectedMenuItemHUDColor() },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The host is switched first and the framework's state reset after it, both before the
        // palette is read. State kept from the previous row's host could otherwise decide the
        // colours.
        useHost(hostInfo(row.identifier));
        hccore::resetStateForTesting();
        const MenuPalette palette = MenuPalette::current();
        EXPECT_TRUE(palette.background->isEqual(*row.background));
        EXPECT_TRUE(palette.highlight->isEqual(*row.highlight));
        // The text colour is the same for both hosts, so it is not part of the rows.
        EXPECT_TRUE(palette.text->isEqual(*HCColor::menuText()));
    }
}
