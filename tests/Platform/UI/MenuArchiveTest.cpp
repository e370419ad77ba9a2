/*
 * Checks that a menu tree survives keyed archiving, and what comes of an archive that is damaged
 * or made without keys. fileMenu builds a menu with several settings away from their defaults, and
 * describe turns a menu into one line of text, so comparing texts stands for comparing trees.
 * DamagedMenu writes faulty contents under the name Menu, so that they are read as a plain menu.
 */
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/UI/Menu.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// "File: Open ⌘O (tag 7, on), ---, Export ▸ (Movie, hidden Sound)"
Ref<Menu> fileMenu()
{
    Ref<Menu> file = Menu::create("File");
    Ref<MenuItem> open = MenuItem::create("Open", Selector("openDocument:"), "o");
    open->setTag(7);
    open->setState(ControlStateValue::On);
    // A new item has Command alone, as the item Twice below shows, so with Option added a lost
    // mask would be noticed.
    open->setKeyEquivalentModifierMask(ModifierFlag::Command | ModifierFlag::Option);
    open->setIdentifier("open");
    file->addItem(open);
    file->addItem(MenuItem::separatorItem());
    Ref<Menu> exportMenu = Menu::create("Export");
    exportMenu->setAutoenablesItems(false);
    exportMenu->addItem(MenuItem::create("Movie", Selector("exportMovie:")));
    Ref<MenuItem> sound = MenuItem::create("Sound", Selector("exportSound:"));
    sound->setHidden(true);
    sound->setEnabled(false);
    exportMenu->addItem(sound);
    Ref<MenuItem> exportItem = MenuItem::create("Export");
    exportItem->setSubmenu(exportMenu);
    file->addItem(exportItem);
    return file;
}

// Covers what it prints and no more, so a property added to the archive needs a place here to be
// checked. Submenus are described in place by recursion. An empty action or key still leaves its
// spaces, which is why Twice is followed by three of them before the mask.
std::string describe(const Menu& menu)
{
    std::string text = menu.title() + (menu.autoenablesItems() ? "" : " (manual)") + ":";
    for (const Ref<MenuItem>& item : menu.items()) {
        text += " [";
        // A separator closes its own bracket, because continue skips the one at the end of the
        // loop.
        if (item->isSeparatorItem()) {
            text += "---]";
            continue;
        }
        text += item->title() + " " + item->action().name() + " " + item->keyEquivalent() + " "
            + std::to_string(item->keyEquivalentModifierMask()) + " tag " + std::to_string(item->tag()) + " state "
            + std::to_string(item->state()) + (item->isEnabled() ? "" : " disabled")
            + (item->isHidden() ? " hidden" : "") + (item->identifier().empty() ? "" : " id " + item->identifier());
        if (item->hasSubmenu())
            text += " " + describe(*item->submenu());
        text += "]";
    }
    return text;
}

// Writes what a damaged archive may hold: the same item twice, flags of the wrong kind, and
// optionally a value among the items that is no item.
class DamagedMenu : public Menu {
    PLAT_OBJECT(DamagedMenu, Menu)
public:
    static Ref<DamagedMenu> create(bool withStranger) { return makeObject<DamagedMenu>(withStranger); }
    // Replaces Menu's encoding without calling it, so this class writes these three keys and
    // nothing else.
    void encodeWithCoder(Coder& coder) const override
    {
        Ref<Object> item = MenuItem::create("Twice");
        // Both values refer to one item object, not to two equal ones, and the reader is expected
        // to keep it once.
        Array items { Value(item), Value(item) };
        if (m_withStranger)
            items.push_back(Value(Menu::create("not an item")));
        coder.encodeObject(Value(std::string("Damaged")), "Title");
        coder.encodeObject(Value(std::move(items)), "Items");
        // A list where a flag belongs. The reader then leaves automatic enabling at its default,
        // which is on.
        coder.encodeObject(Value(Array {}), "AutoenablesItems");
    }

protected:
    explicit DamagedMenu(bool withStranger)
        : Menu("Damaged")
        , m_withStranger(withStranger)
    {
    }

private:
    bool m_withStranger {};
};
PLAT_DEFINE_CLASS(DamagedMenu)

} // namespace

TEST(MenuArchive, AMenuTreeRoundTrips)
{
    registerUIClasses();
    Ref<Menu> file = fileMenu();
    Error error;
    std::optional<Data> data = KeyedArchiver::archivedData(Value(Ref<Object>(file)), &error);
    ASSERT_TRUE(data) << error.localizedDescription();
    Ref<Menu> back = KeyedUnarchiver::unarchivedObjectOfClass(Menu::staticClass(), *data, &error).objectAs<Menu>();
    ASSERT_TRUE(back) << error.localizedDescription();
    EXPECT_EQ(describe(*back), describe(*file));
    // describe does not show the links upwards, from submenu to parent and from item to menu, so
    // they are checked apart.
    EXPECT_EQ(back->items()[2]->submenu()->supermenu(), back);
    EXPECT_EQ(back->items()[0]->menu(), back);
}

TEST(MenuArchive, ADamagedArchiveGivesAMenuOfWhatIsSoundOrAnError)
{
    registerUIClasses();
    auto archive = [](bool withStranger) {
        // Written under the name Menu, the object is read back as a plain Menu. The name belongs
        // to the shared class object, so it is taken back right after archiving.
        DamagedMenu::staticClass().setArchivedName("Menu");
        std::optional<Data> data = KeyedArchiver::archivedData(Value(Ref<Object>(DamagedMenu::create(withStranger))));
        DamagedMenu::staticClass().setArchivedName({});
        return data;
    };
    std::optional<Data> twice = archive(false);
    ASSERT_TRUE(twice);
    Error error;
    Ref<Menu> back = KeyedUnarchiver::unarchivedObjectOfClass(Menu::staticClass(), *twice, &error).objectAs<Menu>();
    ASSERT_TRUE(back) << error.localizedDescription();
    EXPECT_FALSE(back->isKindOf<DamagedMenu>());
    EXPECT_EQ(describe(*back), "Damaged: [Twice   " + std::to_string(ModifierFlag::Command) + " tag 0 state 0]")
        << "the item once, autoenabling as by default";

    std::optional<Data> stranger = archive(true);
    ASSERT_TRUE(stranger);
    // A value of the wrong class among the items fails the whole menu, unlike the repeated item,
    // which is merely dropped.
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObjectOfClass(Menu::staticClass(), *stranger, &error).object());
    EXPECT_NE(error.localizedDescription(), "");
}

TEST(MenuArchive, MenusAreArchivedWithKeysOnly)
{
    EXPECT_THROW(Archiver::archivedData(Value(Ref<Object>(fileMenu()))), Exception);
}
