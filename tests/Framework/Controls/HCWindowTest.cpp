/*
 * Builds windows, panels and toolbars, changes their style, focus or archived form, and checks the
 * state that results. HUD style runs through much of it: a setter or a style bit turns it on, a
 * number picks its background, and an archive carries it as bits from which its views are made
 * again. The fixture gathers first-responder notices in a list, and small control classes are
 * registered under the names the window looks for. Round trips use keyed and sequential archives,
 * and the last test reads archives that must be refused.
 */
#include "Framework/Controls/HCWindow.h"
#include "ControlsTestSupport.h"
#include "Framework/Controls/HCButton.h"
#include "Framework/Controls/HCHUDTitlebarAccessoryViewController.h"
#include "Framework/Controls/HCPanel.h"
#include "Framework/Controls/HCTextField.h"
#include "Framework/Controls/HCToolbar.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/ReleaseQueue.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/ButtonCell.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Nib.h"
#include "Platform/UI/Toolbar.h"
#include "Platform/UI/VisualEffectView.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Holds no framework bits, so a test can add those and then compare the platform's mask with
// exactly this value.
constexpr std::uint64_t Standard = WindowStyleMask::Titled | WindowStyleMask::Closable | WindowStyleMask::Resizable;

// Controls of the kinds the space bar must not click, known to the window only by class name.
class NamedControl : public Control {
    PLAT_OBJECT(NamedControl, Control)
public:
    // A control has to accept first responder status, or the focus changes and key presses under
    // test would not reach it.
    bool acceptsFirstResponder() const override { return true; }

protected:
    using Control::Control;
};
PLAT_DEFINE_CLASS(NamedControl)

#define NAMED_CONTROL(Type, Name)                                                                                      \
    class Type : public NamedControl {                                                                                 \
        PLAT_OBJECT(Type, NamedControl)                                                                                \
    public:                                                                                                            \
        static Ref<Type> create() { return makeControl<Type>(makeRect(10, 10, 80, 20)); }                              \
                                                                                                                       \
    protected:                                                                                                         \
        using NamedControl::NamedControl;                                                                              \
    };                                                                                                                 \
    PLAT_DEFINE_CLASS_NAMED(Type, Name)

NAMED_CONTROL(FakeSlider, "Slider")
NAMED_CONTROL(FakeTabView, "TabView")
NAMED_CONTROL(FakeScrubber, "HCSegmentedScrubber")
NAMED_CONTROL(FakeTable, "TableView")
NAMED_CONTROL(PlainControl, "PlainControl")

// Records the actions sent to it.
class ClickCounter : public Object {
    PLAT_OBJECT(ClickCounter, Object)
public:
    static Ref<ClickCounter> create()
    {
        // The action belongs to the class, not to one counter, so it is added once however many
        // are made; the space bar test makes one for each row.
        staticClass().initializeOnce([] {
            staticClass().addAction(Selector("clicked:"), [](Object& self, const Ref<Object>&) {
                // The action receives a plain Object. The cast holds because the action is
                // registered on this class.
                ++static_cast<ClickCounter&>(self).clicks;
                return Ref<Object>();
            });
        });
        return makeObject<ClickCounter>();
    }
    int clicks {};

protected:
    ClickCounter() = default;
};
PLAT_DEFINE_CLASS(ClickCounter)

enum class Form { Keyed, Sequential };

// The two formats have separate readers, so one form value picks both the writer and the reader.
// The result is null when writing yields no data; callers cast it and assert, so a failed read or
// a wrong class shows up there too.
Ref<Object> roundTrip(const Ref<Object>& object, Form form, Error* error = nullptr)
{
    const std::optional<Data> data = form == Form::Keyed ? KeyedArchiver::archivedData(Value(object), error)
                                                         : Archiver::archivedData(Value(object), error);
    if (!data)
        return nullptr;
    return (form == Form::Keyed ? KeyedUnarchiver::unarchivedObject(*data, error)
                                : Unarchiver::unarchivedObject(*data, error))
        .object();
}

class HCWindowTest : public controlstest::ControlsTest {
protected:
    Ref<HCWindow> makeHCWindow(std::uint64_t style = Standard)
    {
        return HCWindow::create(makeRect(100, 100, 400, 240), style);
    }
    // Declared before the tokens because members are destroyed in reverse order: the tokens go
    // first, then the list their callbacks write to. The observers name no sender, so a change in
    // any window of the test is recorded.
    std::vector<std::string> notices;
    ObserverToken will = NotificationCenter::defaultCenter()->addObserver(HCWindowWillChangeFirstResponderNotification,
        nullptr, [this](const Notification&) { notices.push_back("will"); });
    ObserverToken did = NotificationCenter::defaultCenter()->addObserver(HCWindowDidChangeFirstResponderNotification,
        nullptr, [this](const Notification&) { notices.push_back("did"); });
};

TEST_F(HCWindowTest, ANewWindowHasTheFrameworksLookAndDefaults)
{
    Ref<HCWindow> window = makeHCWindow();
    EXPECT_EQ(window->HUDStyle(), 0);
    EXPECT_EQ(window->backgroundOpacity(), 0.85);
    EXPECT_FALSE(window->useHUDStyle());
    EXPECT_FALSE(window->isMovableByWindowBackground());
    EXPECT_EQ(window->appearance(), Halcyon::mainAppearance());
    for (WindowButton b : { WindowButton::Close, WindowButton::Miniaturize, WindowButton::Zoom })
        EXPECT_EQ(window->standardWindowButton(b)->appearance(), Halcyon::mainAppearance());
    EXPECT_FALSE(window->HUDMenu());
    window->setHUDMenu(Menu::create("Ignored"));
    EXPECT_FALSE(window->HUDMenu()) << "no accessory, no menu";
    // The request is accepted without effect: edge snapping stays off for this window.
    window->setSnapsToEdges(true);
    EXPECT_FALSE(window->snapsToEdges());
    // Desktop tinting is given up once the window has a number.
    EXPECT_FALSE(window->hasColorSensitiveUI());
    // Putting the window on screen gives it its number, which is why the same question gets
    // opposite answers before and after.
    window->orderFront(nullptr);
    EXPECT_TRUE(window->hasColorSensitiveUI());
    window->orderOut(nullptr);
}

// Turning the HUD off is not the exact reverse of turning it on: the blurred view goes, but the
// floating level and the reduced style mask remain. Code that toggles the style can't count on
// getting the first state back.
TEST_F(HCWindowTest, TurningTheHUDOnAndOff)
{
    Ref<HCWindow> window = makeHCWindow();
    window->setTitle("Scopes");
    window->setUseHUDStyle(true);
    EXPECT_EQ(window->level(), WindowLevel::Floating);
    EXPECT_EQ(window->minSize(), (Size { 200, 113 }));
    // The setter takes the resizable bit of Standard away.
    EXPECT_EQ(window->styleMask(), WindowStyleMask::Titled | WindowStyleMask::Closable);
    EXPECT_TRUE(window->isMovableByWindowBackground());
    EXPECT_TRUE(window->hidesOnDeactivate());
    EXPECT_TRUE(window->isOpaque()) << "style 0: the blurred background is opaque";
    EXPECT_EQ(window->titleVisibility(), TitleVisibility::Hidden);
    EXPECT_EQ(window->appearance()->name(), Appearance::NameVibrantDark);
    EXPECT_EQ(window->contentView()->appearance(), Halcyon::HUDAppearance());
    const Ref<HCHUDTitlebarAccessoryViewController>& accessory = window->titlebarAccessory();
    ASSERT_TRUE(accessory);
    EXPECT_EQ(window->titlebarAccessoryViewControllers().size(), 1u);
    EXPECT_EQ(accessory->layoutAttribute(), LayoutAttribute::Right);
    // The window's own title is hidden, so the accessory's text field shows it instead. The field
    // is filled when the HUD is turned on and has to follow later calls to setTitle.
    EXPECT_EQ(accessory->titleTextField()->stringValue(), "Scopes");
    ASSERT_TRUE(window->backgroundEffectView());
    EXPECT_EQ(window->backgroundEffectView()->material(), VisualEffectMaterial::UltraDark);
    // The first subview is drawn first, which puts the blur under the rest of the content.
    EXPECT_EQ(window->contentView()->subviews().front(), window->backgroundEffectView());
    window->setTitle("Waveform");
    EXPECT_EQ(accessory->titleTextField()->stringValue(), "Waveform");
    ASSERT_TRUE(accessory->titleTextField()->fontSmoothingBackgroundColor());
    EXPECT_TRUE(accessory->titleTextField()->fontSmoothingBackgroundColor()->isEqual(
        *Color::systemColorNamed("windowBackgroundColor")));

    window->setUseHUDStyle(false);
    EXPECT_TRUE(window->isOpaque());
    EXPECT_FALSE(window->backgroundEffectView());
    EXPECT_EQ(window->level(), WindowLevel::Floating) << "level and mask stay";
    EXPECT_EQ(window->styleMask(), WindowStyleMask::Titled | WindowStyleMask::Closable);

    // On again: the accessory is reused, and the window's own title is hidden again.
    window->setUseHUDStyle(true);
    EXPECT_EQ(window->titlebarAccessory(), accessory);
    EXPECT_EQ(window->titlebarAccessoryViewControllers().size(), 1u);
    EXPECT_EQ(window->titleVisibility(), TitleVisibility::Hidden) << "one title, not two";
}

// Style 0 uses the blurred view, 1 a black background with the chosen opacity, and 2 a background
// with full alpha. Leaving style 0 must also remove the blurred view.
TEST_F(HCWindowTest, HUDStylesChooseTheBackground)
{
    Ref<HCWindow> window = makeHCWindow();
    window->setUseHUDStyle(true);
    // The value is kept while style 0 makes no use of it, and the switch to style 1 then gives an
    // alpha of 0.5.
    window->setBackgroundOpacity(0.5);
    window->setHUDStyle(1);
    EXPECT_FALSE(window->isOpaque());
    EXPECT_FALSE(window->backgroundEffectView());
    EXPECT_DOUBLE_EQ(window->backgroundColor()->alphaComponent(), 0.5);
    EXPECT_DOUBLE_EQ(window->backgroundColor()->whiteComponent(), 0.0);
    window->setBackgroundOpacity(0.3);
    EXPECT_DOUBLE_EQ(window->backgroundColor()->alphaComponent(), 0.3) << "at once";
    // Style 2 disregards the stored 0.3 and uses 1.0.
    window->setHUDStyle(2);
    EXPECT_DOUBLE_EQ(window->backgroundColor()->alphaComponent(), 1.0);
    window->setHUDStyle(7);
    EXPECT_DOUBLE_EQ(window->backgroundColor()->alphaComponent(), 1.0) << "an unknown style changes nothing";
    window->setHUDStyle(0);
    ASSERT_TRUE(window->backgroundEffectView());
    // Style 0 ignores the opacity, so 0.9 does not make the window see-through.
    window->setBackgroundOpacity(0.9);
    EXPECT_TRUE(window->isOpaque());
    // A new content view takes the blurred background under its subviews.
    Ref<View> content = View::create();
    Ref<View> child = View::create(makeRect(0, 0, 10, 10));
    content->addSubview(child);
    window->setContentView(content);
    // The two are the child and the blurred view. The blur has to be first to lie beneath the
    // child, and has to fill the new view's bounds.
    ASSERT_EQ(content->subviews().size(), 2u);
    EXPECT_EQ(content->subviews().front(), window->backgroundEffectView());
    EXPECT_EQ(window->backgroundEffectView()->frame(), content->bounds());
    EXPECT_EQ(content->appearance(), Halcyon::HUDAppearance());
}

// Callers pass platform and framework bits in one number. The window splits them: styleMask
// answers without the framework's bits, and frameworkStyleMask still reports them.
TEST_F(HCWindowTest, TheFrameworksStyleBitsStayOutOfThePlatformsMask)
{
    Ref<HCWindow> window = makeHCWindow(Standard | HCHUDWindowMask | HCInspectorMask | HCLargeMetricsMask);
    EXPECT_EQ(window->styleMask() & HCFrameworkStyleMask, 0u);
    // The three bits passed in make up the whole framework mask, so this comparison shows that
    // none was lost.
    EXPECT_EQ(window->frameworkStyleMask() & HCFrameworkStyleMask, HCFrameworkStyleMask);
    EXPECT_TRUE(window->useHUDStyle()) << "the HUD bit turns the HUD on";
    ASSERT_TRUE(window->titlebarAccessory());
    EXPECT_TRUE(window->displayInspectorButton()) << "the inspector bit shows its button";
    EXPECT_FALSE(window->titlebarAccessory()->inspectorButton()->isHidden());
    EXPECT_EQ(window->titlebarAccessory()->inspectorButton()->frame().size, (Size { 24, 22 })) << "large metrics";
    // A new mask replaces the old one instead of adding to it. The inspector and large metrics
    // bits are missing here, so the inspector button is no longer displayed and its size goes from
    // 24 by 22 to 20 by 18.
    window->setStyleMask(Standard | HCHUDWindowMask);
    // The resizable bit is present although the HUD bit was passed: a mask given explicitly is
    // kept, unlike the one left after setUseHUDStyle.
    EXPECT_EQ(window->styleMask(), Standard);
    EXPECT_FALSE(window->displayInspectorButton());
    EXPECT_EQ(window->titlebarAccessory()->inspectorButton()->frame().size, (Size { 20, 18 }));
    // The HUD bit works in both directions, so a mask without it turns the style off.
    window->setStyleMask(Standard);
    EXPECT_FALSE(window->useHUDStyle());

    // Panels must split the mask in the same way as windows.
    Ref<HCPanel> panel = HCPanel::create(makeRect(0, 0, 100, 100), Standard | HCHUDWindowMask | HCLargeMetricsMask);
    EXPECT_EQ(panel->styleMask(), Standard);
    EXPECT_TRUE(panel->useHUDStyle());
}

// The list grows by a pair for each real change: 2 entries after a, still 2 when a is set again,
// and 4 after b.
TEST_F(HCWindowTest, FirstResponderChangesAreAnnouncedOnceWillThenDid)
{
    Ref<HCWindow> window = makeHCWindow();
    Ref<PlainControl> a = PlainControl::create();
    Ref<PlainControl> b = PlainControl::create();
    window->contentView()->addSubview(a);
    window->contentView()->addSubview(b);
    ASSERT_TRUE(window->makeFirstResponder(a));
    EXPECT_EQ(notices, (std::vector<std::string> { "will", "did" }));
    window->makeFirstResponder(a);
    EXPECT_EQ(notices.size(), 2u) << "the same responder again says nothing";
    window->makeFirstResponder(b);
    EXPECT_EQ(notices.size(), 4u);
    notices.clear();
    // The control still has the focus when it leaves the view tree, so the window has to reset its
    // first responder without a call to makeFirstResponder here. The list was cleared so that this
    // notice stands alone.
    b->removeFromSuperview();
    EXPECT_EQ(notices, (std::vector<std::string> { "did" })) << "a reset posts only the did";
}

// The answer depends on the class name and, for tables, on the cell. The same table class
// therefore appears twice with opposite results: no click without a cell, a click once it has a
// button cell.
TEST_F(HCWindowTest, TheSpaceBarClicksButtonsButNotSlidersTabsScrubbersOrCellLessTables)
{
    struct Row {
        const char* name;
        // A maker and not a finished control, so each control is created within its own pass and
        // under that row's trace.
        std::function<Ref<Control>()> make;
        bool clicks;
    };
    const Row rows[] = {
        { "a button", [] { return Ref<Control>(HCButton::create(makeRect(10, 10, 80, 20))); }, true },
        { "a slider", [] { return Ref<Control>(FakeSlider::create()); }, false },
        { "a tab view", [] { return Ref<Control>(FakeTabView::create()); }, false },
        { "a segmented scrubber", [] { return Ref<Control>(FakeScrubber::create()); }, false },
        { "a table without a cell of its own", [] { return Ref<Control>(FakeTable::create()); }, false },
        { "a table given a button cell",
            [] {
                Ref<FakeTable> table = FakeTable::create();
                table->setCell(ButtonCell::create());
                return Ref<Control>(table);
            },
            true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<HCWindow> window = makeHCWindow();
        Ref<Control> control = row.make();
        Ref<ClickCounter> counter = ClickCounter::create();
        if (control->cell()) {
            control->setTarget(counter);
            control->setAction(Selector("clicked:"));
        }
        window->contentView()->addSubview(control);
        // Key presses go to the first responder of the key window, so both must be settled before
        // the press is injected. The events are then handled before the count is read, or the
        // click might not have happened yet.
        window->makeKeyAndOrderFront(nullptr);
        window->makeFirstResponder(control);
        inject().pressKey(*window, " ");
        handleEvents();
        EXPECT_EQ(counter->clicks, row.clicks ? 1 : 0);
        // Each row brings its own window, so this one leaves the screen before the next is made
        // key.
        window->orderOut(nullptr);
    }
}

TEST_F(HCWindowTest, FocusUpdatesKeyAppearanceAndSmoothedText)
{
    Ref<HCWindow> window = makeHCWindow();
    std::vector<std::string> posted;
    // Both observers name the window as the sender, so the recorded pair also shows that the
    // window posts these notices as its own.
    ObserverToken begin = NotificationCenter::defaultCenter()->addObserver(
        HCContainerViewBeginFocusUpdates, window, [&](const Notification&) { posted.push_back("begin"); });
    ObserverToken end = NotificationCenter::defaultCenter()->addObserver(
        HCContainerViewEndFocusUpdates, window, [&](const Notification&) { posted.push_back("end"); });
    window->beginContainerViewFocusUpdate();
    window->endContainerViewFocusUpdate();
    EXPECT_EQ(posted, (std::vector<std::string> { "begin", "end" }));

    window->makeKeyAndOrderFront(nullptr);
    EXPECT_TRUE(window->hasKeyAppearance());
    Ref<Window> child = makeWindow(makeRect(120, 120, 50, 50));
    window->addChildWindow(child, WindowOrderingMode::Above);
    // Key status moves to the child, yet the parent must go on looking key. The link made by
    // addChildWindow is what ties the two together.
    child->makeKeyWindow();
    EXPECT_TRUE(window->hasKeyAppearance()) << "its child window is key";
    child->orderOut(nullptr);
    window->orderOut(nullptr);

    window->setTitle("Clips");
    const Ref<Color> smoothing = Color::systemColorNamed("windowBackgroundColor");
    // Smoothed text needs to know the colour behind it, so the title field is given the system's
    // window background, also without HUD style.
    EXPECT_TRUE(window->frameView()->_titleTextField()->fontSmoothingBackgroundColor()->isEqual(*smoothing));
    Ref<HCToolbar> toolbar = HCToolbar::create("main");
    // The toolbar's view has the same colour once the toolbar belongs to the window.
    window->setToolbar(toolbar);
    EXPECT_TRUE(toolbar->_toolbarView()->fontSmoothingBackgroundColor()->isEqual(*smoothing));
}

TEST_F(HCWindowTest, TheLabelOnlyModeCanBeRefused)
{
    Ref<HCToolbar> toolbar = HCToolbar::create("main");
    EXPECT_TRUE(toolbar->_allowsDisplayMode(ToolbarDisplayMode::LabelOnly));
    // The mode was still allowed just above, so the refusal comes from this switch and not from
    // the toolbar class as such.
    toolbar->setUseMarlowAppsMode(true);
    for (ToolbarDisplayMode mode :
        { ToolbarDisplayMode::Default, ToolbarDisplayMode::IconAndLabel, ToolbarDisplayMode::IconOnly })
        EXPECT_TRUE(toolbar->_allowsDisplayMode(mode));
    EXPECT_FALSE(toolbar->_allowsDisplayMode(ToolbarDisplayMode::LabelOnly));
    // A refused mode is dropped, not replaced by a similar one: the toolbar stays at Default.
    toolbar->setDisplayMode(ToolbarDisplayMode::LabelOnly);
    EXPECT_EQ(toolbar->displayMode(), ToolbarDisplayMode::Default);
    (void)toolbar->setConfigurationFromDictionary({ { "displayMode", Value(3) } });
    EXPECT_NE(toolbar->displayMode(), ToolbarDisplayMode::LabelOnly) << "not taken from a configuration either";
}

TEST_F(HCWindowTest, WindowsFromArchivesTakeTheFrameworkLookAndTheirStyleBits)
{
    // Both archive forms must lead to the same window, so the whole test runs once for each.
    for (Form form : { Form::Keyed, Form::Sequential }) {
        SCOPED_TRACE(form == Form::Keyed ? "keyed" : "sequential");
        Ref<HCWindow> window = makeHCWindow();
        window->setTitle("Clips");
        // This and the opacity are set away from their defaults, so the checks below can tell what
        // was read back from what was set afresh: title and frame return, while background
        // dragging and opacity go back to false and 0.85.
        window->setMovableByWindowBackground(true);
        window->setBackgroundOpacity(0.3);
        window->contentView()->addSubview(HCButton::create(makeRect(10, 10, 80, 20)));
        Ref<HCWindow> back = objectCast<HCWindow>(roundTrip(window, form));
        ASSERT_TRUE(back);
        // This asks for the exact class, where the cast above would accept a subclass as well.
        EXPECT_TRUE(back->isMemberOf(HCWindow::staticClass()));
        EXPECT_EQ(back->title(), "Clips");
        EXPECT_EQ(back->frame(), window->frame());
        EXPECT_FALSE(back->isMovableByWindowBackground()) << "decoded windows are not movable by their background";
        EXPECT_EQ(back->backgroundOpacity(), 0.85) << "the framework look starts afresh";
        EXPECT_EQ(back->appearance(), Halcyon::mainAppearance());
        EXPECT_EQ(back->standardWindowButton(WindowButton::Close)->appearance(), Halcyon::mainAppearance());
        // Only the button is expected, as a plain window has no blurred view to add to the count.
        EXPECT_EQ(back->contentView()->subviews().size(), 1u);

        // The HUD's blurred background and accessory are made again, not read back.
        Ref<HCWindow> hud = makeHCWindow(Standard | HCHUDWindowMask | HCInspectorMask);
        hud->setTitle("Scopes");
        hud->contentView()->addSubview(View::create(makeRect(0, 0, 10, 10)));
        // The original needs its blurred view before it is archived, or finding just one in the
        // copy would prove nothing.
        ASSERT_TRUE(hud->backgroundEffectView());
        Ref<HCWindow> hudBack = objectCast<HCWindow>(roundTrip(hud, form));
        ASSERT_TRUE(hudBack);
        // The archive leaves the blurred view out, but writing it must not take the view away from
        // the live window.
        EXPECT_EQ(hud->contentView()->subviews().front(), hud->backgroundEffectView()) << "the original keeps its own";
        // These bits travel in the archive, and the HUD and the inspector button of the decoded
        // window follow from them.
        EXPECT_EQ(hudBack->frameworkStyleMask() & HCFrameworkStyleMask, HCHUDWindowMask | HCInspectorMask);
        EXPECT_EQ(hudBack->styleMask() & HCFrameworkStyleMask, 0u);
        EXPECT_TRUE(hudBack->useHUDStyle());
        EXPECT_TRUE(hudBack->displayInspectorButton());
        ASSERT_TRUE(hudBack->titlebarAccessory());
        EXPECT_EQ(hudBack->titlebarAccessory()->titleTextField()->stringValue(), "Scopes");
        ASSERT_TRUE(hudBack->backgroundEffectView());
        // If the old blur were read back as well as a new one made, there would be 3.
        ASSERT_EQ(hudBack->contentView()->subviews().size(), 2u) << "one blurred background and the content";
        EXPECT_EQ(hudBack->contentView()->subviews().front(), hudBack->backgroundEffectView());

        Ref<HCPanel> panel = HCPanel::create(makeRect(0, 0, 200, 100), Standard | HCHUDWindowMask);
        panel->setDfrControllerClassName("HCDFRController");
        Ref<HCPanel> panelBack = objectCast<HCPanel>(roundTrip(panel, form));
        ASSERT_TRUE(panelBack);
        EXPECT_TRUE(panelBack->isMemberOf(HCPanel::staticClass()));
        EXPECT_TRUE(panelBack->useHUDStyle());
        // The panel was given no subviews, so the one found is its blurred background.
        EXPECT_EQ(panelBack->contentView()->subviews().size(), 1u);
        EXPECT_EQ(panelBack->dfrControllerClassName(), "HCDFRController");
        EXPECT_EQ(panelBack->appearance()->name(), Appearance::NameVibrantDark);

        // This panel can become key although its mask is 0, so the check after decoding depends on
        // the archive keeping the class.
        Ref<HCKeyablePanel> keyable
            = objectCast<HCKeyablePanel>(roundTrip(HCKeyablePanel::create(makeRect(0, 0, 50, 50), 0), form));
        ASSERT_TRUE(keyable) << "a keyable panel stays one";
        EXPECT_TRUE(keyable->canBecomeKeyWindow());
        EXPECT_EQ(keyable->appearance(), Halcyon::mainAppearance());
    }
}

// The opacity reveals whether the look was applied again on awakening. The builder sets 0.4 after
// decoding: a plain window goes back to 0.85, while a HUD window keeps 0.4.
TEST_F(HCWindowTest, ANibsWindowTakesTheLookAgainWhenAwokenUnlessItIsAHUD)
{
    for (const bool hud : { false, true }) {
        SCOPED_TRACE(hud ? "a HUD window" : "a plain window");
        ReleaseQueue::Scope loading;
        std::optional<Data> archive
            = KeyedArchiver::archivedData(Value(makeHCWindow(hud ? Standard | HCHUDWindowMask : Standard)));
        ASSERT_TRUE(archive);
        // The builder does the nib's work and decodes the window when the name is loaded. It
        // captures the archive by reference, so the archive must live as long as the registration
        // is used.
        Nib::registerBuilder(nullptr, "Scopes", [&](NibLoading& nib) {
            Ref<HCWindow> window = KeyedUnarchiver::unarchivedObject(*archive).objectAs<HCWindow>();
            // A failed decode is reported through the nib, so the load fails with a message and no
            // null object is added.
            if (!window) {
                nib.fail("no window");
                return;
            }
            // What the nib sets between the window's making and its awakening.
            window->setBackgroundOpacity(0.4);
            nib.addTopLevelObject(window);
        });
        std::vector<Ref<Object>> objects;
        Error error;
        ASSERT_TRUE(Nib::loadNibNamed("Scopes", nullptr, nullptr, &objects, &error)) << error.localizedDescription();
        // Removed while the archive it refers to still exists; the next pass registers the same
        // name with an archive of its own.
        Nib::unregisterBuilder(nullptr, "Scopes");
        ASSERT_EQ(objects.size(), 1u);
        Ref<HCWindow> window = objectCast<HCWindow>(objects.front());
        ASSERT_TRUE(window);
        EXPECT_EQ(window->useHUDStyle(), hud);
        EXPECT_EQ(window->backgroundOpacity(), hud ? 0.4 : 0.85);
    }
}

TEST_F(HCWindowTest, DamagedWindowArchivesAreRefusedWithTheReason)
{
    // A platform window's archive lacks the framework's part.
    std::optional<Data> platformWindow = Archiver::archivedData(Value(makeWindow(makeRect(0, 0, 100, 100))));
    ASSERT_TRUE(platformWindow);
    // The same bytes are read once as a window and once as a panel, each time by a new unarchiver,
    // so the failure of the first can't carry over to the second.
    for (const Class* cls : { &HCWindow::staticClass(), &HCPanel::staticClass() }) {
        SCOPED_TRACE(cls->name());
        Error error;
        Ref<Unarchiver> unarchiver = Unarchiver::create(*platformWindow, &error);
        ASSERT_TRUE(unarchiver);
        // Tells the reader to build the framework's class wherever the archive says "Window". That
        // class then looks for data which a platform window did not write, and the decode must end
        // in a null value and a reason.
        unarchiver->decodeClassName("Window", cls);
        EXPECT_TRUE(unarchiver->decodeObject().isNull());
        EXPECT_TRUE(unarchiver->failed());
        EXPECT_FALSE(unarchiver->error().localizedFailureReason().empty());
    }
    // A keyed archive of a window whose content view is no view.
    Error error;
    std::optional<Data> data = KeyedArchiver::archivedData(Value(makeHCWindow()));
    ASSERT_TRUE(data);
    Ref<KeyedUnarchiver> unarchiver = KeyedUnarchiver::create(*data, &error);
    ASSERT_TRUE(unarchiver);
    // The data itself is in order; reading "View" as Menu is what gives the window a content view
    // of the wrong type. The window has to refuse it instead of using a menu as a view.
    unarchiver->setClass(&Menu::staticClass(), "View");
    EXPECT_TRUE(unarchiver->decodeObjectForKey("root").isNull());
    // The reason must name the key that held the wrong object, so a failure from some other cause
    // doesn't pass.
    EXPECT_NE(unarchiver->error().localizedFailureReason().find("WindowContentView"), std::string::npos)
        << unarchiver->error().localizedFailureReason();
}

} // namespace
