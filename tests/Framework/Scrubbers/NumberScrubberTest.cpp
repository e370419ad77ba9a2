// The number scrubber: the cell's clamping, increments and geometry; the control's keys, wheel,
// drags and clicks with the actions and brackets they send; heights; archives.
#include "ScrubbersTestSupport.h"

#include "Framework/Controls/HCButtonCell.h"
#include "Framework/Scrubbers/HCScrubber.h"
#include "Framework/Scrubbers/HCScrubberCell.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/EventQueue.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace plat;
using namespace scrubberstest;

namespace {

// Notes "start", "action <type>" and "end" as the scrubber sends them.
class Listener : public Object {
    PLAT_OBJECT(Listener, Object)
public:
    // The actions are registered on the class inside initializeOnce, so making a second listener
    // does not register them again. Each handler casts self back to Listener to reach the log of
    // the instance that was sent to, and returns a null object since these actions have no result.
    static Ref<Listener> create()
    {
        staticClass().initializeOnce([] {
            staticClass().addAction(Selector("startScrubberAction:"), [](Object& self, const Ref<Object>&) {
                static_cast<Listener&>(self).log.push_back("start");
                return Ref<Object>();
            });
            staticClass().addAction(Selector("endScrubberAction:"), [](Object& self, const Ref<Object>&) {
                static_cast<Listener&>(self).log.push_back("end");
                return Ref<Object>();
            });
            // The type is read while the action is being sent, because the scrubber sets it back
            // to 0 afterwards. A sender that is not an HCScrubber is logged as "action 9", which
            // matches none of the expected logs.
            staticClass().addAction(Selector("changed:"), [](Object& self, const Ref<Object>& sender) {
                auto scrubber = objectCast<HCScrubber>(sender);
                static_cast<Listener&>(self).log.push_back(
                    "action " + std::to_string(scrubber ? scrubber->actionType() : 9));
                return Ref<Object>();
            });
        });
        return makeObject<Listener>();
    }
    // Entries stand in order of arrival and pile up until a test clears them, so a test that
    // compares the whole log clears it just before the step it measures.
    std::vector<std::string> log;

protected:
    Listener() = default;
};

PLAT_DEFINE_CLASS(Listener)

using Log = std::vector<std::string>;

// Puts one scrubber in a window with a listener as its target. Tests either call the scrubber's
// handlers directly with events from key() and wheel(), or inject mouse and key input and let
// handleEvents() deliver it.
class NumberScrubberTest : public ScrubberTest {
protected:
    void SetUp() override
    {
        ScrubberTest::SetUp();
        window = makeWindow(makeRect(100, 100, 300, 120));
        // The frame covers x 20 to 170 and y 40 to 62, so the points used below, such as (60, 50)
        // and (95, 50), fall inside it. Moving the frame means moving those points too.
        scrubber = HCScrubber::create(makeRect(20, 40, 150, 22));
        window->contentView()->addSubview(scrubber);
        listener = Listener::create();
        scrubber->setTarget(listener);
        // Only the value action is configured here. The start and end messages reach the same
        // target under fixed selectors, which is why Listener has to register exactly those names.
        scrubber->setAction(Selector("changed:"));
        cell = scrubber->scrubberCell();
    }
    void TearDown() override
    {
        // The window leaves the screen before its reference is dropped, and the base teardown runs
        // last, mirroring SetUp.
        window->orderOut(nullptr);
        window = nullptr;
        scrubber = nullptr;
        ScrubberTest::TearDown();
    }
    // Builds a key press whose text is the UTF-8 form of c. Below 0x80 that is one byte; otherwise
    // the three-byte form is used, which suits 0x800 to 0xFFFF. For example 0xF700 becomes EF 9C
    // 80.
    Ref<Event> key(char16_t c, ModifierFlags flags)
    {
        std::string text;
        if (c < 0x80) {
            text = std::string(1, char(c));
        } else {
            text = { char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F)) };
        }
        return Event::keyEvent(EventType::KeyDown, {}, flags, 0, window->windowNumber(), text, text, KeyRepeat::No, 0);
    }
    // The continuous flag marks the deltas as precise, as a trackpad sends them; the default
    // stands for a notched wheel. The scrubber treats the sign of a horizontal delta differently
    // in the two cases.
    Ref<Event> wheel(double dx, double dy, bool continuous = false)
    {
        Event::Fields fields;
        fields.type = EventType::ScrollWheel;
        fields.deltaX = dx;
        fields.deltaY = dy;
        fields.hasPreciseScrollingDeltas = continuous;
        fields.windowNumber = window->windowNumber();
        return Event::create(std::move(fields));
    }
    Ref<Window> window;
    Ref<HCScrubber> scrubber;
    Ref<Listener> listener;
    // A plain pointer that keeps nothing alive: it is usable only while the scrubber holds its
    // cell.
    HCScrubberCell* cell {};
};

TEST_F(NumberScrubberTest, ValuesAreClampedToTheBounds)
{
    EXPECT_EQ(cell->minValue(), -100.0);
    EXPECT_EQ(cell->maxValue(), 100.0);
    struct Row {
        Value in;
        double out;
    };
    // The last row shows that text is converted to a number first and clamped after: "250" becomes
    // 250, then 100.
    const Row rows[] = { { Value(150.0), 100 }, { Value(-150.0), -100 }, { Value(42.0), 42 }, { Value("250"), 100 } };
    for (const Row& row : rows) {
        cell->setObjectValue(row.in);
        EXPECT_EQ(cell->doubleValue(), row.out);
    }
    // NaN compares false with both bounds, and also with itself, so the check needs isnan rather
    // than EXPECT_EQ.
    cell->setObjectValue(Value(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(std::isnan(cell->doubleValue())) << "a NaN passes";

    // Moving a bound clamps the value already held, without a new value being set: -5 rises to 0
    // here, and 50 falls to 10 below.
    cell->setObjectValue(Value(-5.0));
    cell->setMinValue(0);
    EXPECT_EQ(cell->doubleValue(), 0.0);
    cell->setObjectValue(Value(50.0));
    cell->setMaxValue(10);
    EXPECT_EQ(cell->doubleValue(), 10.0);
    // The maximum goes back up first so that 50 fits. The minimum of 200 is then accepted although
    // it exceeds the maximum, and the value ends at 100, not 200.
    cell->setMaxValue(100);
    cell->setObjectValue(Value(50.0));
    cell->setMinValue(200);
    EXPECT_EQ(cell->minValue(), 200.0);
    EXPECT_EQ(cell->doubleValue(), 100.0) << "crossed bounds: the maximum wins above it";

    // Uncrosses the bounds; while they were crossed, 12.5 would have ended at 100 as well.
    cell->setMinValue(-100);
    std::string text = "12.5";
    cell->setStringValue(&text);
    EXPECT_EQ(cell->doubleValue(), 12.5);
    std::string nonsense = "twelve";
    cell->setStringValue(&nonsense);
    EXPECT_EQ(cell->doubleValue(), 12.5) << "an unreadable text leaves the value";
    // Has to be alive during the call below, since it collects the assertion that the null string
    // raises.
    test::ScopedAssertionRecorder recorder;
    cell->setStringValue(static_cast<const std::string*>(nullptr));
    // Stops the test on a wrong count, so that the index on the next line is valid.
    ASSERT_EQ(recorder.failures().size(), 1u);
    EXPECT_EQ(recorder.failures()[0].description, "Invalid parameter not satisfying: formattedString != nil");
}

TEST_F(NumberScrubberTest, ModifiersChooseTheIncrement)
{
    struct Row {
        ModifierFlags flags;
        double increment;
    };
    // Shift scales the step by 10 and Option by 0.01, but together they give the normal 1, not
    // 0.1. Command has no effect on the size: with Shift it still gives 10.
    const Row rows[] = {
        { 0, 1 },
        { ModifierFlag::Shift, 10 },
        { ModifierFlag::Option, 0.01 },
        { ModifierFlag::Shift | ModifierFlag::Option, 1 },
        { ModifierFlag::Command | ModifierFlag::Shift, 10 },
    };
    for (const Row& row : rows)
        EXPECT_EQ(cell->incrementForModifierFlags(row.flags), row.increment) << row.flags;
}

TEST_F(NumberScrubberTest, CommandArrowsStepAndTheActionIsBracketed)
{
    // A full step would give 100.5, so the value stops at the maximum of 100. The action and its
    // brackets are sent even though the step was cut short.
    cell->setObjectValue(Value(99.5));
    scrubber->keyDown(key(FunctionKey::UpArrow, ModifierFlag::Command));
    EXPECT_EQ(cell->doubleValue(), 100.0);
    EXPECT_EQ(listener->log, (Log { "start", "action 3", "end" }));
    EXPECT_EQ(scrubber->actionType(), 0u) << "reset after the send";

    cell->setObjectValue(Value(50.0));
    scrubber->keyDown(key(FunctionKey::LeftArrow, ModifierFlag::Command | ModifierFlag::Shift));
    EXPECT_EQ(cell->doubleValue(), 40.0);
    // Each step starts from the last result: 40 less the normal 1 is 39, then less 0.01 is 38.99.
    // The last check allows a tolerance because 0.01 has no exact binary form.
    scrubber->keyDown(key(FunctionKey::LeftArrow, ModifierFlag::Command | ModifierFlag::Option | ModifierFlag::Shift));
    EXPECT_EQ(cell->doubleValue(), 39.0);
    scrubber->keyDown(key(FunctionKey::DownArrow, ModifierFlag::Command | ModifierFlag::Option));
    EXPECT_NEAR(cell->doubleValue(), 38.99, 1e-9);
}

TEST_F(NumberScrubberTest, TheWheelStepsByTheLargerDelta)
{
    window->makeKeyAndOrderFront(nullptr);
    // The scrubber acts on the wheel only as first responder, so the rows below depend on this
    // succeeding.
    ASSERT_TRUE(window->makeFirstResponder(scrubber));
    struct Row {
        const char* name;
        double dx, dy;
        bool continuous;
        double change;
    };
    // The delta with the larger magnitude gives the change, and one smaller than a step still
    // counts as a whole step in its direction. In the tie, 2 and -2 have equal size and the
    // vertical -2 is used.
    const Row rows[] = {
        { "a small delta is a whole step", 0, 0.2, false, 1 },
        { "and down", 0, -0.2, false, -1 },
        { "horizontal from a wheel", 3, 1, false, 3 },
        { "horizontal from a trackpad, negated", 3, 1, true, -3 },
        { "a tie takes the vertical", 2, -2, false, -2 },
        { "no delta, no step, but an action", 0, 0, false, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starting each row from zero makes the resulting value equal to the change.
        cell->setObjectValue(Value(0.0));
        listener->log.clear();
        scrubber->scrollWheel(wheel(row.dx, row.dy, row.continuous));
        EXPECT_EQ(cell->doubleValue(), row.change);
        EXPECT_EQ(listener->log, (Log { "start", "action 3", "end" }));
    }
    window->makeFirstResponder(nullptr);
    listener->log.clear();
    scrubber->scrollWheel(wheel(0, 1));
    EXPECT_TRUE(listener->log.empty()) << "not first responder: the enclosing view's";
}

TEST_F(NumberScrubberTest, ArrowsWithoutCommandAndDigitsStartEditingAndGoAgain)
{
    window->makeKeyAndOrderFront(nullptr);
    cell->setObjectValue(Value(12.0));
    for (char16_t c : { char16_t(FunctionKey::UpArrow), char16_t(u'7'), char16_t(u'-') }) {
        SCOPED_TRACE(int(c));
        // Empties the queue so that a key found in it afterwards can only be the one the scrubber
        // posted; keyDown is called directly and does not put it there.
        EventQueue::shared().reset();
        scrubber->keyDown(key(c, 0));
        EXPECT_TRUE(cell->_isEditing());
        // DistantPast makes this a poll: it returns null at once when no key is waiting, instead
        // of blocking the test.
        Ref<Event> next = app->nextEvent(eventMask(EventType::KeyDown), DistantPast, DefaultRunLoopMode, Dequeue::Yes);
        ASSERT_TRUE(next) << "the key goes back to the front of the queue";
        EXPECT_EQ(characterAt(next->characters(), 0), c);
        // Closes the edit so that the next key has to open one by itself.
        window->endEditingFor(scrubber);
    }
    EventQueue::shared().reset();
    // 13 is the carriage return. It opens the edit but, unlike the keys above, would mean
    // something else to the editor if it were delivered again.
    scrubber->keyDown(key(13, 0));
    EXPECT_TRUE(cell->_isEditing()) << "Return edits";
    EXPECT_FALSE(app->nextEvent(eventMask(EventType::KeyDown), DistantPast, DefaultRunLoopMode, Dequeue::Yes))
        << "and is not posted again";
    window->endEditingFor(scrubber);
}

TEST_F(NumberScrubberTest, ADragScrubsAlongTheAxisItFirstLeavesTheToleranceOn)
{
    window->makeKeyAndOrderFront(nullptr);
    cell->setObjectValue(Value(0.0));
    // 5 points to the right, in steps of 1: each step moves the value by one increment.
    inject().drag(*window, { 60, 50 }, { 65, 50 }, 5);
    handleEvents();
    EXPECT_GT(cell->doubleValue(), 0.0);
    EXPECT_FALSE(cell->isScrubbing());
    // Guards front() and back(), and the loop after them: with exactly two entries the loop body
    // does not run, and only the brackets are checked.
    ASSERT_GE(listener->log.size(), 2u);
    EXPECT_EQ(listener->log.front(), "start");
    EXPECT_EQ(listener->log.back(), "end");
    for (std::size_t i = 1; i + 1 < listener->log.size(); ++i)
        EXPECT_EQ(listener->log[i], "action 1");
    EXPECT_EQ(cell->state(), 0);

    EXPECT_TRUE(Cursor::pushedCursors().empty()) << "the drag cursors are popped";

    // Down 5 points while 1 to the side: vertical from then on, and down lowers the value. The
    // event that crosses the tolerance still counts its horizontal delta (+1), then 3 × -5.
    cell->setObjectValue(Value(0.0));
    // The moves pass (61, 45), (62, 40), (63, 35) and (64, 30), each one point across and five
    // down, so the sum is 1 - 15 = -14.
    inject().drag(*window, { 60, 50 }, { 64, 30 }, 4);
    handleEvents();
    EXPECT_EQ(cell->doubleValue(), -14.0);
    EXPECT_TRUE(Cursor::pushedCursors().empty());

    // The press left the target notified: a key step after it comes without a bracket.
    EXPECT_TRUE(cell->_targetNotified());
    listener->log.clear();
    // The same key on a fresh scrubber logs "start" and "end" around its action, as the
    // command-arrow test shows.
    scrubber->keyDown(key(FunctionKey::UpArrow, ModifierFlag::Command));
    EXPECT_EQ(listener->log, (Log { "action 3" }));
}

TEST_F(NumberScrubberTest, AnEditEndsHeardAndReturnSelects)
{
    window->makeKeyAndOrderFront(nullptr);
    cell->setObjectValue(Value(12.0));
    // The last argument is the click count. The point is the middle of the control, 20 + 150 / 2 =
    // 95, which keeps the click on the text and off the buttons at the ends.
    inject().click(*window, { 95, 50 }, 0, 2);
    handleEvents();
    ASSERT_TRUE(cell->_isEditing());
    EXPECT_EQ(cell->_previousValue(), 12.0);
    // Drops whatever the double click itself logged, leaving the messages of the edit.
    listener->log.clear();
    // The typed text replaces the old one: appended to 12 it would read 127 and be clamped to 100,
    // not give 7.
    inject().typeText(*window, "7");
    inject().pressKey(*window, "\r", 0, 36);
    handleEvents();
    EXPECT_EQ(cell->doubleValue(), 7.0);
    EXPECT_EQ(listener->log, (Log { "start", "action 2", "end" })) << "the edit's action carries its type";
    EXPECT_TRUE(cell->isHighlighted()) << "Return ends in the selected state";
    window->endEditingFor(scrubber);

    // Escape puts the text of the value at the start back.
    inject().click(*window, { 95, 50 }, 0, 2);
    handleEvents();
    ASSERT_TRUE(cell->_isEditing());
    // 99 lies within the bounds, so if Escape had committed it, the value would be 99 rather than
    // 7.
    inject().typeText(*window, "99");
    inject().pressKey(*window, "\x1b", 0, 53);
    handleEvents();
    EXPECT_EQ(cell->doubleValue(), 7.0);
}

TEST_F(NumberScrubberTest, ClicksSelectAndDoubleClicksEdit)
{
    window->makeKeyAndOrderFront(nullptr);
    inject().click(*window, { 95, 50 });
    handleEvents();
    EXPECT_TRUE(cell->isHighlighted()) << "a click selects";
    EXPECT_EQ(window->firstResponder(), scrubber);
    EXPECT_FALSE(cell->_isEditing());
    inject().click(*window, { 95, 50 }, 0, 2);
    handleEvents();
    EXPECT_TRUE(cell->_isEditing()) << "a double click edits";
    EXPECT_FALSE(cell->incrementButtonCell()->isEnabled()) << "the buttons wait meanwhile";
    window->endEditingFor(scrubber);
    // Leaves the edit state entirely before the triple click, since the last check could not
    // otherwise tell a new edit from the old one.
    cell->_exitEditState();
    inject().click(*window, { 95, 50 }, 0, 3);
    handleEvents();
    EXPECT_FALSE(cell->_isEditing()) << "a triple click does not edit";
}

TEST_F(NumberScrubberTest, HeightsFollowTheControlSize)
{
    struct Row {
        ControlSize size;
        double height;
    };
    for (const Row& row :
        { Row { ControlSize::Regular, 22 }, Row { ControlSize::Small, 19 }, Row { ControlSize::Mini, 16 } }) {
        scrubber->cell()->setControlSize(row.size);
        EXPECT_EQ(scrubber->_expectedHeight(), row.height);
        // 25 matches none of the three expected heights, so each archive holds a height that needs
        // correcting, while the width has to survive unchanged.
        scrubber->setFrameSize({ 150, 25 });
        Ref<HCScrubber> back = objectCast<HCScrubber>(roundTrip(scrubber, true));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->frame().size.height, row.height) << "a stored height is corrected";
        EXPECT_EQ(back->frame().size.width, 150.0);
    }
}

TEST_F(NumberScrubberTest, TheTintRedisplaysOnlyWhenItChanges)
{
    window->orderFront(nullptr);
    // Clears the display request pending from the window's first showing; without it
    // needsDisplay() would already be true.
    window->displayIfNeeded();
    scrubber->setTintIndex(0);
    EXPECT_FALSE(scrubber->needsDisplay());
    // The control turns 9 into 1, which differs from the current 0 and so asks for a redraw. The
    // cell's own setter keeps a 4 in the archive test, so the two do not share this limit.
    scrubber->setTintIndex(9);
    EXPECT_EQ(scrubber->tintIndex(), 1u);
    EXPECT_TRUE(scrubber->needsDisplay());
}

TEST_F(NumberScrubberTest, ArchivesKeepTheFlagsAndDefaultTheTuning)
{
    // All four settings differ from what a fresh cell holds, so a default coming back can be told
    // from a stored value.
    cell->setMinValue(0);
    cell->setNormalIncrement(5);
    cell->setTintIndex(4);
    cell->setAutorepeat(false);
    Error error;
    // The flag selects the keyed form, or the sequential one when false. The keyed form restores
    // the tint and autorepeat but leaves the minimum and increment at their defaults of -100 and
    // 1.
    auto keyed = objectCast<HCScrubberCell>(roundTrip(Ref<Object>(scrubber->cell()), true, &error));
    ASSERT_TRUE(keyed) << error.localizedDescription();
    EXPECT_EQ(keyed->minValue(), -100.0) << "written, not read";
    EXPECT_EQ(keyed->normalIncrement(), 1.0);
    EXPECT_EQ(keyed->tintIndex(), 4u);
    EXPECT_FALSE(keyed->autorepeat());
    EXPECT_TRUE(keyed->incrementButtonCell() && keyed->decrementButtonCell()) << "made anew";
    EXPECT_TRUE(keyed->isBezeled());

    auto sequential = objectCast<HCScrubberCell>(roundTrip(Ref<Object>(scrubber->cell()), false, &error));
    ASSERT_TRUE(sequential) << error.localizedDescription();
    EXPECT_EQ(sequential->minValue(), 0.0) << "the sequential form reads its record";
    EXPECT_EQ(sequential->normalIncrement(), 5.0);
    EXPECT_EQ(sequential->tintIndex(), 4u);
}

TEST_F(NumberScrubberTest, GeometryKeepsTheTextBetweenTheButtons)
{
    const Rect bounds = scrubber->bounds();
    const Rect left = cell->decrementButtonRectForBounds(bounds);
    const Rect right = cell->incrementButtonRectForBounds(bounds);
    EXPECT_EQ(left.origin.x, 3.5);
    EXPECT_EQ(left.origin.y, 3.5);
    // The same 3.5 inset applies at both ends: at a width of 150 the right button ends at 146.5.
    EXPECT_EQ(maxX(right), bounds.size.width - 3.5);
    const Rect text = cell->scrubberTextRectForBounds(bounds);
    EXPECT_GE(text.origin.x, maxX(left) + 2);
    EXPECT_LE(maxX(text), right.origin.x - 2);
    EXPECT_EQ(cell->drawingRectForBounds(bounds), text);
    // The two insets alone take 7 of the 20 points, and the buttons and the 2-point gaps have to
    // share the other 13. The answer is then an empty rectangle, not one of negative width.
    EXPECT_EQ(cell->scrubberTextRectForBounds(makeRect(0, 0, 20, 22)), Rect {}) << "too narrow: no text";
    const Size natural = cell->cellSizeForBounds(bounds);
    // Measures the default minimum because its minus sign makes it longer than 100. The natural
    // width has to hold that text plus 8 points, rounded up.
    EXPECT_GE(natural.width, std::ceil(cell->_qorScrubberTextWidthForValue(-100) + 8));
}

} // namespace
