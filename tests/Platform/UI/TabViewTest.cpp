// Tab views: the first automatic selection, selection through the delegate, the insert and remove
// notices, tab layout and clicks, keyboard moves between tabs, the focus entering an item, and the
// archive with hostile contents.
#include "Platform/UI/TabView.h"
#include "ControlTestSupport.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace test {

// Records the delegate calls in order; `refuse` names an item not to select.
class TabRecorder : public Object, public TabViewDelegate {
    PLAT_OBJECT(TabRecorder, Object)
public:
    static Ref<TabRecorder> create()
    {
        // The class has no respondsToSelector of its own, so the selectors it answers are added to
        // its class object. This happens once, however many recorders are made, and before the
        // first one exists.
        staticClass().initializeOnce([] {
            for (const char* selector : { "tabView:shouldSelectTabViewItem:", "tabView:willSelectTabViewItem:",
                     "tabView:didSelectTabViewItem:", "tabViewDidChangeNumberOfTabViewItems:",
                     "tabView:willRemoveTabViewItem:", "tabView:didInsertTabViewItem:" })
                staticClass().addSelector(Selector(selector));
        });
        return makeObject<TabRecorder>();
    }
    bool tabViewShouldSelectTabViewItem(TabView&, TabViewItem* item) override
    {
        // The question is recorded before it is answered, so a refused selection still leaves its
        // "should" entry. The label is what gets compared with `refuse`.
        calls.push_back("should " + item->label());
        return item->label() != refuse;
    }
    void tabViewWillSelectTabViewItem(TabView&, TabViewItem* item) override
    {
        calls.push_back("will " + item->label());
    }
    void tabViewDidSelectTabViewItem(TabView&, TabViewItem* item) override { calls.push_back("did " + item->label()); }
    void tabViewDidChangeNumberOfTabViewItems(TabView& tabView) override
    {
        // The count is read during the call, so the entry shows whether the item list had already
        // changed when the notice came.
        calls.push_back("count " + std::to_string(tabView.numberOfTabViewItems()));
    }
    void tabViewWillRemoveTabViewItem(TabView& tabView, TabViewItem& item) override
    {
        // Looking the item up during the call proves the order: "(still in)" appears only if the
        // notice comes before the item leaves the list.
        calls.push_back(
            "will remove " + item.label() + (tabView.indexOfTabViewItem(item) != NotFound ? " (still in)" : ""));
    }
    void tabViewDidInsertTabViewItem(TabView& tabView, TabViewItem& item) override
    {
        // The index is looked up during the call too, so the entry shows that the item is already
        // in its place.
        calls.push_back("did insert " + item.label() + " at " + std::to_string(tabView.indexOfTabViewItem(item)));
    }
    std::vector<std::string> calls;
    std::string refuse;

protected:
    TabRecorder() = default;
};
PLAT_DEFINE_CLASS(TabRecorder)

// A view that takes the keyboard focus.
class FocusView : public View {
    PLAT_OBJECT(FocusView, View)
public:
    static Ref<FocusView> create(const Rect& frame) { return makeObject<FocusView>(frame); }
    // This answer sets the class apart from the plain View used beside it in the focus test, which
    // the focus passes over.
    bool acceptsFirstResponder() const override { return true; }

protected:
    explicit FocusView(const Rect& frame)
        : View(frame)
    {
    }
};
PLAT_DEFINE_CLASS(FocusView)

namespace {

    class TabViewTest : public ControlTest {
    protected:
        void SetUp() override
        {
            ControlTest::SetUp();
            // Makes room for the tab view at (10, 10) with its 300 × 200.
            window->setContentSize({ 400, 300 });
        }
        Ref<TabViewItem> item(const std::string& label)
        {
            // The label serves as the identifier as well, so tests can select by Value("Two") and
            // compare identifiers after decoding. The item's view starts at 10 × 10, so taking on
            // the content rectangle is a visible change.
            Ref<TabViewItem> tab = TabViewItem::create(Value(label));
            tab->setLabel(label);
            tab->setView(View::create(makeRect(0, 0, 10, 10)));
            return tab;
        }
        Ref<TabView> tabView(std::vector<std::string> labels)
        {
            // The items go in before any delegate is set, so a recorder attached later starts
            // without the calls of this set-up. The first item is already selected when the view
            // is returned.
            Ref<TabView> view = TabView::create(makeRect(10, 10, 300, 200));
            for (const std::string& label : labels)
                view->addTabViewItem(item(label));
            return place(view);
        }
        static std::string labels(const TabView& view)
        {
            // Joins the labels in item order with single spaces, as in "One Four", so one
            // comparison checks both the items and their order.
            std::string text;
            for (const Ref<TabViewItem>& tab : view.tabViewItems())
                text += (text.empty() ? "" : " ") + tab->label();
            return text;
        }
    };

    TEST_F(TabViewTest, TheFirstItemIsSelectedAndSelectionGoesThroughTheDelegate)
    {
        // Built by hand instead of with tabView(), because the delegate must be there before the
        // first item to hear of the automatic selection.
        Ref<TabView> view = TabView::create(makeRect(10, 10, 300, 200));
        Ref<TabRecorder> delegate = TabRecorder::create();
        view->setDelegate(delegate);
        view->addTabViewItem(item("One"));
        view->addTabViewItem(item("Two"));
        // The insert and count notices come before the selection. The second item brings just
        // those two notices, as something is selected by then.
        EXPECT_EQ(delegate->calls,
            (std::vector<std::string> { "did insert One at 0", "count 1", "should One", "will One", "did One",
                "did insert Two at 1", "count 2" }));
        EXPECT_EQ(view->selectedTabViewItem()->label(), "One");
        // The subviews hold the selected item's view alone; those of the other items stay out of
        // the tab view.
        EXPECT_EQ(view->subviews(), (std::vector<Ref<View>> { view->tabViewItemAtIndex(0)->view() }));
        EXPECT_EQ(view->tabViewItemAtIndex(0)->tabState(), TabState::Selected);

        delegate->calls.clear();
        delegate->refuse = "Two";
        // A refusal ends the selection at once: "should" is recorded, no "will" or "did" follows,
        // and the old item stays selected.
        view->selectTabViewItemAtIndex(1);
        EXPECT_EQ(view->selectedTabViewItem()->label(), "One");
        EXPECT_EQ(delegate->calls, (std::vector<std::string> { "should Two" }));
        delegate->refuse.clear();
        view->selectTabViewItemWithIdentifier(Value("Two"));
        EXPECT_EQ(view->selectedTabViewItem()->label(), "Two");
        EXPECT_EQ(view->subviews().front(), view->tabViewItemAtIndex(1)->view());
        // The item's view was made 10 × 10, so the match shows that selecting fits it to the
        // content area.
        EXPECT_EQ(view->subviews().front()->frame(), view->contentRect());
        view->selectTabViewItemAtIndex(7);
        EXPECT_EQ(view->selectedTabViewItem()->label(), "Two") << "outside the items: nothing";
    }

    TEST_F(TabViewTest, RemovingAsksFirstAndSelectsTheNeighbour)
    {
        Ref<TabView> view = tabView({ "One", "Two", "Three" });
        Ref<TabRecorder> delegate = TabRecorder::create();
        view->setDelegate(delegate);
        // The middle item is selected so that it has a neighbour on both sides. Clearing the calls
        // then leaves just those of the removal.
        view->selectTabViewItemAtIndex(1);
        delegate->calls.clear();
        // This reference keeps the item alive, so that its links to the tab view can be examined
        // after the removal.
        Ref<TabViewItem> two = view->tabViewItemAtIndex(1);
        view->removeTabViewItem(two);
        // With Two gone, Three moves down to index 1 and takes the selection. The delegate hears
        // of the removal while Two is still in, then of the new count, and is then asked about
        // Three like for an ordinary selection.
        EXPECT_EQ(delegate->calls,
            (std::vector<std::string> {
                "will remove Two (still in)", "count 2", "should Three", "will Three", "did Three" }));
        EXPECT_FALSE(two->tabView());
        EXPECT_EQ(two->view()->superview(), nullptr);
        // The items are now One and Three, and index 1 is the selected Three. Nothing follows it,
        // so the selection falls back to One.
        view->removeTabViewItem(view->tabViewItemAtIndex(1));
        EXPECT_EQ(view->selectedTabViewItem()->label(), "One") << "the last one gone, the one before";
        view->insertTabViewItem(item("Four"), 99);
        EXPECT_EQ(labels(*view), "One Four") << "an index past the end adds at the end";
    }

    TEST_F(TabViewTest, TabsLieAlongTheirSideAndClicksSelectThem)
    {
        Ref<TabView> view = tabView({ "One", "Two", "Three" });
        struct Row {
            const char* name;
            TabViewType type;
            // True where the tabs lie side by side, false where they are stacked in a column.
            bool row;
        };
        const Row rows[] = {
            { "top", TabViewType::TopTabsBezelBorder, true },
            { "bottom", TabViewType::BottomTabsBezelBorder, true },
            { "left", TabViewType::LeftTabsBezelBorder, false },
            { "right", TabViewType::RightTabsBezelBorder, false },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            // The same view goes through all four sides, so the tab rectangles have to be worked
            // out afresh after each change of type.
            view->setTabViewType(row.type);
            EXPECT_EQ(view->_hasHorizontalOrientation(), row.row);
            const Rect first = view->rectOfTabAtIndex(0);
            const Rect second = view->rectOfTabAtIndex(1);
            if (row.row) {
                // Neighbouring tabs meet exactly, without gap or overlap. In a row they also share
                // the same top.
                EXPECT_EQ(maxX(first), minX(second));
                EXPECT_EQ(minY(first), minY(second));
            } else {
                EXPECT_EQ(maxY(first), minY(second));
            }
            EXPECT_FALSE(intersectsRect(view->contentRect(), first)) << "the content lies clear of the tabs";
            // The hit test must agree with the layout: the middle of the second rectangle finds
            // the second item.
            EXPECT_EQ(view->tabViewItemAtPoint({ midX(second), midY(second) }), view->tabViewItemAtIndex(1));
        }
        // Without tabs there is nothing to hit or to move between by keyboard, so the rectangles
        // are empty and the view declines the focus.
        view->setTabViewType(TabViewType::NoTabsBezelBorder);
        EXPECT_FALSE(view->_hasTabs());
        EXPECT_EQ(view->rectOfTabAtIndex(0), Rect {});
        EXPECT_FALSE(view->acceptsFirstResponder());

        view->setTabViewType(TabViewType::TopTabsBezelBorder);
        const Rect third = view->rectOfTabAtIndex(2);
        const Point press = view->convertPointToView({ midX(third), midY(third) }, nullptr);
        inject().mouseDown(*window, press);
        // The pointer leaves the tab and returns before the release. What counts is where the
        // button goes up, so the excursion does not cancel the selection.
        dragTo({ press.x, press.y + 100 });
        dragTo(press);
        inject().mouseUp(*window, press);
        run();
        EXPECT_EQ(view->selectedTabViewItem()->label(), "Three");
        inject().mouseDown(
            *window, view->convertPointToView({ midX(view->rectOfTabAtIndex(1)), midY(third) }, nullptr));
        // This press began on Two but is released 100 points away from the tabs. Besides keeping
        // Three selected, the tab must return to the background state and not stay pressed.
        inject().mouseUp(*window, { press.x, press.y + 100 });
        run();
        EXPECT_EQ(view->selectedTabViewItem()->label(), "Three") << "released away from the tab";
        EXPECT_EQ(view->tabViewItemAtIndex(1)->tabState(), TabState::Background);
    }

    TEST_F(TabViewTest, ArrowsMoveBetweenTabsAlongTheirRowOrColumn)
    {
        Ref<TabView> view = tabView({ "One", "Two", "Three" });
        // Key presses go to the first responder, so the tab view needs the focus before any arrow
        // is sent.
        ASSERT_TRUE(window->makeFirstResponder(view));
        // Key presses are injected as text, so the arrow's function-key character is written out
        // in UTF-8.
        const std::string right = [] {
            std::string s;
            appendUTF8(s, FunctionKey::RightArrow);
            return s;
        }();
        const std::string down = [] {
            std::string s;
            appendUTF8(s, FunctionKey::DownArrow);
            return s;
        }();
        inject().pressKey(*window, right);
        run();
        EXPECT_EQ(view->selectedTabViewItem()->label(), "Two");
        inject().pressKey(*window, down);
        run();
        EXPECT_EQ(view->selectedTabViewItem()->label(), "Two") << "Down is no move for tabs in a row";
        // The same key that was ignored in a row now moves from Two to Three, because the tabs
        // stand in a column.
        view->setTabViewType(TabViewType::LeftTabsBezelBorder);
        inject().pressKey(*window, down);
        run();
        EXPECT_EQ(view->selectedTabViewItem()->label(), "Three");
        inject().pressKey(*window, down);
        run();
        EXPECT_EQ(view->selectedTabViewItem()->label(), "Three") << "no wrapping";
    }

    TEST_F(TabViewTest, FocusInTheOldItemMovesIntoTheNewOne)
    {
        Ref<TabView> view = tabView({ "One", "Two" });
        Ref<FocusView> first = FocusView::create(makeRect(0, 0, 10, 10));
        // This view sits inside the first item, so selecting the other item takes the focused view
        // out of the tab view.
        view->tabViewItemAtIndex(0)->view()->addSubview(first);
        Ref<View> holder = view->tabViewItemAtIndex(1)->view();
        Ref<View> plain = View::create(makeRect(0, 0, 10, 10));
        Ref<FocusView> field = FocusView::create(makeRect(0, 10, 10, 10));
        holder->addSubview(plain);
        holder->addSubview(field);
        // The second item names `plain` as its initial responder, but that view does not take the
        // focus. The link to `field` gives the search somewhere to go on to.
        plain->setNextKeyView(field);
        view->tabViewItemAtIndex(1)->setInitialFirstResponder(plain);
        ASSERT_TRUE(window->makeFirstResponder(first));
        view->selectTabViewItemAtIndex(1);
        EXPECT_EQ(window->firstResponder(), field) << "the first view along the loop that takes the focus";

        // This view is in the window but not in the tab view, so changing items has no reason to
        // touch the focus.
        Ref<View> outside = FocusView::create(makeRect(0, 0, 5, 5));
        place(outside);
        ASSERT_TRUE(window->makeFirstResponder(outside));
        view->selectTabViewItemAtIndex(0);
        EXPECT_EQ(window->firstResponder(), outside) << "focus elsewhere stays there";
    }

    // The two archive formats. Each has its own archiver and unarchiver, and the tests below run
    // the same checks on both.
    enum class Form { Keyed, Sequential };

    TEST_F(TabViewTest, TheArchiveKeepsItemsAndSelection)
    {
        for (Form form : { Form::Keyed, Form::Sequential }) {
            SCOPED_TRACE(form == Form::Keyed ? "keyed" : "sequential");
            Ref<TabView> view = tabView({ "One", "Two", "Three" });
            // The third item is chosen because a tab view selects its first by itself; a decoded
            // "Three" must therefore come from the archive.
            view->selectTabViewItemAtIndex(2);
            view->setTabViewType(TabViewType::LeftTabsBezelBorder);
            view->setDrawsBackground(false);
            const Value root(view);
            auto data = form == Form::Keyed ? KeyedArchiver::archivedData(root) : Archiver::archivedData(root);
            ASSERT_TRUE(data);
            Value decoded
                = form == Form::Keyed ? KeyedUnarchiver::unarchivedObject(*data) : Unarchiver::unarchivedObject(*data);
            // The cast gives null for an object of another kind, which the assertion catches
            // before the copy is used.
            Ref<TabView> copy = objectCast<TabView>(decoded.object());
            ASSERT_TRUE(copy);
            EXPECT_EQ(labels(*copy), "One Two Three");
            ASSERT_TRUE(copy->selectedTabViewItem());
            EXPECT_EQ(copy->selectedTabViewItem()->label(), "Three");
            EXPECT_EQ(copy->selectedTabViewItem()->identifier(), Value("Three"));
            EXPECT_EQ(copy->subviews().size(), 1u) << "only the selected item's view";
            EXPECT_EQ(copy->tabViewType(), TabViewType::LeftTabsBezelBorder);
            EXPECT_FALSE(copy->drawsBackground());
            // Clears the window for the next format, which places a tab view of its own.
            view->removeFromSuperview();
        }
    }

    // Writes a tab view's archive with other things in its item list and selection.
    class HostileTabView : public TabView {
        PLAT_OBJECT(HostileTabView, TabView)
    public:
        // The values are stored unchecked, so that indexes, types and objects a real tab view
        // would not hold can reach the archive.
        static Ref<HostileTabView> create(Array items, std::int64_t selected, std::int64_t type)
        {
            auto view = makeObject<HostileTabView>();
            view->m_list = std::move(items);
            view->m_index = selected;
            view->m_type = type;
            return view;
        }
        void encodeWithCoder(Coder& coder) const override
        {
            // View's part is written directly, passing over TabView's own encoding. What follows
            // takes its place and has to use the keys, or the order, that TabView reads.
            View::encodeWithCoder(coder);
            const Value list(m_list);
            if (coder.allowsKeyedCoding()) {
                coder.encodeObject(list, "TabViewItems");
                coder.encodeInt64(m_index, "TabViewSelectedIndex");
                coder.encodeInt64(m_type, "TabViewType");
                return;
            }
            const Value noFont;
            const std::int64_t none = 0;
            // The sequential format has no keys, so order and kinds must match: two objects, then
            // four 64-bit integers. Values are passed by address, which is why the constants need
            // variables of their own.
            coder.encodeValues("@@qqqq", &list, &noFont, &m_index, &m_type, &none, &none);
        }

    protected:
        HostileTabView()
            : TabView(Rect {})
        {
        }

    private:
        Array m_list;
        std::int64_t m_index {};
        std::int64_t m_type {};
    };
    PLAT_DEFINE_CLASS(HostileTabView)

    TEST_F(TabViewTest, HostileArchivesAreCheckedByKindAndBounds)
    {
        // Shared between rows, and listed twice in one of them, so that the same object really
        // occurs two times in an archive.
        Ref<TabViewItem> one = item("One");
        struct Row {
            const char* name;
            Array items;
            std::int64_t selected;
            std::int64_t type;
            std::string labels;
            // Empty where nothing may be selected after decoding.
            std::string selectedLabel;
        };
        // The selected index counts positions in the archived list, before unfit entries are
        // dropped. With a view at 0 and One at 1, index 1 still selects One though it ends up
        // first. With One listed twice, index 1 names the dropped repeat, so nothing is selected.
        // Type 77 falls back to tabs on top.
        const Row rows[] = {
            { "a view among the items", { Value(View::create()), Value(one) }, 1, 0, "One", "One" },
            { "a selection past the end", { Value(item("A")), Value(item("B")) }, 9, 0, "A B", "" },
            { "a negative selection", { Value(item("A")) }, -3, 0, "A", "" },
            { "an item named twice", { Value(one), Value(one) }, 1, 0, "One", "" },
            { "a type out of range", { Value(item("A")) }, 0, 77, "A", "A" },
            { "no list at all", {}, 0, 0, "", "" },
        };
        for (Form form : { Form::Keyed, Form::Sequential }) {
            for (const Row& row : rows) {
                SCOPED_TRACE(std::string(form == Form::Keyed ? "keyed, " : "sequential, ") + row.name);
                // Archived under TabView's name, so the unarchiver makes an ordinary TabView and
                // runs its decoding on these contents.
                HostileTabView::staticClass().setArchivedName("TabView");
                const Value root(HostileTabView::create(row.items, row.selected, row.type));
                auto data = form == Form::Keyed ? KeyedArchiver::archivedData(root) : Archiver::archivedData(root);
                // Taken back before the assertion below, which could leave the test early and let
                // the borrowed name stay on the class.
                HostileTabView::staticClass().setArchivedName("");
                ASSERT_TRUE(data);
                Error error;
                Value value = form == Form::Keyed ? KeyedUnarchiver::unarchivedObject(*data, &error)
                                                  : Unarchiver::unarchivedObject(*data, &error);
                Ref<TabView> decoded = value.objectAs<TabView>();
                // Picks out the row that has a view in its list. The keyed form fails as a whole
                // with an error there, while the sequential form drops the wrong object and
                // decodes the rest, so it goes on to the checks below.
                if (form == Form::Keyed && row.items.size() == 2 && !row.items[0].objectAs<TabViewItem>()) {
                    EXPECT_FALSE(decoded) << "a keyed archive refuses an object of the wrong kind";
                    EXPECT_FALSE(error.isNull());
                    continue;
                }
                ASSERT_TRUE(decoded) << error.localizedDescription();
                EXPECT_EQ(labels(*decoded), row.labels);
                EXPECT_EQ(
                    decoded->selectedTabViewItem() ? decoded->selectedTabViewItem()->label() : "", row.selectedLabel);
                EXPECT_EQ(decoded->tabViewType(), TabViewType::TopTabsBezelBorder);
                // Showing the decoded view takes it through layout and drawing, where a bad index
                // or item left inside would be used.
                window->contentView()->addSubview(decoded);
                window->display();
                decoded->removeFromSuperview();
            }
        }
    }

} // namespace
} // namespace test
