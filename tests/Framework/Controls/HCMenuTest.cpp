#include "Framework/Controls/HCMenu.h"
#include "Framework/Controls/HCControlsClasses.h"
#include "Platform/Foundation/Archive.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(HCMenu, EveryWayOfMakingOneClearsTheHUDFlag)
{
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
    ASSERT_EQ(decoded->numberOfItems(), 1u);
    EXPECT_TRUE(decoded->items()[0]->isKindOf<HCMenuItem>());
    EXPECT_EQ(decoded->items()[0]->action(), Selector("_changeCommandSets:"));
    decoded->installQorMenuImpl();
    EXPECT_EQ(decoded->numberOfItems(), 1u) << "does nothing";
}
