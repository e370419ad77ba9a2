/*
 * Checks events as values: the numbers behind their types and masks, the factories for mouse, key
 * and other events, and the copies made from an existing event. A factory given a type of another
 * kind returns null and reports an assertion failure, which a recorder collects for the test. The
 * last test covers the input state kept by Event's static functions, which is shared by the whole
 * process and so is put back at the end.
 */
#include "Platform/Foundation/Event.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(Event, NumbersThatArchivesAndHostsRelyOn)
{
    // A type's number is its bit position in the mask. The eleven types here fill bits 1 to 10 and
    // bit 13, which makes 0x27FE, so renumbering one of them changes the sum.
    EXPECT_EQ(
        eventMask(EventType::LeftMouseDown, EventType::LeftMouseUp, EventType::RightMouseDown, EventType::RightMouseUp,
            EventType::MouseMoved, EventType::LeftMouseDragged, EventType::RightMouseDragged, EventType::MouseEntered,
            EventType::MouseExited, EventType::KeyDown, EventType::PlatformDefined),
        0x27FEu);
    // The cast comes before the shift because bit 34 does not fit in a 32-bit integer.
    EXPECT_EQ(eventMask(EventType::Pressure), EventMask(1) << 34);
    EXPECT_EQ(eventMask(static_cast<EventType>(64)), 0u) << "no bit beyond the mask's width";
    // F1 and F35 lie 0x22, or 34, apart, which leaves exactly one code for each function key
    // between them.
    EXPECT_EQ(FunctionKey::F1, 0xF704);
    EXPECT_EQ(FunctionKey::F35, 0xF726);
    EXPECT_EQ(FunctionKey::ModeSwitch, 0xF747);
    EXPECT_EQ(ModifierFlag::DeviceIndependentMask & 0xFFFF, 0u);
    EXPECT_EQ(eventTypeName(EventType::ScrollWheel), "ScrollWheel");
    EXPECT_EQ(eventTypeName(static_cast<EventType>(99)), "Unknown");
}

TEST(Event, FactoriesFillTheFieldsOfTheirKind)
{
    auto down = Event::mouseEvent(EventType::LeftMouseDown, { 3, 4 }, ModifierFlag::Shift, 12.5, 7, 42, 2, 0.5f);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->locationInWindow(), (Point { 3, 4 }));
    EXPECT_EQ(down->modifierFlags(), ModifierFlag::Shift);
    EXPECT_EQ(down->timestamp(), 12.5);
    EXPECT_EQ(down->windowNumber(), 7);
    EXPECT_EQ(down->eventNumber(), 42);
    EXPECT_EQ(down->clickCount(), 2);
    EXPECT_EQ(down->pressure(), 0.5f);
    // Asking a mouse event for its characters gives an empty string instead of failing.
    EXPECT_EQ(down->characters(), "");

    // Up arrow with Function held, repeating.
    auto up = Event::keyEvent(
        EventType::KeyDown, {}, ModifierFlag::Function, 1, 7, "\xEF\x9C\x80", "\xEF\x9C\x80", KeyRepeat::Yes, 126);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->charactersIgnoringModifiers(), "\xEF\x9C\x80");
    EXPECT_TRUE(up->isARepeat());
    EXPECT_EQ(up->keyCode(), 126);

    auto deactivated = Event::otherEvent(
        EventType::PlatformDefined, {}, 0, 2, 0, PlatformDefinedSubtype::ApplicationDeactivated, 8, 9);
    ASSERT_TRUE(deactivated);
    // The 2 is the number of ApplicationDeactivated, given as the subtype; the values 8 and 9
    // after it are the two data fields.
    EXPECT_EQ(deactivated->subtype(), 2);
    EXPECT_EQ(deactivated->data1(), 8);
    EXPECT_EQ(deactivated->data2(), 9);
    EXPECT_NE(deactivated->description().find("PlatformDefined"), std::string::npos);
}

TEST(Event, FactoryOfTheWrongKindIsAProgrammingError)
{
    struct Row {
        const char* name;
        Ref<Event> (*make)();
    };
    // The lambdas capture nothing, so they convert to plain function pointers and the table can be
    // constexpr.
    static constexpr Row rows[] = {
        { "key type as mouse", [] { return Event::mouseEvent(EventType::KeyDown, {}, 0, 0, 0, 0, 1, 1); } },
        { "scroll as mouse", [] { return Event::mouseEvent(EventType::ScrollWheel, {}, 0, 0, 0, 0, 1, 1); } },
        { "mouse type as key",
            [] { return Event::keyEvent(EventType::LeftMouseUp, {}, 0, 0, 0, "a", "a", KeyRepeat::No, 0); } },
        { "key type as other", [] { return Event::otherEvent(EventType::KeyUp, {}, 0, 0, 0, 0, 0, 0); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new recorder for each row starts from zero, so one failure means this call reported
        // exactly once.
        test::ScopedAssertionRecorder recorder;
        EXPECT_EQ(row.make(), nullptr);
        ASSERT_EQ(recorder.failures().size(), 1u);
        EXPECT_EQ(recorder.failures()[0].file, "Platform/Foundation/Event");
    }
}

TEST(Event, ChangedCopiesLeaveTheOriginal)
{
    Event::Fields fields;
    fields.type = EventType::ScrollWheel;
    fields.deltaY = -3.5;
    fields.hasPreciseScrollingDeltas = true;
    fields.isDirectionInvertedFromDevice = true;
    // The 0x8 lies in the low 16 bits, outside DeviceIndependentMask. Replacing the flags with 0
    // must clear it too, while the scroll fields carry over to the copy.
    fields.modifierFlags = ModifierFlag::Command | ModifierFlag::Option | 0x8;
    auto scroll = Event::create(fields);

    auto plain = scroll->withModifierFlags(0);
    EXPECT_EQ(plain->modifierFlags(), 0u);
    EXPECT_EQ(scroll->modifierFlags(), ModifierFlag::Command | ModifierFlag::Option | 0x8);
    EXPECT_EQ(plain->deltaY(), -3.5);
    EXPECT_TRUE(plain->hasPreciseScrollingDeltas());
    EXPECT_TRUE(plain->isDirectionInvertedFromDevice());

    auto copy = objectCast<Event>(scroll->clone());
    ASSERT_TRUE(copy);
    // The clone is a separate object, so the two references differ although the fields agree.
    EXPECT_NE(copy, scroll);
    EXPECT_EQ(copy->deltaY(), -3.5);
}

TEST(Event, InputStateIsReadableWithoutAnyEvent)
{
    Event::setCurrentModifierFlags(ModifierFlag::Option);
    Event::setCurrentMouseLocation({ 10, 20 });
    Event::setCurrentPressedMouseButtons(MouseButton::Left | MouseButton::Right);
    EXPECT_EQ(Event::currentModifierFlags(), ModifierFlag::Option);
    EXPECT_EQ(Event::currentMouseLocation(), (Point { 10, 20 }));
    // Left and right are separate bits, 1 and 2 together, so both buttons held read as 3.
    EXPECT_EQ(Event::currentPressedMouseButtons(), 3u);
    // Without this the flags, location and buttons set above would still be seen by tests that run
    // later in the same process.
    Event::setCurrentModifierFlags(0);
    Event::setCurrentMouseLocation({});
    Event::setCurrentPressedMouseButtons(0);
}
