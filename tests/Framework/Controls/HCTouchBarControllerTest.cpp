/*
 * Checks how the Touch Bar controller makes, keeps, empties and refills its bar, mainly through a
 * subclass whose hooks answer from tables. Asking for the bar calls the making hook, and asking
 * for an item calls the image, name, title and selector hooks with its identifier. Notifications
 * go through the default center, and the tests then look at the bar or at counters. In the numeric
 * entry test the order counts, since one notice gives back what an earlier one saved.
 */
#include "ControlsTestSupport.h"
#include "Framework/Controls/HCDFRController.h"
#include "Framework/Controls/HCPanel.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Accessibility.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/TouchBar.h"
#include "Platform/UI/ViewController.h"

#include <gtest/gtest.h>

#include <map>

using namespace plat;

namespace {

// A controller whose hooks answer from tables; an identifier missing from a table gets the base
// answer.
class ScriptedController : public HCDFRController {
    PLAT_OBJECT(ScriptedController, HCDFRController)
public:
    static Ref<ScriptedController> create()
    {
        Ref<ScriptedController> controller = makeObject<ScriptedController>();
        controller->init();
        return controller;
    }
    // The count goes up before the refusal, so a call that yields no bar is counted too. One call
    // for two requests means the bar was kept, two calls mean it was asked for again.
    Ref<TouchBar> makeTouchBar() override
    {
        ++madeBars;
        if (!makesBar)
            return nullptr;
        Ref<TouchBar> bar = TouchBar::create();
        bar->setDelegate(self());
        bar->setDefaultItemIdentifiers({ "Play", "Mark" });
        return bar;
    }
    Ref<Image> imageForIdentifier(const std::string& identifier) override
    {
        // The contains check comes first because operator[] on a map would insert an empty entry
        // for an unknown identifier.
        return images.contains(identifier) ? images[identifier] : nullptr;
    }
    std::string displayNameForIdentifier(const std::string& identifier) override
    {
        // An empty name differs from no entry: "Mark" stored as "" gives an untitled button, while
        // "Trim" has no entry, so the base answers, and the test expects the identifier itself.
        auto it = names.find(identifier);
        return it == names.end() ? HCDFRController::displayNameForIdentifier(identifier) : it->second;
    }
    std::string accessibilityTitleForIdentifier(const std::string& identifier) override
    {
        if (identifier == "Play")
            return "Play the clip";
        return identifier == "Mark" ? "Add a marker" : std::string();
    }
    Selector selectorForIdentifier(const std::string& identifier) override
    {
        return identifier == "Play" ? Selector("play:") : Selector();
    }
    void playerDidEnterFullScreen(const Notification&) override { ++fullScreens; }

    bool makesBar { true };
    int madeBars {};
    int fullScreens {};
    std::map<std::string, Ref<Image>> images;
    std::map<std::string, std::string> names;

protected:
    ScriptedController() = default;
};
PLAT_DEFINE_CLASS(ScriptedController)

Ref<Image> dot()
{
    return Image::createByDrawing({ 8, 8 }, [](GraphicsContext&) {});
}

// The constraint of the button on the attribute, if any.
Ref<LayoutConstraint> constraintOn(const Ref<View>& view, LayoutAttribute attribute)
{
    // A view's list can also hold constraints on its subviews and inactive ones, so all three
    // conditions are needed. The first match wins.
    for (const Ref<LayoutConstraint>& c : view->constraints()) {
        if (c->firstItem() == view && c->firstAttribute() == attribute && c->isActive())
            return c;
    }
    return nullptr;
}

void post(std::string_view name)
{
    NotificationCenter::defaultCenter()->post(name, nullptr);
}

using HCTouchBarControllerTest = controlstest::ControlsTest;

// Covers the four combinations of image and name: "Play" has only a name, "Mark" only an image,
// "Trim" both and "Nothing" neither.
TEST_F(HCTouchBarControllerTest, ItemsAreButtonsMadeFromTheHooks)
{
    Ref<ScriptedController> controller = ScriptedController::create();
    controller->images["Mark"] = dot();
    controller->names["Mark"] = "";
    controller->images["Trim"] = dot();
    controller->names["Nothing"] = "";
    Ref<TouchBar> bar = controller->touchBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(controller->touchBar(), bar) << "made once";
    EXPECT_EQ(controller->madeBars, 1);

    struct Row {
        const char* identifier;
        const char* title;
        bool image;
        const char* action;
    };
    static constexpr Row rows[] = {
        { "Play", "Play", false, "play:" },
        { "Mark", "", true, "" },
        { "Trim", "Trim", true, "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.identifier);
        Ref<TouchBarItem> item = controller->touchBarMakeItemForIdentifier(*bar, row.identifier);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->identifier(), row.identifier);
        Ref<Button> button = objectCast<Button>(item->view());
        ASSERT_TRUE(button);
        EXPECT_EQ(button->title(), row.title);
        EXPECT_EQ(static_cast<bool>(button->image()), row.image);
        EXPECT_EQ(button->action(), Selector(row.action));
        EXPECT_FALSE(button->target()) << "the responder chain decides";
        Ref<LayoutConstraint> width = constraintOn(button, LayoutAttribute::Width);
        Ref<LayoutConstraint> height = constraintOn(button, LayoutAttribute::Height);
        ASSERT_TRUE(width && height);
        // The width is a minimum, so a long title can widen the button past 72, while the height
        // is fixed at 30.
        EXPECT_EQ(width->relation(), LayoutRelation::GreaterThanOrEqual);
        EXPECT_EQ(width->constant(), 72);
        EXPECT_EQ(height->relation(), LayoutRelation::Equal);
        EXPECT_EQ(height->constant(), 30);
    }
    // The spoken title comes from a hook of its own, so "Mark" has one although its visible title
    // is empty.
    Ref<View> play = bar->itemForIdentifier("Play")->view();
    EXPECT_EQ(AccessibilityElement::attributeValue(play, AccessibilityAttribute::Title).stringValue(), "Play the clip");
    Ref<View> mark = bar->itemForIdentifier("Mark")->view();
    EXPECT_EQ(AccessibilityElement::attributeValue(mark, AccessibilityAttribute::Title).stringValue(), "Add a marker")
        << "an image button takes its spoken title too";

    Ref<TouchBarItem> nothing = controller->touchBarMakeItemForIdentifier(*bar, "Nothing");
    ASSERT_TRUE(nothing) << "neither image nor name: an item without a view";
    EXPECT_FALSE(nothing->view());
}

// A null result is not kept: both requests call the hook, so the count is 2 where a made bar would
// leave it at 1.
TEST_F(HCTouchBarControllerTest, ABarThatIsNotMadeIsAskedForAgain)
{
    Ref<ScriptedController> controller = ScriptedController::create();
    controller->makesBar = false;
    EXPECT_FALSE(controller->touchBar());
    EXPECT_FALSE(controller->touchBar());
    EXPECT_EQ(controller->madeBars, 2);
    EXPECT_FALSE(HCDFRController::create()->touchBar()) << "the base makes none";
}

TEST_F(HCTouchBarControllerTest, NumericEntryEmptiesTheBarAndGivesItsItemsBack)
{
    Ref<ScriptedController> controller = ScriptedController::create();
    // Before any bar exists nothing is saved, and the end changes nothing.
    post(RXTimecodeDisplayWillBeginNotification);
    EXPECT_FALSE(controller->savedIdentifiers());
    post(RXTimecodeDisplayDidEndNotification);
    // The bar is first made here, and the notices posted before it must not have touched its
    // default items.
    Ref<TouchBar> bar = controller->touchBar();
    const std::vector<std::string> items { "Play", "Mark" };
    EXPECT_EQ(bar->itemIdentifiers(), items);

    post(RXTimecodeDisplayWillBeginNotification);
    EXPECT_TRUE(bar->itemIdentifiers().empty());
    // A second will-begin before the end keeps the first saved list.
    post(RXTimecodeDisplayWillBeginNotification);
    // Saving again at the second notice would store the list that is already empty, and the end
    // below would give back nothing instead of "Play" and "Mark".
    EXPECT_TRUE(bar->itemIdentifiers().empty());
    post(RXTimecodeDisplayDidEndNotification);
    EXPECT_EQ(bar->itemIdentifiers(), items);
    EXPECT_FALSE(controller->savedIdentifiers());
    post(RXTimecodeDisplayDidEndNotification);
    EXPECT_EQ(bar->itemIdentifiers(), items) << "an end without a beginning changes nothing";

    // Observation ends with the controller's own call, and with the controller.
    controller->endObservingTimecodeDisplay();
    post(RXTimecodeDisplayWillBeginNotification);
    EXPECT_EQ(bar->itemIdentifiers(), items);
    // The local variable must hold the last strong reference. The bar is still held here with the
    // controller as its delegate, so this also shows that a bar does not keep its delegate alive.
    Weak<ScriptedController> gone = controller;
    controller = nullptr;
    EXPECT_TRUE(gone.expired());
    post(RXTimecodeDisplayWillBeginNotification);
}

// The controller hears timecode notices from its creation, but this one needs an explicit begin:
// the count is 0 before it, 1 after the post in between, and still 1 after the end.
TEST_F(HCTouchBarControllerTest, FullScreenIsObservedOnlyWhenAsked)
{
    Ref<ScriptedController> controller = ScriptedController::create();
    post(RXPlayerDidEnterFullScreenNotification);
    EXPECT_EQ(controller->fullScreens, 0);
    controller->beginObservingEnterFullScreen();
    post(RXPlayerDidEnterFullScreenNotification);
    EXPECT_EQ(controller->fullScreens, 1);
    controller->endObservingEnterFullScreen();
    post(RXPlayerDidEnterFullScreenNotification);
    EXPECT_EQ(controller->fullScreens, 1);
}

TEST_F(HCTouchBarControllerTest, TheEmptyControllersBarExistsAtOnceWithoutItems)
{
    Ref<HCEmptyDFRController> controller = HCEmptyDFRController::create();
    Ref<TouchBar> bar = controller->touchBar();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->itemIdentifiers().empty());
    EXPECT_EQ(bar->delegate(), controller);
    // Calling the making hook directly returns the bar already in place, not a second one.
    EXPECT_EQ(controller->makeTouchBar(), bar);
    // Made by name, as a panel does.
    Ref<HCDFRController> named = ClassRegistry::createNamed<HCDFRController>("HCEmptyDFRController");
    // The cast shows that the registry made the named class and not just the base class it was
    // asked for.
    ASSERT_TRUE(objectCast<HCEmptyDFRController>(named));
    EXPECT_TRUE(named->touchBar());
}

TEST_F(HCTouchBarControllerTest, ConveniencesMakeButtonsCustomItemsAndGroups)
{
    Ref<Button> both = hcDFR_buttonWithTitle("Export", dot(), nullptr, Selector("export:"));
    EXPECT_EQ(both->title(), "Export");
    EXPECT_TRUE(both->image());
    EXPECT_EQ(both->action(), Selector("export:"));

    Ref<View> view = View::create(makeRect(0, 0, 40, 30));
    Ref<CustomTouchBarItem> custom = hcDFR_customTouchBarItemWithIdentifier("Scrub", view);
    EXPECT_EQ(custom->identifier(), "Scrub");
    EXPECT_EQ(custom->view(), view);
    Ref<ViewController> controller = ViewController::create();
    controller->setView(view);
    // The helper takes a view or a view controller, and an item built from a controller hands that
    // same controller back.
    EXPECT_EQ(hcDFR_customTouchBarItemWithIdentifier("Scrub", controller)->viewController(), controller);

    const std::vector<Ref<TouchBarItem>> items { CustomTouchBarItem::create("OK"),
        CustomTouchBarItem::create("Cancel") };
    for (bool offered : { true, false }) {
        SCOPED_TRACE(offered ? "with alert-style groups" : "without");
        // The setting is static and would carry over into other tests, so it is put back right
        // after the one call that needs it, before an assertion can end the test.
        GroupTouchBarItem::setOffersAlertStyleGroups(offered);
        Ref<GroupTouchBarItem> group = hcDFR_alertStyleGroupItemWithIdentifier("Buttons", items);
        GroupTouchBarItem::setOffersAlertStyleGroups(true);
        ASSERT_TRUE(group);
        EXPECT_EQ(group->identifier(), "Buttons");
        // Without alert-style groups the helper still makes a group with the same identifier and
        // items, and only the style differs.
        EXPECT_EQ(group->isAlertStyle(), offered);
        EXPECT_EQ(group->groupTouchBar()->items(), items);
    }
    HCDFRUtils_showCurrentBars();
    HCDFRUtils_showCurrentProviders();
}

} // namespace
