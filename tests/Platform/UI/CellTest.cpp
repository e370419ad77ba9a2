/*
 * Checks cells without a window: how a cell stores values and states, which flags exclude each
 * other, what a hit test reports, and what a copy or an archive carries over. The setters are
 * order-dependent, because a later one can change what an earlier one stored; the mixed state, for
 * one, has to be allowed before it is set. Text given to a cell with a formatter is parsed into an
 * object value, and text that the formatter refuses stays as text but is marked invalid.
 * TaggedCell and roundTrip() serve the copy and archive tests.
 */
#include "Platform/UI/Cell.h"
#include "Platform/Foundation/NumberFormatter.h"

#include <gtest/gtest.h>

namespace {

// One cell goes through three cases in turn: text without a formatter, text the formatter accepts
// and text it refuses. The last step shows that a refusal does not stick.
TEST(Cell, ValueThroughItsFormatter)
{
    auto cell = plat::Cell::createTextCell("hello");
    EXPECT_EQ(cell->objectValue(), plat::Value("hello"));
    EXPECT_TRUE(cell->hasValidObjectValue());
    EXPECT_EQ(cell->stringValue(), "hello");

    auto formatter = plat::NumberFormatter::create();
    // The lower limit is what makes "-3" fail later: it is a well-formed number, but below 0.
    formatter->setMinimum(0.0);
    cell->setFormatter(formatter);
    cell->setStringValue("12");
    // The text has become a number here, while stringValue() formats that number back to "12".
    EXPECT_EQ(cell->objectValue(), plat::Value(12));
    EXPECT_TRUE(cell->hasValidObjectValue());
    EXPECT_EQ(cell->stringValue(), "12");

    cell->setStringValue("-3");
    EXPECT_FALSE(cell->hasValidObjectValue()) << "refused text is kept, not valid";
    EXPECT_EQ(cell->objectValue(), plat::Value("-3"));
    EXPECT_EQ(cell->stringValue(), "-3");

    // Setting an object directly replaces the refused text and makes the cell valid again.
    cell->setObjectValue(plat::Value(7));
    EXPECT_TRUE(cell->hasValidObjectValue());
    EXPECT_EQ(cell->stringValue(), "7");
}

} // namespace

#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/ButtonCell.h"
#include "Platform/UI/Control.h"

namespace {

using namespace plat;

// Each row sets a state and reads back what was stored and what would come next. The cycle is off,
// on, off with two states, and off, on, mixed, off with three.
TEST(Cell, StatesFollowTheMixedSetting)
{
    struct Row {
        const char* name;
        bool allowsMixed;
        std::int64_t set;
        std::int64_t stored;
        std::int64_t next;
    };
    // With two states, anything that is not off is stored as on: both mixed and 7 come back as on,
    // and their next state is therefore off.
    static constexpr Row rows[] = {
        { "off", false, ControlStateValue::Off, ControlStateValue::Off, ControlStateValue::On },
        { "on, two states", false, ControlStateValue::On, ControlStateValue::On, ControlStateValue::Off },
        { "on, three states", true, ControlStateValue::On, ControlStateValue::On, ControlStateValue::Mixed },
        { "mixed", true, ControlStateValue::Mixed, ControlStateValue::Mixed, ControlStateValue::Off },
        { "mixed without the mixed state", false, ControlStateValue::Mixed, ControlStateValue::On,
            ControlStateValue::Off },
        { "any other number", false, 7, ControlStateValue::On, ControlStateValue::Off },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto cell = Cell::create();
        // Has to come before setState(): with mixed not yet allowed, a mixed state would be stored
        // as on and the fourth row would fail.
        cell->setAllowsMixedState(row.allowsMixed);
        cell->setState(row.set);
        EXPECT_EQ(cell->state(), row.stored);
        EXPECT_EQ(cell->nextState(), row.next);
    }
    auto cell = Cell::create();
    cell->setAllowsMixedState(true);
    cell->setState(ControlStateValue::Mixed);
    // The setting also acts on a state already stored, so the cell can never be left in a state it
    // does not allow.
    cell->setAllowsMixedState(false);
    EXPECT_EQ(cell->state(), ControlStateValue::On) << "dropping the mixed state leaves the cell on";
}

// nextState() answers what a click would lead to and leaves the state alone, which is why
// objectValue() still equals the starting state afterwards. Momentary types answer with the state
// they have, and a radio button that is on does not go off.
TEST(Cell, ButtonTypesDecideWhatAClickDoesToTheState)
{
    struct Row {
        const char* name;
        ButtonType type;
        std::int64_t from;
        std::int64_t next;
    };
    static constexpr Row rows[] = {
        { "momentary push keeps it", ButtonType::MomentaryPushIn, ControlStateValue::Off, ControlStateValue::Off },
        { "momentary change keeps it", ButtonType::MomentaryChange, ControlStateValue::On, ControlStateValue::On },
        { "on/off turns it on", ButtonType::OnOff, ControlStateValue::Off, ControlStateValue::On },
        { "toggle turns it off", ButtonType::Toggle, ControlStateValue::On, ControlStateValue::Off },
        { "switch turns it on", ButtonType::Switch, ControlStateValue::Off, ControlStateValue::On },
        { "radio stays on", ButtonType::Radio, ControlStateValue::On, ControlStateValue::On },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto cell = ButtonCell::create();
        cell->setButtonType(row.type);
        cell->setState(row.from);
        EXPECT_EQ(cell->nextState(), row.next);
        EXPECT_EQ(cell->objectValue(), Value(row.from)) << "a button's value is its state";
    }
}

// The steps build on one another in a single cell, so their order matters: each setter is called
// while the flag it must clear is on.
TEST(Cell, FlagsThatGoTogether)
{
    auto cell = Cell::create();
    cell->setEditable(true);
    EXPECT_TRUE(cell->isSelectable()) << "editable text is selectable";
    cell->setSelectable(false);
    EXPECT_FALSE(cell->isEditable()) << "text that cannot be selected cannot be edited";
    cell->setBezeled(true);
    cell->setBordered(true);
    EXPECT_FALSE(cell->isBezeled()) << "a border replaces the bezel";
    cell->setBezeled(true);
    EXPECT_FALSE(cell->isBordered()) << "and the other way round";
    EXPECT_EQ(cell->cellAttribute(CellAttribute::Highlighted), 0);
    // Attributes are a second way to the same settings: what is set by number here is read back
    // through the named getters.
    cell->setCellAttribute(CellAttribute::Highlighted, 1);
    EXPECT_TRUE(cell->isHighlighted());
    cell->setCellAttribute(CellAttribute::Disabled, 1);
    EXPECT_FALSE(cell->isEnabled());
    EXPECT_FALSE(cell->acceptsFirstResponder()) << "a disabled cell takes no focus";
    // Asking for an attribute that the cell's class does not have gives 0. A new button answers 1
    // to the same question below.
    EXPECT_EQ(cell->cellAttribute(CellAttribute::PushIn), 0) << "a plain cell has no push-in setting";
    auto button = ButtonCell::create();
    EXPECT_EQ(button->cellAttribute(CellAttribute::PushIn), 1);
    button->setCellAttribute(CellAttribute::ChangesContents, 1);
    // The mask picks out the contents bit, so other bits in showsStateBy() do not affect the
    // check.
    EXPECT_EQ(button->showsStateBy() & CellStyle::Contents, CellStyle::Contents);
}

TEST(Cell, HitTestsNameWhatLiesUnderThePointer)
{
    // Makes a left press at the given point; the other arguments are the same for every case.
    auto event = [](Point p) { return Event::mouseEvent(EventType::LeftMouseDown, p, 0, 0, 0, 0, 1, 1); };
    // Covers x from 10 to 110 and y from 10 to 30, so (50, 20) is inside and (5, 20) lies to the
    // left.
    const Rect frame = makeRect(10, 10, 100, 20);
    auto text = Cell::createTextCell("Name");
    EXPECT_EQ(text->hitTestForEvent(event({ 50, 20 }), frame, nullptr),
        CellHitResult::ContentArea | CellHitResult::TrackableArea);
    EXPECT_EQ(text->hitTestForEvent(event({ 5, 20 }), frame, nullptr), CellHitResult::None);
    // Editable text reports the editable area in place of the trackable one, not in addition to
    // it.
    text->setEditable(true);
    EXPECT_EQ(text->hitTestForEvent(event({ 50, 20 }), frame, nullptr),
        CellHitResult::ContentArea | CellHitResult::EditableTextArea);
    auto button = ButtonCell::create();
    // Disabling takes the trackable part away, but the pointer is still over the content, so the
    // result is not None.
    button->setEnabled(false);
    EXPECT_EQ(button->hitTestForEvent(event({ 50, 20 }), frame, nullptr), CellHitResult::ContentArea);
}

TEST(Cell, TypedTextIsCheckedThroughTheFormatter)
{
    auto cell = Cell::create();
    // Without a formatter there is nothing to refuse the text.
    EXPECT_TRUE(cell->isEntryAcceptable("anything"));
    auto formatter = NumberFormatter::create();
    formatter->setMinimum(0.0);
    cell->setFormatter(formatter);
    EXPECT_TRUE(cell->isEntryAcceptable("12"));
    EXPECT_FALSE(cell->isEntryAcceptable("-3"));
    // Starts as true so that the false checked below must have been written by the call.
    bool handled = true;
    EXPECT_FALSE(cell->_validateEntryString("-3", &handled));
    EXPECT_FALSE(handled);
}

// A cell class of the tests' own, copied as itself.
class TaggedCell : public ButtonCell {
    // The class adds no fields or overrides. It is there so that a copy made as a plain ButtonCell
    // would fail the cast in the copy test.
    PLAT_OBJECT(TaggedCell, ButtonCell)
public:
    static Ref<TaggedCell> create()
    {
        auto cell = makeObject<TaggedCell>();
        cell->initTextCell("Tagged");
        return cell;
    }
};
PLAT_DEFINE_CLASS(TaggedCell)

TEST(Cell, ACopyIsOfTheSameClassAndCarriesTheSettingsButNotTheView)
{
    auto cell = TaggedCell::create();
    auto target = Cell::create();
    auto view = Control::create(makeRect(0, 0, 50, 20));
    cell->setButtonType(ButtonType::OnOff);
    // Comes before the mixed state, which would otherwise be stored as on and not as mixed.
    cell->setAllowsMixedState(true);
    cell->setState(ControlStateValue::Mixed);
    cell->setTitle("Solo");
    cell->setAlternateTitle("Solo on");
    cell->setKeyEquivalent("s");
    cell->setBezelStyle(BezelStyle::SmallSquare);
    cell->setTag(42);
    cell->setTarget(target);
    cell->setAction(Selector("solo:"));
    cell->setControlSize(ControlSize::Small);
    cell->setPeriodicDelay(0.5, 0.1);
    auto formatter = NumberFormatter::create();
    cell->setFormatter(formatter);
    // The view, the highlight and the focus mark belong to a cell in use. They are set here so
    // that finding them unset in the copy proves they were left out, and not merely never set.
    cell->setControlView(view);
    cell->setHighlighted(true);
    cell->setShowsFirstResponder(true);

    // The cast gives null if the copy is of another class, and the assertion stops the test before
    // the null is used.
    Ref<TaggedCell> copy = objectCast<TaggedCell>(cell->clone());
    ASSERT_TRUE(copy) << "the copy is a TaggedCell";
    EXPECT_EQ(copy->buttonType(), ButtonType::OnOff);
    EXPECT_EQ(copy->state(), ControlStateValue::Mixed);
    EXPECT_EQ(copy->title(), "Solo");
    EXPECT_EQ(copy->alternateTitle(), "Solo on");
    EXPECT_EQ(copy->keyEquivalent(), "s");
    EXPECT_EQ(copy->bezelStyle(), BezelStyle::SmallSquare);
    EXPECT_EQ(copy->tag(), 42);
    // The target is the very same object in both cells, unlike the formatter, which is duplicated.
    EXPECT_EQ(copy->target(), target);
    EXPECT_EQ(copy->action(), Selector("solo:"));
    EXPECT_EQ(copy->controlSize(), ControlSize::Small);
    EXPECT_EQ(copy->font(), cell->font());
    // Both are returned through pointers, and they start at 0 so that values left unwritten would
    // show up as a mismatch.
    double delay = 0, interval = 0;
    copy->getPeriodicDelay(&delay, &interval);
    EXPECT_EQ(delay, 0.5);
    EXPECT_EQ(interval, 0.1);
    ASSERT_TRUE(copy->formatter());
    EXPECT_NE(copy->formatter(), formatter) << "the copy has a formatter of its own";
    EXPECT_FALSE(copy->controlView()) << "a copy belongs to no view until placed";
    EXPECT_FALSE(copy->isHighlighted());
    EXPECT_FALSE(copy->showsFirstResponder());
}

// Round trips through both archive forms; the archive classes are made by name.
Ref<Object> roundTrip(const Ref<Object>& object, bool keyed)
{
    // Done before any decoding. The calls are repeated on every round trip, so a test can use this
    // helper without setup of its own.
    registerFoundationClasses();
    registerGraphicsClasses();
    registerUIClasses();
    Error error;
    const std::optional<Data> data
        = keyed ? KeyedArchiver::archivedData(Value(object), &error) : Archiver::archivedData(Value(object), &error);
    // Google Test's ASSERT macros need a function that returns void. This one returns an object,
    // so a failure is recorded here and the null is returned by hand, which the caller's own
    // ASSERT_TRUE then stops at.
    EXPECT_TRUE(data) << error.localizedDescription();
    if (!data)
        return nullptr;
    const Value decoded
        = keyed ? KeyedUnarchiver::unarchivedObject(*data, &error) : Unarchiver::unarchivedObject(*data, &error);
    EXPECT_FALSE(decoded.isNull()) << error.localizedDescription();
    return decoded.object();
}

TEST(Cell, ArchivesKeepTheSettingsInBothForms)
{
    // The same settings go through both forms, so a field written in only one of them fails under
    // that form's trace name.
    for (bool keyed : { true, false }) {
        SCOPED_TRACE(keyed ? "keyed" : "sequential");
        auto cell = ButtonCell::create();
        cell->setButtonType(ButtonType::Switch);
        // Again before setState(), or the mixed state would be lost before anything is archived.
        cell->setAllowsMixedState(true);
        cell->setState(ControlStateValue::Mixed);
        cell->setTitle("Loop");
        cell->setEnabled(false);
        cell->setContinuous(true);
        // A negative tag checks that the sign survives the archive too.
        cell->setTag(-7);
        cell->setAction(Selector("loop:"));
        cell->sendActionOn(eventMask(EventType::LeftMouseDown));
        cell->setFont(Font::boldSystemFontOfSize(15));
        cell->setFocusRingType(FocusRingType::None);
        cell->setKeyEquivalent("l");
        cell->setKeyEquivalentModifierMask(ModifierFlag::Option);
        // These components are exact binary fractions, so they lose nothing even if stored in
        // single precision.
        cell->setBackgroundColor(Color::sRGB(0.25, 0.5, 0.75, 0.5));
        Ref<ButtonCell> back = objectCast<ButtonCell>(roundTrip(cell, keyed));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->buttonType(), ButtonType::Switch);
        EXPECT_EQ(back->state(), ControlStateValue::Mixed);
        EXPECT_EQ(back->title(), "Loop");
        EXPECT_FALSE(back->isEnabled());
        EXPECT_TRUE(back->isContinuous());
        EXPECT_EQ(back->tag(), -7);
        EXPECT_EQ(back->action(), Selector("loop:"));
        EXPECT_EQ(back->actionMask(), eventMask(EventType::LeftMouseDown));
        // The decoded font is compared by content, since decoding may yield another object; the
        // colour below is compared the same way.
        EXPECT_TRUE(back->font()->isEqual(*cell->font()));
        EXPECT_EQ(back->focusRingType(), FocusRingType::None);
        EXPECT_EQ(back->keyEquivalent(), "l");
        EXPECT_EQ(back->keyEquivalentModifierMask(), ModifierFlag::Option);
        ASSERT_TRUE(back->backgroundColor());
        EXPECT_TRUE(back->backgroundColor()->isEqual(*cell->backgroundColor()));
    }
}

} // namespace
