/*
 * Checks what surrounds a window's content: the title bar and its buttons, toolbars, title bar
 * accessories, and the controllers that load views and windows from nibs. Drawing is judged by
 * reading pixels from the backing store, and behaviour by injected clicks and recording helper
 * classes. Nibs are builder functions registered under a name, which must be in place before a
 * controller first asks for its view or window. The expected frames rest on a title bar 22 high
 * and a toolbar strip 52 high.
 */
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/ReleaseQueue.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/Nib.h"
#include "Platform/UI/Toolbar.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/WindowController.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace plat;

// The colour at a point of a window's backing store (window base coordinates, y up).
std::array<std::uint8_t, 4> pixelOf(Window& window, double x, double y)
{
    // Draws first so that the backing store shows the current state, which means that each sample
    // costs a display pass.
    window.display();
    const Ref<Bitmap>& backing = window.backingStore();
    // Bitmap rows count from the top, so y is turned over: 111 in a window 122 high is row 11.
    // Points serve directly as pixel indices, which assumes a scale of 1, and y must be above 0 to
    // stay inside the bitmap.
    return backing->pixelAt(static_cast<std::size_t>(x), static_cast<std::size_t>(window.frame().size.height - y));
}

int brightness(const std::array<std::uint8_t, 4>& p)
{
    // Averages the three colour components and leaves out the first one. The sum is done in int,
    // so it cannot wrap at 255.
    return (p[1] + p[2] + p[3]) / 3;
}

class WindowChromeTest : public test::UITest {
protected:
    void TearDown() override
    {
        // Nib top-level objects are held until the end of the event.
        ReleaseQueue::drainUnscoped();
        // Builders are registered globally and one of them refers to a local variable of its test,
        // so none may remain for the next test.
        Nib::unregisterAllBuilders();
        test::UITest::TearDown();
    }
};

TEST_F(WindowChromeTest, TheTitleBarIsDrawnInTheLightAndTheDarkLook)
{
    for (bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Ref<Window> window = makeWindow(makeRect(100, 100, 300, 100),
            WindowStyleMask::Titled | WindowStyleMask::Closable | WindowStyleMask::Miniaturizable
                | WindowStyleMask::Resizable);
        if (dark)
            window->setAppearance(Appearance::named(Appearance::NameVibrantDark));
        window->setTitle("Timeline");
        // The window has to be key, or the close button would be drawn grey.
        window->makeKeyAndOrderFront(nullptr);
        // The frame is 122 high, the content's 100 plus the title bar, so this is the middle of
        // the bar.
        const double barY = 122 - Window::TitleBarHeight / 2;
        // Sixty right of the centre, away from the buttons at the left and the title in the
        // middle.
        const auto bar = pixelOf(*window, 150 + 60, barY);
        EXPECT_EQ(brightness(bar) > 128, !dark) << "the bar's own colour";
        // The key window's close button is red; the others are grey discs.
        const Ref<View> close = window->standardWindowButton(WindowButton::Close);
        ASSERT_TRUE(close);
        EXPECT_EQ(close->frame(), makeRect(8, 105, 12, 12));
        // Just inside the left edge of the disc at half its height: the button starts at x 8 and
        // is 12 wide.
        const auto red = pixelOf(*window, 9.5, 111);
        // Red shows as the first colour component standing well above the third. In a grey the two
        // are nearly equal, which is what the checks with 12 look for.
        EXPECT_GT(red[1], red[3] + 60);
        const auto zoom = pixelOf(*window, 48 + 1.5, 111);
        EXPECT_LT(std::abs(zoom[1] - zoom[3]), 12);
        // The title, centred, in text darker (light) or lighter (dark) than the bar.
        const Ref<WindowTitleField>& title = window->frameView()->_titleTextField();
        ASSERT_TRUE(title);
        EXPECT_EQ(title->stringValue(), "Timeline");
        EXPECT_NEAR(midX(title->frame()), 150, 1);
        // Starts at the value opposite to the text, so that the first sample replaces it or equals
        // it.
        int extreme = dark ? 0 : 255;
        // Glyph edges blend into the bar, so the scan looks for the most extreme pixel in the
        // title's area instead of sampling one spot.
        for (double x = minX(title->frame()); x < maxX(title->frame()); x += 1) {
            for (double y = barY - 5; y < barY + 5; y += 1) {
                const int b = brightness(pixelOf(*window, x, y));
                extreme = dark ? std::max(extreme, b) : std::min(extreme, b);
            }
        }
        EXPECT_TRUE(dark ? extreme > 180 : extreme < 90) << extreme;
        // Not key, the close button turns grey.
        window->orderOut(nullptr);
        // A second window takes over the key state. The first then comes back with orderFront,
        // which shows it without making it key again.
        Ref<Window> other = makeWindow();
        other->makeKeyAndOrderFront(nullptr);
        window->orderFront(nullptr);
        const auto inactive = pixelOf(*window, 9.5, 111);
        EXPECT_LT(std::abs(inactive[1] - inactive[3]), 12);
        // Both windows are taken off screen so that the pass for the other look starts without
        // them.
        other->orderOut(nullptr);
        window->orderOut(nullptr);
    }
}

TEST_F(WindowChromeTest, StandardButtonsCloseMiniaturiseAndZoom)
{
    Ref<Window> window = makeWindow(makeRect(100, 100, 300, 100),
        WindowStyleMask::Titled | WindowStyleMask::Closable | WindowStyleMask::Miniaturizable);
    window->makeKeyAndOrderFront(nullptr);
    // Clicks the centre of a button. The injected events take effect when handleEvents runs, so
    // the state can be checked right after the call.
    auto click = [&](WindowButton button) {
        const Rect r = window->standardWindowButton(button)->frame();
        inject().click(*window, { midX(r), midY(r) });
        handleEvents();
    };
    // The style lacks Resizable. The button object still exists and is merely hidden, so it can be
    // asked for without a null check.
    EXPECT_TRUE(window->standardWindowButton(WindowButton::Zoom)->isHidden()) << "the style has no zoom";
    click(WindowButton::Miniaturize);
    EXPECT_TRUE(window->isMiniaturized());
    // Brings the window back, as the close button is to be clicked on a visible window.
    window->deminiaturize(nullptr);
    click(WindowButton::Close);
    EXPECT_FALSE(window->isVisible());
}

// Serves as both the toolbar's delegate and the target of its items, and records the label of each
// item pressed.
class Items : public Object, public ToolbarDelegate {
    PLAT_OBJECT(Items, Object)
public:
    static Ref<Items> create() { return makeObject<Items>(); }
    Ref<ToolbarItem> toolbarItemForItemIdentifier(Toolbar&, const std::string& identifier, bool) override
    {
        // Null tells the toolbar that there is no such item, and the toolbar then inserts nothing.
        if (identifier == "Unknown")
            return nullptr;
        Ref<ToolbarItem> item = ToolbarItem::create(identifier);
        item->setLabel(identifier);
        item->setAction(Selector("toolbarPressed:"));
        // With an explicit target the action comes straight here, and validation can see that the
        // target answers it.
        item->setTarget(self());
        return item;
    }
    std::vector<std::string> toolbarDefaultItemIdentifiers(Toolbar&) override
    {
        return { "Import", std::string(ToolbarItemIdentifier::FlexibleSpace), "Inspector" };
    }
    // The flexible space is left out, so it can be shown but not selected.
    std::vector<std::string> toolbarSelectableItemIdentifiers(Toolbar&) override { return { "Import", "Inspector" }; }
    // Expects the sender to be a toolbar item, since the result of the cast is used unchecked.
    void toolbarPressed(const Ref<Object>& sender) { pressed.push_back(objectCast<ToolbarItem>(sender)->label()); }
    std::vector<std::string> pressed;

protected:
    Items()
    {
        // Actions belong to the class and not to the object, so they are registered once however
        // many delegates are created. Doing it in the constructor makes the selector known before
        // an item can send it.
        staticClass().initializeOnce(
            [] { staticClass().addAction(Selector("toolbarPressed:"), &Items::toolbarPressed); });
    }
};
PLAT_DEFINE_CLASS(Items)

class LabelOnlyRefusingToolbar : public Toolbar {
    PLAT_OBJECT(LabelOnlyRefusingToolbar, Toolbar)
public:
    static Ref<LabelOnlyRefusingToolbar> create() { return makeObject<LabelOnlyRefusingToolbar>("refusing"); }
    // Asked when a display mode is set; a refusal leaves the earlier mode in force.
    bool _allowsDisplayMode(ToolbarDisplayMode mode) const override { return mode != ToolbarDisplayMode::LabelOnly; }

protected:
    using Toolbar::Toolbar;
};
PLAT_DEFINE_CLASS(LabelOnlyRefusingToolbar)

TEST_F(WindowChromeTest, AToolbarShowsItsDelegatesItemsUnderTheTitleAndKeepsTheContentSize)
{
    Ref<Window> window = makeWindow(makeRect(100, 100, 400, 200));
    Ref<Items> items = Items::create();
    Ref<Toolbar> toolbar = Toolbar::create("main");
    toolbar->setDelegate(items);
    window->setToolbar(toolbar);
    EXPECT_EQ(toolbar->window(), window);
    EXPECT_EQ(window->contentView()->frame().size, (Size { 400, 200 }));
    // The content keeps its 200, so the height becomes 200 + 52 + 22 = 274. The top edge stays at
    // 322, which moves the origin down to 322 - 274 = 48.
    EXPECT_EQ(window->frame(), makeRect(100, 48, 400, 274)) << "grown downwards by the strip";
    ASSERT_EQ(toolbar->items().size(), 3u);
    const Ref<ToolbarView>& strip = toolbar->_toolbarView();
    EXPECT_EQ(strip->superview(), window->frameView());
    // The strip sits directly on the content, from 200 to 252, with the title bar above it.
    EXPECT_EQ(strip->frame(), makeRect(0, 200, 400, 52));
    // The flexible space pushes the last item to the right end.
    ASSERT_EQ(strip->itemRects().size(), 3u);
    // The strip is 400 wide and keeps 8 free at its end.
    EXPECT_NEAR(maxX(strip->itemRects()[2]), 392, 0.5);
    // A click performs the item's action and selects a selectable item.
    window->makeKeyAndOrderFront(nullptr);
    const Rect inspector = strip->itemRects()[2];
    // Item rectangles count y down from the top of the strip, while the click needs window
    // coordinates that count up. The strip's top is at 200 + 52, so the item's middle is
    // subtracted from that.
    inject().click(*window, { midX(inspector), 200 + 52 - midY(inspector) });
    handleEvents();
    EXPECT_EQ(items->pressed, (std::vector<std::string> { "Inspector" }));
    EXPECT_EQ(toolbar->selectedItemIdentifier(), "Inspector");
    // Not among the selectable identifiers, so the earlier selection stays.
    toolbar->setSelectedItemIdentifier("Export");
    EXPECT_EQ(toolbar->selectedItemIdentifier(), "Inspector") << "only selectable items can be selected";
    // Hidden, the strip gives its height back.
    window->toggleToolbarShown(nullptr);
    // The 274 less the strip's 52; the window shrinks and the content does not.
    EXPECT_EQ(window->frame().size.height, 222);
    EXPECT_EQ(window->contentView()->frame().size, (Size { 400, 200 }));
    window->setToolbar(nullptr);
    // Detaching also clears the toolbar's link back to the window.
    EXPECT_FALSE(toolbar->window());
    window->orderOut(nullptr);
}

TEST_F(WindowChromeTest, ToolbarModesItemsAndConfiguration)
{
    Ref<LabelOnlyRefusingToolbar> toolbar = LabelOnlyRefusingToolbar::create();
    Ref<Items> items = Items::create();
    toolbar->setDelegate(items);
    toolbar->setDisplayMode(ToolbarDisplayMode::IconOnly);
    // Refused by the subclass, so the icon mode set just before remains.
    toolbar->setDisplayMode(ToolbarDisplayMode::LabelOnly);
    EXPECT_EQ(toolbar->displayMode(), ToolbarDisplayMode::IconOnly);
    toolbar->insertItemWithItemIdentifier("Unknown", 0);
    // An index past the end appends the item. With the three defaults and nothing for "Unknown",
    // that makes four.
    toolbar->insertItemWithItemIdentifier(std::string(ToolbarItemIdentifier::Separator), 99);
    ASSERT_EQ(toolbar->items().size(), 4u);
    EXPECT_EQ(toolbar->items().back()->itemIdentifier(), ToolbarItemIdentifier::Separator);
    // Takes out the flexible space, leaving Import, Inspector and the separator. The next call
    // names an index that does not exist and has no effect.
    toolbar->removeItemAtIndex(1);
    toolbar->removeItemAtIndex(42);
    const Dictionary saved = toolbar->configurationDictionary();
    // The mode is saved as a number, and 2 is the icon mode set above.
    EXPECT_EQ(saved.at("displayMode").integerValue(), 2);
    EXPECT_EQ(saved.at("itemIdentifiers").arrayValue().size(), 3u);

    Ref<Toolbar> restored = Toolbar::create("main");
    restored->setDelegate(items);
    EXPECT_TRUE(restored->setConfigurationFromDictionary(saved));
    // Saving again yields an equal dictionary, so nothing is lost on the way through a toolbar.
    EXPECT_EQ(restored->configurationDictionary(), saved);
    // A configuration it cannot read changes nothing and is given back as it came.
    const Dictionary odd { { "displayMode", Value("wide") }, { "itemIdentifiers", Value(Array { Value(3) }) } };
    // Both entries have the wrong type: text where a number belongs and a number where an
    // identifier belongs.
    EXPECT_FALSE(restored->setConfigurationFromDictionary(odd));
    EXPECT_EQ(restored->displayMode(), ToolbarDisplayMode::IconOnly);
    // The unreadable dictionary is kept whole and returned in place of the toolbar's real state,
    // so saving again does not destroy it.
    EXPECT_EQ(restored->configurationDictionary(), odd);
    // The right type is not enough: a number that stands for no display mode is refused too.
    EXPECT_FALSE(restored->setConfigurationFromDictionary({ { "displayMode", Value(9) } }));
    EXPECT_TRUE(restored->setConfigurationFromDictionary(saved));
    // A readable configuration ends the keeping of the odd one, and saving describes the toolbar
    // again.
    EXPECT_EQ(restored->configurationDictionary(), saved);
    EXPECT_FALSE(restored->autosavesConfiguration());
}

TEST_F(WindowChromeTest, ToolbarItemsValidateAgainstTheirTargets)
{
    Ref<Toolbar> toolbar = Toolbar::create("main");
    Ref<Items> items = Items::create();
    toolbar->setDelegate(items);
    Ref<ToolbarItem> orphan = ToolbarItem::create("Orphan");
    orphan->setAction(Selector("nobodyAnswers:"));
    // The item has no target and nothing answers its selector, so validation disables it.
    orphan->validate();
    EXPECT_FALSE(orphan->isEnabled());
    toolbar->validateVisibleItems();
    // This item's target is the delegate, which has registered the selector, so it stays enabled.
    EXPECT_TRUE(toolbar->items().front()->isEnabled());
}

// A view controller whose nib makes a 120 × 22 view, and that records what it hears.
class Accessory : public TitlebarAccessoryViewController {
    PLAT_OBJECT(Accessory, TitlebarAccessoryViewController)
public:
    // The name and the null bundle match the pair under which the test registers its builder,
    // which is how the view is found.
    static Ref<Accessory> create() { return makeObject<Accessory>("Accessory", nullptr); }
    void viewDidLoad() override { heard.push_back("did load"); }
    void viewWillAppear() override { heard.push_back("will appear"); }
    void viewDidAppear() override { heard.push_back("did appear"); }
    void viewWillDisappear() override { heard.push_back("will disappear"); }
    void viewDidDisappear() override { heard.push_back("did disappear"); }
    std::vector<std::string> heard;

protected:
    using TitlebarAccessoryViewController::TitlebarAccessoryViewController;
};
PLAT_DEFINE_CLASS(Accessory)

TEST_F(WindowChromeTest, AccessoriesSitInTheTitleBarAndHearTheWindowAppear)
{
    Nib::registerBuilder(nullptr, "Accessory", [](NibLoading& nib) {
        Ref<View> view = nib.addTopLevelObject(View::create(makeRect(0, 0, 120, 22)));
        // Filling the owner's "view" outlet is what hands the new view to the controller that is
        // loading.
        nib.connect(nib.owner(), "view", view);
    });
    Ref<Window> window = makeWindow(makeRect(100, 100, 400, 200));
    window->setTitle("A long window title");
    Ref<Accessory> right = Accessory::create();
    right->setLayoutAttribute(LayoutAttribute::Right);
    window->addTitlebarAccessoryViewController(right);
    // Adding the same controller twice, or an object that is not an accessory controller, is
    // ignored, so the count stays at 1.
    window->addTitlebarAccessoryViewController(right);
    window->addTitlebarAccessoryViewController(View::create());
    EXPECT_EQ(window->titlebarAccessoryViewControllers().size(), 1u);
    // Flush with the right edge at 400 - 120 = 280, and inside the title bar, which starts at y
    // 200.
    EXPECT_EQ(right->view()->frame(), makeRect(280, 200, 120, 22));
    // Leaves at least 8 between the end of the title and the accessory.
    EXPECT_LE(maxX(window->frameView()->_titleTextField()->frame()), 272) << "the title moves aside";
    Ref<Accessory> strip = Accessory::create();
    window->addTitlebarAccessoryViewController(strip);
    // Without a layout attribute set, the accessory goes below the title bar and is stretched from
    // 120 to the full 400, keeping its height.
    EXPECT_EQ(strip->view()->frame(), makeRect(0, 178, 400, 22));
    // Unlike a toolbar, this accessory takes its 22 from the content instead of making the window
    // grow.
    EXPECT_EQ(window->contentView()->frame().size.height, 178);
    window->makeKeyAndOrderFront(nullptr);
    window->orderOut(nullptr);
    // Loading comes once and before the first appearance, and each will notice comes before its
    // did notice.
    EXPECT_EQ(right->heard,
        (std::vector<std::string> { "did load", "will appear", "did appear", "will disappear", "did disappear" }));
    strip->setHidden(true);
    // A hidden accessory gives its height back to the content while staying in the list.
    EXPECT_EQ(window->contentView()->frame().size.height, 200);
    // Index 0 is the right-hand accessory, which was added first; its view leaves the title bar
    // along with it.
    window->removeTitlebarAccessoryViewControllerAtIndex(0);
    EXPECT_FALSE(right->view()->superview());
}

TEST_F(WindowChromeTest, AViewControllerWithoutItsNibHasAnEmptyView)
{
    Ref<ViewController> controller = ViewController::create("Missing");
    // Must be set before the view is asked for, because that request starts the failing load and
    // logs the message.
    m_log.expect("-[ViewController loadView] could not load the nib \"Missing\": There is no nib named \"Missing\".");
    Ref<View> view = controller->view();
    ASSERT_TRUE(view);
    EXPECT_EQ(controller->view(), view);
}

// A document with a fixed name and edited state, which records how often a nib load is reported
// and whether it was closed.
class Document : public Object, public WindowControllerDocument {
    PLAT_OBJECT(Document, Object)
public:
    static Ref<Document> create() { return makeObject<Document>(); }
    std::string displayName() const override { return "Reel 1"; }
    bool isDocumentEdited() const override { return true; }
    void windowControllerDidLoadNib(WindowController&) override { ++loads; }
    void close() override { closed = true; }
    int loads {};
    bool closed {};

protected:
    Document() = default;
};
PLAT_DEFINE_CLASS(Document)

class RefusingController : public WindowController {
    PLAT_OBJECT(RefusingController, WindowController)
public:
    static Ref<RefusingController> make() { return makeObject<RefusingController>(std::string(), nullptr); }

protected:
    using WindowController::WindowController;
    // Turning the window down leaves a controller that exists but has no window.
    bool initWithWindow(const Ref<Window>&) override { return false; }
};
PLAT_DEFINE_CLASS(RefusingController)

TEST_F(WindowChromeTest, AWindowControllerLoadsItsWindowLazilyAndTitlesItAfterItsDocument)
{
    int builds = 0;
    Nib::registerBuilder(nullptr, "Editor", [&](NibLoading& nib) {
        // Counts the runs of the builder, which shows when the nib is really loaded.
        ++builds;
        Ref<Window> window = nib.addTopLevelObject(Window::create(makeRect(10, 10, 300, 200), WindowStyleMask::Titled));
        nib.connect(nib.owner(), "window", window);
    });
    Ref<WindowController> controller = WindowController::createWithWindowNibName("Editor");
    Ref<Document> document = Document::create();
    // Document, closing rule and autosave name are all set while there is no window yet. The
    // controller has to remember them and apply them once the window is loaded.
    controller->setDocument(document);
    controller->setShouldCloseDocument(true);
    controller->setWindowFrameAutosaveName("Editor");
    EXPECT_FALSE(controller->isWindowLoaded());
    EXPECT_EQ(builds, 0);
    // The first request for the window loads the nib.
    Ref<Window> window = controller->window();
    ASSERT_TRUE(window);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(controller->window(), window);
    // The document hears of the load once, although the window has been asked for twice.
    EXPECT_EQ(document->loads, 1);
    EXPECT_EQ(window->title(), "Reel 1");
    EXPECT_TRUE(window->isDocumentEdited());
    EXPECT_EQ(window->windowController(), controller);
    // Events that the window does not handle can pass on to the controller.
    EXPECT_EQ(window->nextResponder(), controller);
    EXPECT_EQ(window->frameAutosaveName(), "Editor");
    EXPECT_FALSE(controller->shouldCascadeWindows());
    controller->showWindow(nullptr);
    EXPECT_TRUE(window->isKeyWindow());
    controller->close();
    // Closing the controller reaches the document because setShouldCloseDocument was turned on
    // above.
    EXPECT_TRUE(document->closed);

    EXPECT_FALSE(RefusingController::make()->isWindowLoaded());
    Ref<Window> given = makeWindow();
    // A controller given a finished window returns that one and needs no nib.
    EXPECT_EQ(WindowController::create(given)->window(), given);
}

} // namespace
