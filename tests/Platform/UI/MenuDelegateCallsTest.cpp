/*
 * Checks how menu delegate calls map to selectors, how targets validate their own items, and that
 * performing an item flashes its menu's title. PartialDelegate answers respondsToSelector through
 * that mapping. Controller is a plain object serving as the items' target: it counts the actions
 * it gets and decides by action name which items are enabled.
 */
#include "Platform/UI/Menu.h"

#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

using MenuDelegateCallsTest = test::UITest;

// A delegate that says it implements the update and open calls only.
class PartialDelegate : public Object, public MenuDelegate {
    PLAT_OBJECT(PartialDelegate, Object)
public:
    static Ref<PartialDelegate> create() { return makeObject<PartialDelegate>(); }
    bool implementsMenuDelegateCall(MenuDelegateCall call) const override
    {
        return call == MenuDelegateCall::NeedsUpdate || call == MenuDelegateCall::WillOpen;
    }
    bool respondsToSelector(Selector selector) const override
    {
        // The optional has a value when the selector belongs to a menu delegate call, and that
        // answer is final even if it is false. Other selectors, such as copy:, give no value and
        // go on to Super.
        if (std::optional<bool> answer = respondsToMenuDelegateSelector(selector))
            return *answer;
        return Super::respondsToSelector(selector);
    }

protected:
    PartialDelegate() = default;
};
PLAT_DEFINE_CLASS(PartialDelegate)

// A target that is no responder and enables only the items of one action.
class Controller : public Object, public UserInterfaceValidations {
    PLAT_OBJECT(Controller, Object)
public:
    static Ref<Controller> create() { return makeObject<Controller>(); }
    // Gets the item as a plain object, so the cast finds out whether it can tell its action. Null
    // or an object of another kind counts as refused.
    bool validateUserInterfaceItem(const Ref<Object>& item) override
    {
        const auto* validated = dynamic_cast<const ValidatedUserInterfaceItem*>(item.get());
        return validated && validated->action() == Selector("allowed:");
    }
    int performed = 0;

protected:
    Controller()
    {
        // Actions belong to the class, not the instance. The first controller made declares them,
        // so they exist before a controller can be a target, and later ones add nothing.
        staticClass().initializeOnce([] {
            for (const char* name : { "allowed:", "refused:" }) {
                staticClass().addAction(Selector(name), [](Object& receiver, const Ref<Object>&) {
                    // The cast holds because the action is registered on Controller's own class,
                    // so the receiver is a Controller.
                    ++static_cast<Controller&>(receiver).performed;
                    return Ref<Object>();
                });
            }
        });
    }
};
PLAT_DEFINE_CLASS(Controller)

} // namespace

TEST_F(MenuDelegateCallsTest, EachCallHasItsSelectorAndDelegatesAnswerTruthfully)
{
    const MenuDelegateCall calls[] = { MenuDelegateCall::NeedsUpdate, MenuDelegateCall::NumberOfItems,
        MenuDelegateCall::UpdateItem, MenuDelegateCall::HasKeyEquivalent, MenuDelegateCall::WillOpen,
        MenuDelegateCall::DidClose, MenuDelegateCall::WillHighlightItem, MenuDelegateCall::ConfinementRect };
    Ref<PartialDelegate> delegate = PartialDelegate::create();
    for (MenuDelegateCall call : calls) {
        const Selector selector = MenuDelegate::menuDelegateSelector(call);
        SCOPED_TRACE(selector.name());
        // Goes from call to selector and back, which fails if two calls share a selector.
        EXPECT_EQ(MenuDelegate::menuDelegateCallForSelector(selector), call);
        EXPECT_EQ(delegate->respondsToSelector(selector),
            call == MenuDelegateCall::NeedsUpdate || call == MenuDelegateCall::WillOpen);
    }
    // Spells out one name, since a mapping that is wrong in the same way in both directions would
    // pass the round trip.
    EXPECT_EQ(MenuDelegate::menuDelegateSelector(MenuDelegateCall::UpdateItem).name(),
        "menu:updateItem:atIndex:shouldCancel:");
    EXPECT_EQ(MenuDelegate::menuDelegateCallForSelector(Selector("copy:")), std::nullopt);
    EXPECT_FALSE(delegate->respondsToSelector(Selector("copy:")));
}

TEST_F(MenuDelegateCallsTest, TargetsThatAreNotRespondersValidateTheirItems)
{
    Ref<Controller> controller = Controller::create();
    Ref<Menu> menu = Menu::create("Sets");
    Ref<MenuItem> allowed = MenuItem::create("Allowed", Selector("allowed:"));
    Ref<MenuItem> refused = MenuItem::create("Refused", Selector("refused:"));
    for (const Ref<MenuItem>& item : { allowed, refused }) {
        item->setTarget(controller);
        menu->addItem(item);
    }
    // Automatic enabling is on by default, so the update asks the target about the items and sets
    // their state from its answers.
    menu->update();
    EXPECT_TRUE(allowed->isEnabled());
    EXPECT_FALSE(refused->isEnabled());
    // False means that the target was asked and refused. No value means that there was nobody to
    // ask: the target cannot validate, or it is null.
    EXPECT_EQ(validateUserInterfaceItemOfTarget(controller, refused), false);
    EXPECT_EQ(validateUserInterfaceItemOfTarget(Menu::create("Plain"), refused), std::nullopt);
    EXPECT_EQ(validateUserInterfaceItemOfTarget(nullptr, refused), std::nullopt);
}

TEST_F(MenuDelegateCallsTest, PerformingAnItemFlashesItsMenusTitle)
{
    Ref<Controller> controller = Controller::create();
    Ref<Menu> menu = Menu::create("Sets");
    Ref<MenuItem> item = MenuItem::create("Allowed", Selector("allowed:"));
    item->setTarget(controller);
    menu->addItem(item);
    menu->performActionForItemAtIndex(0);
    EXPECT_EQ(controller->performed, 1);
    EXPECT_EQ(menu->titleFlashCount(), 1u);
    menu->performActionForItemAtIndex(5);
    EXPECT_EQ(menu->titleFlashCount(), 1u) << "no item, no flash";
}
