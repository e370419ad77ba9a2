// The framework's tab views: set-up, quiet moves among the items, arrow keys handed to the command
// registry, the focus entry, the item's rod style, label colour and archives, and the tear-off tab
// view's capabilities and selection switch.
#include "Framework/Controls/HCTabView.h"
#include "ControlsTestSupport.h"
#include "Framework/Controls/HCTearOffTabView.h"
#include "Framework/Core/HCServices.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace plat;

namespace {

// Counts the tab layouts, for the platform class and the framework's.
template <class Base> class CountingTabView : public Base {
public:
    void _layoutTabs() override
    {
        // Counted first and then passed to the base, so that the tabs are still laid out and the
        // tab view behaves as it would without the counter.
        ++layouts;
        Base::_layoutTabs();
    }
    int layouts {};

protected:
    explicit CountingTabView(const Rect& frame)
        : Base(frame)
    {
    }
};

class CountingHCTabView : public CountingTabView<HCTabView> {
    // The parent named here is the framework's tab view, since the counting template in between
    // has no class record of its own.
    PLAT_OBJECT(CountingHCTabView, HCTabView)
public:
    static Ref<CountingHCTabView> create(const Rect& frame)
    {
        auto view = makeObject<CountingHCTabView>(frame);
        // The constructor does not do the set-up. The platform's part runs first and the
        // framework's follows it; the platform-only counter below stops after the first.
        view->init();
        view->initHCTabView();
        return view;
    }

protected:
    using CountingTabView::CountingTabView;
};
PLAT_DEFINE_CLASS(CountingHCTabView)

class CountingPlatformTabView : public CountingTabView<TabView> {
    PLAT_OBJECT(CountingPlatformTabView, TabView)
public:
    static Ref<CountingPlatformTabView> create(const Rect& frame)
    {
        auto view = makeObject<CountingPlatformTabView>(frame);
        view->init();
        return view;
    }

protected:
    using CountingTabView::CountingTabView;
};
PLAT_DEFINE_CLASS(CountingPlatformTabView)

// Every tab view call, recorded; a tab module when asked to be one.
class RecordingDelegate : public Object, public HCTearOffTabViewDelegate {
    PLAT_OBJECT(RecordingDelegate, Object)
public:
    // The argument lists the selectors that the delegate claims to answer, so each test decides
    // which optional calls a tab view may make.
    static Ref<RecordingDelegate> create(std::vector<std::string> answered)
    {
        auto delegate = makeObject<RecordingDelegate>();
        delegate->m_answered = std::move(answered);
        return delegate;
    }
    // The overrides below exist in each instance, but a tab view that asks first learns just of
    // those listed. With an empty list the answer is the one Object gives.
    bool respondsToSelector(Selector selector) const override
    {
        for (const std::string& name : m_answered) {
            if (Selector(name) == selector)
                return true;
        }
        return Object::respondsToSelector(selector);
    }
    void tabViewDidSelectTabViewItem(TabView&, TabViewItem* item) override
    {
        calls.push_back("did select " + item->label());
    }
    void tabViewDidInsertTabViewItem(TabView&, TabViewItem& item) override
    {
        calls.push_back("did insert " + item.label());
    }
    void tabViewWillRemoveTabViewItem(TabView&, TabViewItem& item) override
    {
        calls.push_back("will remove " + item.label());
    }
    // In order of arrival, each with the item's label, for example "did select B".
    std::vector<std::string> calls;

protected:
    RecordingDelegate() = default;

private:
    std::vector<std::string> m_answered;
};
PLAT_DEFINE_CLASS(RecordingDelegate)

class TabModule : public RecordingDelegate, public HCTabModuleInterface {
    // Its list of answered selectors stays empty, so it differs from a RecordingDelegate made with
    // an empty list by the module interface alone.
    PLAT_OBJECT(TabModule, RecordingDelegate)
public:
    static Ref<TabModule> create() { return makeObject<TabModule>(); }

protected:
    TabModule() = default;
};
PLAT_DEFINE_CLASS(TabModule)

class ReadingManager : public Object, public HCModuleLayoutManagerInterface {
    PLAT_OBJECT(ReadingManager, Object)
public:
    static Ref<ReadingManager> create() { return makeObject<ReadingManager>(); }
    bool isReadingLayout() const override { return reading; }
    // Set directly by the test, row by row, to pretend that a layout is being read.
    bool reading {};

protected:
    ReadingManager() = default;
};
PLAT_DEFINE_CLASS(ReadingManager)

class FocusView : public View {
    PLAT_OBJECT(FocusView, View)
public:
    static Ref<FocusView> create() { return makeObject<FocusView>(makeRect(0, 0, 10, 10)); }
    // A plain View serves as the contrast in the focus tests: it does not take the focus, and this
    // one does.
    bool acceptsFirstResponder() const override { return true; }

protected:
    explicit FocusView(const Rect& frame)
        : View(frame)
    {
    }
};
PLAT_DEFINE_CLASS(FocusView)

std::string arrow(char16_t key)
{
    // Arrow keys are single character codes, while events carry UTF-8 text, so the code is encoded
    // before it goes into an event.
    std::string text;
    appendUTF8(text, key);
    return text;
}

// Records how each of its labels was drawn: its state and whether in white.
class LabelRecordingItem : public HCTabViewItem {
    PLAT_OBJECT(LabelRecordingItem, HCTabViewItem)
public:
    static Ref<LabelRecordingItem> create(const std::string& label)
    {
        auto tab = makeObject<LabelRecordingItem>();
        tab->setLabel(label);
        return tab;
    }
    void drawLabel(bool shouldTruncate, const Rect& labelRect) override
    {
        // The look comes from the item's tab view, so an item has to be in one before its label is
        // drawn. White is resolved in that same look, because a system colour can differ from one
        // look to another.
        const ColorLook look = tabView()->effectiveAppearance()->look();
        const bool white = _labelColor()->isEqual(*Color::systemColorNamed("whiteColor", look));
        drawn.push_back(
            std::string(tabState() == TabState::Pressed ? "pressed" : "not pressed") + (white ? " white" : ""));
        // The label is still drawn as usual once its state has been noted.
        HCTabViewItem::drawLabel(shouldTruncate, labelRect);
    }
    // One entry for each drawing, such as "pressed white" or "not pressed", in order.
    std::vector<std::string> drawn;

protected:
    LabelRecordingItem()
        : HCTabViewItem(Value("recording"))
    {
    }
};
PLAT_DEFINE_CLASS(LabelRecordingItem)

class HCTabViewTest : public controlstest::WindowedControlsTest {
protected:
    void TearDown() override
    {
        // The switch is shared by the tear-off tab views rather than held by one of them. A test
        // that ended with it off would keep tabs from being selected in the tests after it.
        HCTearOffTabView::_setAllowSelection(true);
        WindowedControlsTest::TearDown();
    }
    static Ref<HCTabViewItem> item(const std::string& label)
    {
        // The label doubles as the identifier, and each item gets a view of its own for the focus
        // tests to add to.
        Ref<HCTabViewItem> tab = HCTabViewItem::create(Value(label));
        tab->setLabel(label);
        tab->setView(View::create(makeRect(0, 0, 10, 10)));
        return tab;
    }
    template <class T> Ref<T> withItems(Ref<T> view, std::vector<std::string> labels)
    {
        // The items go in before the view enters the window, and the first one added becomes the
        // selected one. The reference comes back with its own type, so callers keep access to the
        // counters.
        for (const std::string& label : labels)
            view->addTabViewItem(item(label));
        window->contentView()->addSubview(view);
        return view;
    }
    static std::string labels(const TabView& view)
    {
        // Gives the labels in tab order, separated by spaces, as in "B C A D", so that a whole
        // order is compared at once.
        std::string text;
        for (const Ref<TabViewItem>& tab : view.tabViewItems())
            text += (text.empty() ? "" : " ") + tab->label();
        return text;
    }
    // Installs a command registry that records the keys it is handed.
    Ref<controlstest::FakeCommands> commands()
    {
        Ref<controlstest::FakeCommands> registry = controlstest::FakeCommands::create();
        // The service's function holds its own reference to the registry, which therefore stays
        // alive as long as the service is installed. The caller gets the same object to read the
        // recorded keys from.
        HCServices::setCommandsService({ [] { return true; }, [registry] { return Ref<Object>(registry); }, {}, {} });
        return registry;
    }
};

TEST_F(HCTabViewTest, ItStartsSmallBoldAndBezelledWithoutBackground)
{
    Ref<HCTabView> view = HCTabView::create(makeRect(0, 0, 300, 200));
    EXPECT_EQ(view->font()->pointSize(), 9);
    EXPECT_TRUE(view->font()->isBold());
    EXPECT_EQ(view->tabViewType(), TabViewType::TopTabsBezelBorder);
    EXPECT_FALSE(view->drawsBackground());
    EXPECT_EQ(view->controlSize(), ControlSize::Small);
    EXPECT_EQ(view->_rodStyle(), 1);
    EXPECT_TRUE(view->showsBezel());
    EXPECT_FALSE(view->isOpaque());

    view->addTabViewItem(item("One"));
    // A round trip separates the two sets of settings. The rod style and the bezel come back as 0
    // and false instead of the 1 and true of a newly created view, while the control size and the
    // items return as they were.
    auto data = KeyedArchiver::archivedData(Value(view));
    ASSERT_TRUE(data);
    Ref<HCTabView> decoded = KeyedUnarchiver::unarchivedObject(*data).objectAs<HCTabView>();
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->_rodStyle(), 0);
    EXPECT_FALSE(decoded->showsBezel());
    EXPECT_EQ(decoded->controlSize(), ControlSize::Small) << "the platform's settings as decoded";
    EXPECT_EQ(labels(*decoded), "One");
}

TEST_F(HCTabViewTest, MovingAnItemItHoldsReordersItQuietly)
{
    struct Row {
        const char* name;
        std::size_t from;
        std::size_t to;
        const char* order;
        bool laidOut;
    };
    // The target index counts places before the item is taken out. Moving A to 3 in A B C D leaves
    // B C D and puts A at 3 - 1 = 2, giving B C A D. An index of 99 is cut to 4 and then lowered
    // to 3, the last place.
    const Row rows[] = {
        { "the first to index 3 lands third", 0, 3, "B C A D", true },
        { "the last to index 0 becomes first", 3, 0, "D A B C", true },
        { "to its own index: nothing", 1, 1, "A B C D", false },
        { "past the end: last", 1, 99, "A C D B", true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<CountingHCTabView> view
            = withItems(CountingHCTabView::create(makeRect(0, 0, 300, 200)), { "A", "B", "C", "D" });
        // The delegate claims these three calls, so an empty record means that the tab view kept
        // quiet, not that it found nobody to tell.
        Ref<RecordingDelegate> delegate = RecordingDelegate::create(
            { "tabView:didInsertTabViewItem:", "tabView:willRemoveTabViewItem:", "tabView:didSelectTabViewItem:" });
        view->setDelegate(delegate);
        Ref<TabViewItem> selected = view->selectedTabViewItem();
        // Adding the items may already have laid out the tabs, so the count is compared with its
        // value just before the move.
        const int before = view->layouts;
        // Inserting an item that the view already holds is the way to move it. It must not be
        // treated as a removal and a new insertion, which the delegate would hear of.
        view->insertTabViewItem(view->tabViewItemAtIndex(row.from), row.to);
        EXPECT_EQ(labels(*view), row.order);
        EXPECT_EQ(view->layouts > before, row.laidOut);
        EXPECT_TRUE(delegate->calls.empty()) << "no delegate call";
        EXPECT_EQ(view->selectedTabViewItem(), selected) << "no selection change";
        view->removeFromSuperview();
    }
    Ref<HCTabView> view = withItems(HCTabView::create(makeRect(0, 0, 300, 200)), { "A", "B" });
    view->insertTabViewItem(item("New"), 99);
    EXPECT_EQ(labels(*view), "A B New") << "a new item past the end: added at the end";
}

TEST_F(HCTabViewTest, RodStyleAndBezelChangesLayOutOnlyWhenTheyDiffer)
{
    Ref<CountingHCTabView> view = CountingHCTabView::create(makeRect(0, 0, 300, 200));
    int before = view->layouts;
    // A new view already has rod style 1 and a bezel, so neither call changes anything and no
    // layout may follow.
    view->_changeRodStyle(1);
    view->setShowsBezel(true);
    EXPECT_EQ(view->layouts, before);
    view->_changeRodStyle(2);
    EXPECT_EQ(view->_rodStyle(), 2);
    EXPECT_GT(view->layouts, before);
    // Read again, because the rod style change has raised the count and would hide a missing
    // layout from the bezel change.
    before = view->layouts;
    view->setShowsBezel(false);
    EXPECT_FALSE(view->showsBezel());
    EXPECT_FALSE(view->drawsBackground());
    EXPECT_GT(view->layouts, before);
    // The background follows the bezel from here on. A new view has a bezel without a background,
    // and setting true on it above changed nothing, so this state is reached by switching the
    // bezel off and on.
    view->setShowsBezel(true);
    EXPECT_TRUE(view->drawsBackground());
}

TEST_F(HCTabViewTest, OnlyArrowKeysItDoesNotUseAreWanted)
{
    Ref<HCTabView> view = withItems(HCTabView::create(makeRect(0, 0, 300, 200)), { "A", "B" });
    // Builds a key-down for the test window with the same text as typed and unmodified characters.
    auto key = [&](const std::string& characters) {
        return Event::keyEvent(
            EventType::KeyDown, {}, 0, 0, window->windowNumber(), characters, characters, KeyRepeat::No, 0);
    };
    struct Row {
        const char* name;
        TabViewType type;
        bool up, down, left, right;
    };
    // Tabs in a row use Left and Right to move among themselves, so Up and Down are left over for
    // others. Tabs on a side have it the other way round, and without tabs all four arrows are
    // left over.
    const Row rows[] = {
        { "tabs on top", TabViewType::TopTabsBezelBorder, true, true, false, false },
        { "tabs on the side", TabViewType::LeftTabsBezelBorder, false, false, true, true },
        { "no tabs", TabViewType::NoTabsNoBorder, true, true, true, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        view->setTabViewType(row.type);
        EXPECT_EQ(view->_wantsKeyDownForEvent(key(arrow(FunctionKey::UpArrow))), row.up);
        EXPECT_EQ(view->_wantsKeyDownForEvent(key(arrow(FunctionKey::DownArrow))), row.down);
        EXPECT_EQ(view->_wantsKeyDownForEvent(key(arrow(FunctionKey::LeftArrow))), row.left);
        EXPECT_EQ(view->_wantsKeyDownForEvent(key(arrow(FunctionKey::RightArrow))), row.right);
        EXPECT_FALSE(view->_wantsKeyDownForEvent(key("a"))) << "a letter";
        // Empty text has no first character to compare, and the answer has to be a plain no.
        EXPECT_FALSE(view->_wantsKeyDownForEvent(key(""))) << "no characters";
    }
    // The view still has no tabs from the last row, so an Up key-down would be wanted here. The
    // event's type alone makes the answer no.
    auto up = Event::keyEvent(
        EventType::KeyUp, {}, 0, 0, 0, arrow(FunctionKey::UpArrow), arrow(FunctionKey::UpArrow), KeyRepeat::No, 0);
    EXPECT_FALSE(view->_wantsKeyDownForEvent(up)) << "only key-downs";
}

TEST_F(HCTabViewTest, ArrowsItDoesNotUseGoToTheCommandRegistry)
{
    Ref<controlstest::FakeCommands> registry = commands();
    Ref<HCTabView> view = withItems(HCTabView::create(makeRect(0, 0, 300, 200)), { "A", "B", "C" });
    struct Row {
        const char* name;
        TabViewType type;
        char16_t key;
        const char* selected;
    };
    // The selection starts on A in each row: B means that the tab view used the key itself, A that
    // it passed the key on.
    const Row rows[] = {
        { "on top, Right moves", TabViewType::TopTabsBezelBorder, FunctionKey::RightArrow, "B" },
        { "on top, Down goes on", TabViewType::TopTabsBezelBorder, FunctionKey::DownArrow, "A" },
        { "on top, Up goes on", TabViewType::TopTabsBezelBorder, FunctionKey::UpArrow, "A" },
        { "on the side, Down moves", TabViewType::RightTabsBezelBorder, FunctionKey::DownArrow, "B" },
        { "on the side, Left goes on", TabViewType::RightTabsBezelBorder, FunctionKey::LeftArrow, "A" },
        { "no tabs, Right goes on", TabViewType::NoTabsBezelBorder, FunctionKey::RightArrow, "A" },
        { "no tabs, Down goes on", TabViewType::NoTabsBezelBorder, FunctionKey::DownArrow, "A" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        view->setTabViewType(row.type);
        // Back to A, so that a B found afterwards comes from this row's key and not from an
        // earlier one.
        view->selectTabViewItemAtIndex(0);
        ASSERT_TRUE(window->makeFirstResponder(view));
        // Cleared after the type, selection and focus have been set, so that the record holds what
        // this key press causes.
        registry->keys.clear();
        inject().pressKey(*window, arrow(row.key));
        handleEvents();
        EXPECT_EQ(view->selectedTabViewItem()->label(), row.selected);
        // A key the tab view uses is offered to the registry as a key equivalent first, as every
        // key is; one it does not use skips that and reaches the registry through the tab view.
        EXPECT_EQ(registry->keys.size(), 1u);
        // The count check above does not stop the test, so an empty record is handled here before
        // front() is used.
        EXPECT_EQ(registry->keys.empty() ? "" : registry->keys.front(), "KeyDown " + arrow(row.key));
    }
    // Not first responder: even the keys it would use go to the registry.
    view->setTabViewType(TabViewType::TopTabsBezelBorder);
    window->makeFirstResponder(nullptr);
    registry->keys.clear();
    // moveRight() receives no event, so the key to hand on has to come from the queue's current
    // event. The test puts one there, as no real key press is being handled.
    EventQueue::shared().setCurrentEvent(Event::keyEvent(EventType::KeyDown, {}, 0, 0, window->windowNumber(),
        arrow(FunctionKey::RightArrow), arrow(FunctionKey::RightArrow), KeyRepeat::No, 124));
    // Right would move along tabs on top if the view had the focus. Without it the selection stays
    // on A and the key goes to the registry.
    view->moveRight(nullptr);
    EXPECT_EQ(view->selectedTabViewItem()->label(), "A");
    EXPECT_EQ(registry->keys.size(), 1u);
    // An empty service stands for a host without a registry. The command then has nowhere to go
    // and must end without an effect.
    HCServices::setCommandsService({});
    view->moveUp(nullptr);
    EXPECT_EQ(view->selectedTabViewItem()->label(), "A") << "without a registry nothing happens";
}

TEST_F(HCTabViewTest, FocusEntersAnItemOneStepAtMost)
{
    Ref<HCTabView> view = withItems(HCTabView::create(makeRect(0, 0, 300, 200)), { "A" });
    Ref<TabViewItem> tab = view->tabViewItemAtIndex(0);
    // Two plain views and a focusable one go inside the item and another focusable one beside the
    // tab view, which is enough to tell "takes the focus" from "belongs to this item".
    Ref<View> plain = View::create(makeRect(0, 0, 5, 5));
    Ref<View> alsoPlain = View::create(makeRect(0, 0, 5, 5));
    Ref<FocusView> field = FocusView::create();
    Ref<FocusView> outside = FocusView::create();
    tab->view()->addSubview(plain);
    tab->view()->addSubview(alsoPlain);
    tab->view()->addSubview(field);
    window->contentView()->addSubview(outside);
    EXPECT_EQ(view->_findFirstValidKeyViewStartingFrom(field, *tab), field) << "takes the focus itself";
    // A plain view cannot take the focus, so the search moves on to the next view in the key loop
    // that can.
    plain->setNextKeyView(field);
    EXPECT_EQ(view->_findFirstValidKeyViewStartingFrom(plain, *tab), field) << "the next valid one, inside";
    // A result outside the item is turned down and the search ends there, so that entering a tab
    // never sends the focus elsewhere in the window.
    plain->setNextKeyView(outside);
    EXPECT_EQ(view->_findFirstValidKeyViewStartingFrom(plain, *tab), nullptr) << "the next valid one is outside";
    // The loop now runs from plain to alsoPlain to field. Finding the next valid key view passes
    // over alsoPlain, so this still counts as one step.
    plain->setNextKeyView(alsoPlain);
    alsoPlain->setNextKeyView(field);
    EXPECT_EQ(view->_findFirstValidKeyViewStartingFrom(plain, *tab), field) << "valid key views skip the plain ones";
    // An item need not name a view to start from, so null has to be accepted and gives null.
    EXPECT_EQ(view->_findFirstValidKeyViewStartingFrom(nullptr, *tab), nullptr);
}

TEST_F(HCTabViewTest, TheKeyStateChangeSkipsThePlatformTabViewsReaction)
{
    Ref<CountingHCTabView> framework = withItems(CountingHCTabView::create(makeRect(0, 0, 150, 100)), { "A" });
    // The platform's tab view sits beside the framework's in the same window and acts as the
    // control: if it did not react, an unchanged count on the other would prove nothing.
    Ref<CountingPlatformTabView> platform
        = withItems(CountingPlatformTabView::create(makeRect(150, 0, 150, 100)), { "A" });
    Ref<FocusView> inside = FocusView::create();
    framework->tabViewItemAtIndex(0)->view()->addSubview(inside);
    const int frameworkBefore = framework->layouts;
    const int platformBefore = platform->layouts;
    // Making another window key takes that state from the test window. The platform's tab view
    // lays out its tabs in response and the framework's must not.
    Ref<Window> other = makeWindow(makeRect(600, 100, 100, 100));
    other->makeKeyAndOrderFront(nullptr);
    EXPECT_EQ(framework->layouts, frameworkBefore);
    EXPECT_GT(platform->layouts, platformBefore);
    other->orderOut(nullptr);
}

TEST_F(HCTabViewTest, ItemsPreferTheirRodStyleAndPaintPressedLabelsWhite)
{
    Ref<HCTabViewItem> tab = item("A");
    EXPECT_EQ(tab->preferredRodStyle(), 1) << "none stored";
    tab->setPreferredRodStyle(3);
    EXPECT_EQ(tab->preferredRodStyle(), 3);
    // The stored style is still 3 at this point, so the 2 that follows shows that an accessory
    // view outranks a stored preference.
    tab->setAccessoryView(View::create(makeRect(0, 0, 10, 10)));
    EXPECT_EQ(tab->preferredRodStyle(), 2) << "an accessory view wins";
    EXPECT_TRUE(tab->respondsToSelector(Selector("setAccessoryView:")));
    EXPECT_EQ(tab->valueForKey("accessoryView").object(), tab->accessoryView());
    // An empty value clears the property, so access by key has to accept nothing as well as a
    // view.
    tab->setValue(Value(), "accessoryView");
    EXPECT_FALSE(tab->accessoryView()) << "set by key too";

    Ref<HCTabView> view = withItems(HCTabView::create(makeRect(0, 0, 300, 200)), { "A" });
    Ref<LabelRecordingItem> second = LabelRecordingItem::create("B");
    // Added second, so that it is not yet selected when it is clicked.
    view->addTabViewItem(second);
    const ColorLook look = view->effectiveAppearance()->look();
    // The resting colour is checked before the click, to be compared with the colour after the
    // button is released.
    EXPECT_TRUE(second->_labelColor()->isEqual(*Color::systemColorNamed("controlTextColor", look)));
    const Rect tabRect = view->rectOfTabAtIndex(1);
    // The middle of the second tab, converted to window coordinates. The click holds both press
    // and release, so the white label exists just between them and has to be caught by the
    // recording item.
    inject().click(*window, view->convertPointToView({ midX(tabRect), midY(tabRect) }, nullptr));
    handleEvents();
    EXPECT_EQ(view->selectedTabViewItem(), second);
    ASSERT_FALSE(second->drawn.empty());
    // The label may be drawn several times in different states, so one matching entry anywhere in
    // the record is enough.
    EXPECT_NE(std::find(second->drawn.begin(), second->drawn.end(), "pressed white"), second->drawn.end())
        << "drawn pressed while the button was held";
    EXPECT_TRUE(second->_labelColor()->isEqual(*Color::systemColorNamed("controlTextColor", look)))
        << "selected, not pressed";
}

// Writes an item's archive of the older class version 1: the platform's part only.
class VersionOneItem : public TabViewItem {
    // Derived from the platform's item and not the framework's, so that nothing of the framework's
    // own can get into the archive.
    PLAT_OBJECT(VersionOneItem, TabViewItem)
public:
    static Ref<VersionOneItem> create()
    {
        auto tab = makeObject<VersionOneItem>();
        tab->setLabel("Old");
        return tab;
    }

protected:
    VersionOneItem()
        : TabViewItem(Value("old"))
    {
    }
};
PLAT_DEFINE_CLASS(VersionOneItem)

// Writes the platform's keyed part only, under the framework item's archived name.
class KeylessItem : public TabViewItem {
    // Separate from the class above, because the tests set a version and an archived name on the
    // class itself and each row needs its own.
    PLAT_OBJECT(KeylessItem, TabViewItem)
public:
    static Ref<KeylessItem> create() { return makeObject<KeylessItem>(); }

protected:
    KeylessItem()
        : TabViewItem(Value("keyless"))
    {
    }
};
PLAT_DEFINE_CLASS(KeylessItem)

// Records the keyed values the framework item writes.
class KeyRecorder : public KeyedArchiver {
public:
    // Notes just the integers whose keys carry the framework item's prefix. The value is passed on
    // in each case, so the archiver's own work is undisturbed.
    void encodeInt32(std::int32_t value, std::string_view key) override
    {
        if (key.starts_with("NSQor"))
            written.push_back(std::string(key) + "=" + std::to_string(value));
        KeyedArchiver::encodeInt32(value, key);
    }
    std::vector<std::string> written;
};

TEST_F(HCTabViewTest, ItemArchivesCarryTheRodStyleAndReadOlderOnes)
{
    Ref<HCTabViewItem> tab = item("A");
    tab->setPreferredRodStyle(3);
    // Keyed and sequential archives are written and read by different code, so the style has to
    // survive both.
    for (bool keyed : { true, false }) {
        SCOPED_TRACE(keyed ? "keyed" : "sequential");
        const Value root(tab);
        auto data = keyed ? KeyedArchiver::archivedData(root) : Archiver::archivedData(root);
        ASSERT_TRUE(data);
        Ref<HCTabViewItem> copy
            = (keyed ? KeyedUnarchiver::unarchivedObject(*data) : Unarchiver::unarchivedObject(*data))
                  .objectAs<HCTabViewItem>();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->preferredRodStyle(), 3);
        EXPECT_EQ(copy->label(), "A");
    }
    // The item is encoded straight into the recorder, which lists the keys in the order they are
    // written. The second 3 is the style set above, while the first stands under the version key.
    KeyRecorder recorder;
    tab->encodeWithCoder(recorder);
    EXPECT_EQ(
        recorder.written, (std::vector<std::string> { "NSQorTabViewItemVersion=3", "NSQorTabViewItemRodStyle=3" }));

    struct Row {
        const char* name;
        bool keyed;
        int version;
        std::int32_t rodStyle;
        std::int32_t preferred;
    };
    // Neither archive holds a rod style, one because of its age and the other because the key is
    // absent. Both must give 1, the same answer as an item with none stored.
    const Row rows[] = {
        { "a sequential archive of version 1", false, 1, 1, 1 },
        { "a keyed archive without the rod style", true, 2, 0, 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Class& cls = row.keyed ? KeylessItem::staticClass() : VersionOneItem::staticClass();
        cls.setArchivedName("NSQorTabViewItem");
        cls.setVersion(row.version);
        const Value root = row.keyed ? Value(KeylessItem::create()) : Value(VersionOneItem::create());
        auto data = row.keyed ? KeyedArchiver::archivedData(root) : Archiver::archivedData(root);
        // The borrowed name is given back before the assertion, so that a failed archive cannot
        // leave it in place, and before reading begins.
        cls.setArchivedName("");
        ASSERT_TRUE(data);
        Ref<HCTabViewItem> old
            = (row.keyed ? KeyedUnarchiver::unarchivedObject(*data) : Unarchiver::unarchivedObject(*data))
                  .objectAs<HCTabViewItem>();
        // Null here would mean that the name led to another class, since objectAs() asks for the
        // framework's item.
        ASSERT_TRUE(old) << "read as the framework's item";
        EXPECT_EQ(old->preferredRodStyle(), row.preferred);
    }
}

TEST_F(HCTabViewTest, TheTearOffTabViewRecordsEveryCapabilityItsDelegateAnswers)
{
    Ref<HCTearOffTabView> view = HCTearOffTabView::create(makeRect(0, 0, 300, 200));
    // Before a delegate is set, nothing is claimed to be possible.
    EXPECT_FALSE(view->capabilities().canInsert);
    // Each of these eight selectors stands for one capability flag. The ninth flag, for dragging
    // tabs, has no selector and is set by its own setter.
    const std::vector<std::string> all { "tabView:canInsertTabViewItem:", "tabView:didInsertTabViewItem:",
        "tabView:canRemoveTabViewItem:", "tabView:willRemoveTabViewItem:", "tabView:didReorderTabViewItem:",
        "tabView:startDraggingTabViewItem:", "tabView:stopDraggingTabViewItem:withOperation:",
        "tabView:createWindowForTabViewItem:" };
    view->setDelegate(RecordingDelegate::create(all));
    // A reference to the view's own record, so the checks after later setDelegate() calls read the
    // updated flags.
    const auto& caps = view->capabilities();
    EXPECT_TRUE(caps.canInsert && caps.didInsert && caps.canRemove && caps.willRemove && caps.didReorder
        && caps.startsDragging && caps.stopsDragging && caps.createsWindowForTabViewItem);
    EXPECT_FALSE(caps.canDragTabs) << "nothing sets it by itself";
    // Answers two of the eight. The other six must go back to false, which they would not if a new
    // delegate's answers were merely added to the old ones.
    Ref<RecordingDelegate> some
        = RecordingDelegate::create({ "tabView:willRemoveTabViewItem:", "tabView:startDraggingTabViewItem:" });
    view->setDelegate(some);
    EXPECT_TRUE(caps.willRemove && caps.startsDragging);
    EXPECT_FALSE(caps.canInsert || caps.didInsert || caps.canRemove || caps.didReorder || caps.stopsDragging
        || caps.createsWindowForTabViewItem);
    // Removing the delegate has to clear the flags too, or the view would go on to call a delegate
    // it no longer has.
    view->setDelegate(nullptr);
    EXPECT_FALSE(caps.willRemove);
}

TEST_F(HCTabViewTest, NoTabIsSelectedWhileALayoutIsReadIntoAnEmptyTabModule)
{
    Ref<ReadingManager> manager = ReadingManager::create();
    // The service hands out this one manager, so changing its flag in the loop is what the tab
    // views see.
    HCServices::setModuleLayoutManagerService({ [manager] { return Ref<Object>(manager); }, [] { return true; } });
    EXPECT_TRUE(HCTearOffTabView::_allowSelection());
    struct Row {
        const char* name;
        bool module;
        bool reading;
        bool alreadySelected;
        bool selectsNew;
    };
    // Selection is held back when three things hold together: the delegate is a module, a layout
    // is being read and nothing is selected yet. The second and third rows each drop one of them,
    // and the new item is selected. In the last row the new item stays unselected because First
    // already has the selection.
    const Row rows[] = {
        { "a module's empty tab view while reading", true, true, false, false },
        { "not reading", true, false, false, true },
        { "not a module", false, true, false, true },
        { "a selection already there", true, true, true, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        manager->reading = row.reading;
        Ref<HCTearOffTabView> view = HCTearOffTabView::create(makeRect(0, 0, 300, 200));
        // Both choices are turned into the same reference type, as the conditional operator needs
        // one. The local keeps the delegate alive for the rest of the row.
        Ref<Object> delegate
            = row.module ? Ref<Object>(TabModule::create()) : Ref<Object>(RecordingDelegate::create({}));
        // Added before the delegate is set, so the view is not yet a module's and First is
        // selected in the ordinary way.
        if (row.alreadySelected)
            view->addTabViewItem(item("First"));
        view->setDelegate(delegate);
        Ref<TabViewItem> added = item("Added");
        // Inserting into an empty tab view would normally select the new item, so this is the step
        // the switch has to hold back.
        view->insertTabViewItem(added, 0);
        EXPECT_EQ(view->selectedTabViewItem() == added, row.selectsNew);
        // The switch is turned off for the length of the insertion at most. Left off, it would
        // block selection in other tab views too.
        EXPECT_TRUE(HCTearOffTabView::_allowSelection()) << "the switch has its earlier value again";
        if (row.alreadySelected) {
            EXPECT_EQ(view->selectedTabViewItem()->label(), "First") << "a selected tab view never clears the switch";
        }
    }
    // While the switch is off, selecting does nothing.
    manager->reading = false;
    Ref<HCTearOffTabView> view = HCTearOffTabView::create(makeRect(0, 0, 300, 200));
    // This first item is selected while the switch is still on, so A is the state that the blocked
    // call must leave alone.
    view->addTabViewItem(item("A"));
    view->addTabViewItem(item("B"));
    HCTearOffTabView::_setAllowSelection(false);
    view->selectTabViewItemAtIndex(1);
    EXPECT_EQ(view->selectedTabViewItem()->label(), "A");
    // The same call is repeated with the switch on, which shows that the switch and not the index
    // kept B from being selected.
    HCTearOffTabView::_setAllowSelection(true);
    view->selectTabViewItemAtIndex(1);
    EXPECT_EQ(view->selectedTabViewItem()->label(), "B");
}

TEST_F(HCTabViewTest, WindowOrderingWaitsOnlyForDraggableTabs)
{
    Ref<HCTearOffTabView> view = withItems(HCTearOffTabView::create(makeRect(0, 0, 300, 200)), { "A", "B" });
    const Rect tab = view->rectOfTabAtIndex(1);
    // Takes a point in the tab view's coordinates and turns it into a press at the matching place
    // in the window.
    auto press = [&](Point point) {
        return Event::mouseEvent(
            EventType::LeftMouseDown, view->convertPointToView(point, nullptr), 0, 0, window->windowNumber(), 0, 1, 1);
    };
    // The press is on a tab but dragging is off, so there is no drag to wait for and the window
    // may come forward at once.
    EXPECT_FALSE(view->shouldDelayWindowOrderingForEvent(press({ midX(tab), midY(tab) })));
    view->setCanDragTabs(true);
    EXPECT_TRUE(view->shouldDelayWindowOrderingForEvent(press({ midX(tab), midY(tab) })));
    // The same x with y = 150 lies in the content area, so both conditions count: draggable tabs
    // and a press on one of them.
    EXPECT_FALSE(view->shouldDelayWindowOrderingForEvent(press({ midX(tab), 150 }))) << "not on a tab";
}

} // namespace
