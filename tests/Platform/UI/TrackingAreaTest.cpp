// Tracking areas: which entered, exited, moved and cursor-update events the pointer causes.
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

using namespace plat;

namespace test {
namespace {

    // Records "entered", "exited", "moved" and "cursor" for the events its areas send it, with the
    // tag of the area (its user info's "tag").
    class Owner : public View {
        PLAT_OBJECT(Owner, View)
    public:
        static Ref<Owner> create(const Rect& frame) { return makeObject<Owner>(frame); }
        void mouseEntered(const Ref<Event>& e) override { note("entered", e); }
        void mouseExited(const Ref<Event>& e) override { note("exited", e); }
        // Moves are logged without a tag or number, so a test with several areas cannot tell from
        // the log whose move it was.
        void mouseMoved(const Ref<Event>&) override { log.push_back("moved"); }
        void cursorUpdate(const Ref<Event>& e) override { note("cursor", e); }
        // Counts the requests and leaves the areas alone, so what a test added stays in place when
        // the geometry changes.
        void updateTrackingAreas() override { ++updates; }
        /// Adds an area over the rectangle (own coordinates).
        Ref<TrackingArea> track(const Rect& rect, std::uint64_t options, std::int64_t tag = 0)
        {
            // The view is the owner of its own areas, so their events come back to the handlers
            // above. The tag travels in the area's user info.
            Ref<TrackingArea> area = TrackingArea::create(rect, options, selfAs<Responder>(), { { "tag", tag } });
            addTrackingArea(area);
            return area;
        }
        std::vector<std::string> log;
        int updates {};

    protected:
        using View::View;

    private:
        // Builds one log entry: the kind of event, then the tag unless it is 0, then the tracking
        // number after a "#" unless that is 0. An area tagged 2 gives "entered 2"; an untagged
        // tracking rectangle numbered 5 gives "entered #5".
        void note(const char* what, const Ref<Event>& e)
        {
            Ref<TrackingArea> area = objectCast<TrackingArea>(e->trackingArea());
            std::string text = what;
            // The key is looked for before it is read, so an event without an area, or an area
            // without a tag, counts as tag 0.
            const std::int64_t tag
                = area && area->userInfo().contains("tag") ? area->userInfo().at("tag").integerValue() : 0;
            if (tag != 0)
                text += " " + std::to_string(tag);
            if (e->trackingNumber() != 0)
                text += " #" + std::to_string(e->trackingNumber());
            log.push_back(text);
        }
    };

    PLAT_DEFINE_CLASS(Owner)

    constexpr std::uint64_t EnteredExited = TrackingAreaOption::MouseEnteredAndExited;
    constexpr std::uint64_t Always = TrackingAreaOption::ActiveAlways;
    constexpr std::uint64_t KeyOnly = TrackingAreaOption::ActiveInKeyWindow;

    // Gives each test a key window with one Owner in it. The owner covers x from 50 to 150, so on
    // the row y = 80 the points 10 and 200 lie outside it while 60, 90 and 120 lie inside.
    class TrackingAreaTest : public UITest {
    protected:
        void SetUp() override
        {
            // The base fixture comes up first and goes down last, so the window lives wholly
            // within it.
            UITest::SetUp();
            window = makeWindow(makeRect(100, 100, 300, 200));
            window->makeKeyAndOrderFront(nullptr);
            owner = Owner::create(makeRect(50, 50, 100, 60));
            window->contentView()->addSubview(owner);
        }
        void TearDown() override
        {
            window->orderOut(nullptr);
            window = nullptr;
            owner = nullptr;
            UITest::TearDown();
        }
        /// Moves the pointer through the points (the window's base coordinates) and answers what
        /// the owner heard.
        std::vector<std::string> moveThrough(const Ref<Window>& in, std::initializer_list<Point> points)
        {
            // Earlier entries are dropped, so the answer holds just what these points caused.
            // Where the pointer was, and which areas it was in, still carries over from the call
            // before.
            owner->log.clear();
            for (Point p : points)
                inject().moveMouse(*in, p);
            // The moves are injected first and handled together here, so the log is complete only
            // after this call.
            handleEvents();
            return owner->log;
        }
        Ref<Window> window;
        Ref<Owner> owner;
    };

    using Log = std::vector<std::string>;

    TEST_F(TrackingAreaTest, OnePassThroughAnAreaEntersOnceAndExitsOnce)
    {
        // The move to 60 enters and the one to 200 exits. The points between stay inside and add
        // nothing; 149 still counts, as the right edge is at 150.
        owner->track(owner->bounds(), EnteredExited | Always);
        // Outside, then four moves inside, then out on the other side.
        EXPECT_EQ(moveThrough(window, { { 10, 80 }, { 60, 80 }, { 90, 80 }, { 120, 80 }, { 149, 80 }, { 200, 80 } }),
            (Log { "entered", "exited" }));
        EXPECT_EQ(moveThrough(window, { { 200, 90 }, { 250, 90 } }), Log {}) << "outside, nothing";
    }

    TEST_F(TrackingAreaTest, TheOptionsChooseTheEvents)
    {
        struct Row {
            const char* name;
            std::uint64_t options;
            Log expected;
        };
        // The points used below give one step outside, two inside and one outside again. The step
        // that enters counts as a move too, hence two "moved", while the step that leaves does
        // not.
        const Row rows[] = {
            { "entered and exited", EnteredExited | Always, { "entered", "exited" } },
            { "moves inside only", TrackingAreaOption::MouseMoved | Always, { "moved", "moved" } },
            { "cursor update on entry", TrackingAreaOption::CursorUpdate | Always, { "cursor" } },
            { "all of them", EnteredExited | TrackingAreaOption::MouseMoved | TrackingAreaOption::CursorUpdate | Always,
                { "entered", "cursor", "moved", "moved", "exited" } },
            { "no activity bit never fires", EnteredExited | TrackingAreaOption::MouseMoved, {} },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            Ref<TrackingArea> area = owner->track(owner->bounds(), row.options);
            EXPECT_EQ(moveThrough(window, { { 10, 80 }, { 60, 80 }, { 90, 80 }, { 200, 80 } }), row.expected);
            // Without this the next row would hear the events of both areas.
            owner->removeTrackingArea(area);
        }
    }

    TEST_F(TrackingAreaTest, AKeyWindowOnlyAreaStaysSilentInAWindowThatIsNotKey)
    {
        // Both areas cover the same rectangle and differ in when they are active, so the tags tell
        // which of them answered.
        owner->track(owner->bounds(), EnteredExited | KeyOnly, 1);
        owner->track(owner->bounds(), EnteredExited | Always, 2);
        Ref<Window> other = makeWindow(makeRect(500, 100, 100, 100));
        other->makeKeyAndOrderFront(nullptr);
        ASSERT_FALSE(window->isKeyWindow());
        EXPECT_EQ(moveThrough(window, { { 10, 80 }, { 60, 80 }, { 200, 80 } }), (Log { "entered 2", "exited 2" }));
        // Once the window is key, the pointer resting inside enters the key-only area at once, and
        // losing key status leaves it.
        moveThrough(window, { { 60, 80 } });
        owner->log.clear();
        window->makeKeyWindow();
        // No events are handled between the key change and this check, so the entry must be sent
        // during makeKeyWindow itself. The area tagged 2 adds nothing, since the pointer was
        // already inside it.
        EXPECT_EQ(owner->log, (Log { "entered 1" }));
        owner->log.clear();
        other->makeKeyWindow();
        EXPECT_EQ(owner->log, (Log { "exited 1" }));
        other->orderOut(nullptr);
    }

    TEST_F(TrackingAreaTest, LeavingForAnotherWindowExitsTheAreas)
    {
        owner->track(owner->bounds(), EnteredExited | Always);
        Ref<Window> other = makeWindow(makeRect(500, 100, 100, 100));
        other->orderFront(nullptr);
        moveThrough(window, { { 60, 80 } });
        // The point is in the other window's own coordinates. The earlier entry is cleared inside
        // moveThrough, which leaves the exit alone in the log.
        EXPECT_EQ(moveThrough(other, { { 10, 10 } }), (Log { "exited" }));
        other->orderOut(nullptr);
        // The display's own leave event does the same.
        moveThrough(window, { { 60, 80 } });
        owner->log.clear();
        Event::Fields leave;
        leave.type = EventType::MouseExited;
        leave.windowNumber = window->windowNumber();
        // No move is injected here: the event names the window by its number, and that alone must
        // end the stay in the area.
        m_server->injectEvent(Event::create(leave));
        handleEvents();
        EXPECT_EQ(owner->log, (Log { "exited" }));
    }

    TEST_F(TrackingAreaTest, DragsEnterAndExitButDoNotMove)
    {
        owner->track(owner->bounds(), EnteredExited | TrackingAreaOption::MouseMoved | Always);
        owner->log.clear();
        // The drag crosses the whole owner. The area asks for moves as well, so the missing
        // "moved" entries show that drag events do not count as moves.
        inject().drag(*window, { 10, 80 }, { 200, 80 }, 6);
        handleEvents();
        EXPECT_EQ(owner->log, (Log { "entered", "exited" }));
    }

    TEST_F(TrackingAreaTest, AnAreaAssumedInsideStartsWithItsExit)
    {
        // The first pointer position, at 10, is outside and counts as leaving, so an exit comes
        // with no entry before it. The move to 60 then enters as usual.
        owner->track(owner->bounds(), EnteredExited | Always | TrackingAreaOption::AssumeInside);
        EXPECT_EQ(moveThrough(window, { { 10, 80 }, { 60, 80 } }), (Log { "exited", "entered" }));
    }

    TEST_F(TrackingAreaTest, OnlyTheShownPartOfAnAreaCounts)
    {
        // The area reaches beyond the view, and its view is clipped by its superview.
        Ref<View> clip = View::create(makeRect(0, 0, 120, 200));
        // The clip view ends at x = 120 and the owner in it starts at 100, so only 100 to 120 is
        // shown. The area's rectangle runs from 100 - 50 = 50 to 250 in the same coordinates. That
        // puts 60 in the rectangle but not in the view, 115 in the shown part, and 150 in the view
        // but cut off.
        window->contentView()->addSubview(clip);
        Ref<Owner> clipped = Owner::create(makeRect(100, 50, 100, 60));
        clip->addSubview(clipped);
        clipped->addTrackingArea(
            TrackingArea::create(makeRect(-50, 0, 200, 60), EnteredExited | Always, clipped->selfAs<Responder>()));
        clipped->log.clear();
        inject().moveMouse(*window, { 60, 80 }); // inside the area's rectangle, outside the view
        inject().moveMouse(*window, { 115, 80 }); // inside the view's shown part
        inject().moveMouse(*window, { 150, 80 }); // inside the view, clipped away
        handleEvents();
        EXPECT_EQ(clipped->log, (Log { "entered", "exited" }));
        clipped->log.clear();
        clipped->setHidden(true);
        inject().moveMouse(*window, { 115, 80 });
        handleEvents();
        EXPECT_TRUE(clipped->log.empty()) << "a hidden view's areas are silent";
    }

    TEST_F(TrackingAreaTest, GeometryAndTreeChangesAskForTheAreasAgain)
    {
        // The checks are relative to this count, so requests made during the setup do not matter.
        const int before = owner->updates;
        owner->setFrameSize({ 120, 60 });
        EXPECT_EQ(owner->updates, before + 1);
        owner->removeFromSuperview();
        EXPECT_EQ(owner->updates, before + 2) << "leaving the window";
        window->contentView()->addSubview(owner);
        EXPECT_EQ(owner->updates, before + 3) << "joining it";
    }

    TEST_F(TrackingAreaTest, AnAreaInsideWhenItsViewLeavesStartsAfreshInTheNextWindow)
    {
        Ref<TrackingArea> area = owner->track(owner->bounds(), EnteredExited | Always);
        moveThrough(window, { { 60, 80 } });
        // The owner leaves with the pointer inside its area. That state must be forgotten here, or
        // the move to 200 below would log an exit.
        owner->removeFromSuperview();
        window->contentView()->addSubview(owner);
        EXPECT_EQ(moveThrough(window, { { 200, 80 }, { 60, 80 } }), (Log { "entered" }))
            << "no exit for an entry the new window never saw";
    }

    TEST_F(TrackingAreaTest, TrackingRectsAreKnownByNumber)
    {
        // In the window the left rectangle covers x from 50 to 90 and the right one 110 to 150. So
        // 60 is in the left, 100 in the gap between them and 120 in the right.
        const std::int64_t left = owner->addTrackingRect(makeRect(0, 0, 40, 60), owner, Value(7), false);
        const std::int64_t right = owner->addTrackingRect(makeRect(60, 0, 40, 60), owner, Value(), false);
        EXPECT_NE(left, 0);
        EXPECT_NE(left, right);
        ASSERT_EQ(owner->trackingAreas().size(), 2u);
        EXPECT_EQ(owner->trackingAreas()[0]->userData().integerValue(), 7);
        const std::string l = std::to_string(left), r = std::to_string(right);
        EXPECT_EQ(moveThrough(window, { { 10, 80 }, { 60, 80 }, { 100, 80 }, { 120, 80 }, { 200, 80 } }),
            (Log { "entered #" + l, "exited #" + l, "entered #" + r, "exited #" + r }));

        owner->removeTrackingRect(left);
        owner->removeTrackingRect(0); // no such rectangle: nothing
        // The number is already gone, and removing it again must not touch the right rectangle.
        owner->removeTrackingRect(left);
        EXPECT_EQ(owner->trackingAreas().size(), 1u);
        EXPECT_EQ(moveThrough(window, { { 10, 80 }, { 60, 80 }, { 120, 80 }, { 200, 80 } }),
            (Log { "entered #" + r, "exited #" + r }));
    }

    TEST_F(TrackingAreaTest, ATrackingRectAssumedInsideReportsTheFirstExit)
    {
        // The pointer is placed outside before the rectangle exists, and 20 is outside too, so the
        // exit can only come from the assumption passed as true.
        moveThrough(window, { { 10, 80 } });
        const std::int64_t tag = owner->addTrackingRect(owner->bounds(), owner, Value(), true);
        EXPECT_EQ(moveThrough(window, { { 20, 80 } }), (Log { "exited #" + std::to_string(tag) }));
    }

} // namespace
} // namespace test
