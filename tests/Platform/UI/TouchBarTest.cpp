/*
 * Exercises touch bars through two small subclasses that count how often they are asked. One acts
 * as a delegate that makes items by identifier, the other as a responder that makes a whole bar.
 * The tests repeat the same query and compare the counts, which shows what is kept and what is
 * asked for again. Customisation and groups are checked through plain items and lists of
 * identifiers.
 */
#include "Platform/UI/TouchBar.h"
#include "Platform/UI/Responder.h"
#include "Platform/UI/View.h"

#include <gtest/gtest.h>

namespace {

using namespace plat;

class Maker : public Object, public TouchBarDelegate {
    PLAT_OBJECT(Maker, Object)
public:
    static Ref<Maker> create() { return makeObject<Maker>(); }
    Ref<TouchBarItem> touchBarMakeItemForIdentifier(TouchBar&, const std::string& identifier) override
    {
        ++made;
        // The null answer leaves no gap in the bar's items: in the first test four identifiers
        // give three entries.
        if (identifier == "none")
            return nullptr;
        Ref<CustomTouchBarItem> item = CustomTouchBarItem::create(identifier);
        item->setView(View::create(makeRect(0, 0, 72, 30)));
        return item;
    }
    int made {};

protected:
    Maker() = default;
};
PLAT_DEFINE_CLASS(Maker)

class BarResponder : public Responder {
    PLAT_OBJECT(BarResponder, Responder)
public:
    static Ref<BarResponder> create() { return makeObject<BarResponder>(); }
    Ref<TouchBar> makeTouchBar() override
    {
        // Counted before the answer goes out, so calls that answer null count too.
        ++asked;
        return answer;
    }
    Ref<TouchBar> answer;
    int asked {};

protected:
    BarResponder() = default;
};
PLAT_DEFINE_CLASS(BarResponder)

TEST(TouchBarTest, ItemsComeFromTemplatesThenTheDelegateOncePerIdentifier)
{
    Ref<TouchBar> bar = TouchBar::create();
    Ref<Maker> maker = Maker::create();
    bar->setDelegate(maker);
    Ref<TouchBarItem> fixed = TouchBarItem::create("fixed");
    bar->setTemplateItems({ fixed, fixed });
    EXPECT_EQ(bar->templateItems().size(), 1u);
    // "fixed" is met by the template, "play" reaches the delegate once for its two places, and
    // "none" is asked for in vain, which makes two calls.
    bar->setDefaultItemIdentifiers({ "fixed", "play", "none", "play" });
    const auto items = bar->items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], fixed);
    EXPECT_EQ(items[1], items[2]) << "one item per identifier";
    EXPECT_EQ(items[1]->view()->frame().size.width, 72);
    EXPECT_EQ(maker->made, 2);
    // "play" was kept from the first call, so just "none" reaches the delegate and the count goes
    // from 2 to 3.
    bar->items();
    EXPECT_EQ(maker->made, 3) << "an identifier nobody makes is asked for again";
    EXPECT_FALSE(bar->isVisible());
}

TEST(TouchBarTest, CustomisationNeedsAnIdentifier)
{
    Ref<TouchBar> bar = TouchBar::create();
    bar->setDefaultItemIdentifiers({ "a", "b" });
    // Without a customisation identifier this choice has no effect and the defaults still answer.
    bar->setCustomizedItemIdentifiers({ "b" });
    EXPECT_EQ(bar->itemIdentifiers(), (std::vector<std::string> { "a", "b" }));
    bar->setCustomizationIdentifier("editor");
    bar->setCustomizationAllowedItemIdentifiers({ "a", "b", "c" });
    bar->setCustomizedItemIdentifiers({ "c", "a" });
    EXPECT_EQ(bar->itemIdentifiers(), (std::vector<std::string> { "c", "a" }));
    bar->setDefaultItemIdentifiers({});
    EXPECT_EQ(bar->itemIdentifiers().size(), 2u) << "the user's choice stands";
}

TEST(TouchBarTest, GroupsHoldABarOfTheirItems)
{
    Ref<TouchBarItem> ok = TouchBarItem::create("ok");
    Ref<TouchBarItem> cancel = TouchBarItem::create("cancel");
    Ref<GroupTouchBarItem> group = GroupTouchBarItem::groupItemWithIdentifier("buttons", { cancel, ok });
    EXPECT_EQ(group->groupTouchBar()->defaultItemIdentifiers(), (std::vector<std::string> { "cancel", "ok" }));
    EXPECT_FALSE(group->isAlertStyle());
    Ref<GroupTouchBarItem> alert = GroupTouchBarItem::alertStyleGroupItemWithIdentifier("alert");
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isAlertStyle());
    GroupTouchBarItem::setOffersAlertStyleGroups(false);
    EXPECT_FALSE(GroupTouchBarItem::alertStyleGroupItemWithIdentifier("alert"));
    // The switch is static and outlives this test, so it is put back for those that run later.
    GroupTouchBarItem::setOffersAlertStyleGroups(true);
}

TEST(TouchBarTest, AResponderMakesItsBarOnceItAnswersOne)
{
    Ref<BarResponder> responder = BarResponder::create();
    EXPECT_FALSE(responder->touchBar());
    EXPECT_FALSE(responder->touchBar());
    // A null answer is not remembered, so both calls asked. The bar answered later is kept: two
    // more calls raise the count by one.
    EXPECT_EQ(responder->asked, 2);
    responder->answer = TouchBar::create();
    EXPECT_EQ(responder->touchBar(), responder->answer);
    EXPECT_EQ(responder->touchBar(), responder->answer);
    EXPECT_EQ(responder->asked, 3);
}

} // namespace
