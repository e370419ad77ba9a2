// The archives of views, controls, boxes, colours and fonts: round trips, and damaged archives
// that must read as sensible values or fail cleanly.
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/ColorSpace.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/PatternColor.h"
#include "Platform/Graphics/TextContainer.h"
#include "Platform/UI/Box.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/LevelIndicator.h"
#include "Platform/UI/OutlineView.h"
#include "Platform/UI/Panel.h"
#include "Platform/UI/PopUpButton.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Scroller.h"
#include "Platform/UI/SplitView.h"
#include "Platform/UI/TableColumn.h"
#include "Platform/UI/TableRowView.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/VisualEffectView.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace plat;

namespace {

// The two archive formats. A keyed archive finds its values by name; a sequential one has to be
// read in the order it was written.
enum class Form { Keyed, Sequential };

const char* formName(Form form)
{
    return form == Form::Keyed ? "keyed" : "sequential";
}

// Archives the value in the given form. The classes are registered on each call, so a test need
// not do it first. A failure is recorded but does not stop the test: the caller gets an empty
// optional and has to check it before use.
std::optional<Data> archive(const Value& root, Form form)
{
    registerFoundationClasses();
    registerUIClasses();
    Error error;
    auto data = form == Form::Keyed ? KeyedArchiver::archivedData(root, &error) : Archiver::archivedData(root, &error);
    EXPECT_TRUE(data) << error.localizedDescription();
    return data;
}

// The error pointer is passed straight on; callers that do not need the reason leave it null.
Value unarchive(const Data& data, Form form, Error* error = nullptr)
{
    return form == Form::Keyed ? KeyedUnarchiver::unarchivedObject(data, error)
                               : Unarchiver::unarchivedObject(data, error);
}

// Writes the object and reads it back. Null stands for three cases: nothing was written, nothing
// could be read, or an object of another class came back. Callers therefore assert on the answer
// before they use it.
template <class T> Ref<T> roundTrip(const Ref<T>& object, Form form)
{
    auto data = archive(Value(object), form);
    return data ? objectCast<T>(unarchive(*data, form).object()) : nullptr;
}

// An object that writes whatever keys a test gives it under the archived name of a real class,
// so damaged archives are made the way real ones are.
class Forged : public Object {
    PLAT_OBJECT(Forged, Object)
public:
    // The writer is only stored here and runs during encoding, so whatever it captures by
    // reference must live until the archive has been made.
    static Ref<Forged> create(std::string archivedName, std::function<void(Coder&)> write)
    {
        auto forged = makeObject<Forged>();
        forged->m_name = std::move(archivedName);
        forged->m_write = std::move(write);
        return forged;
    }
    void encodeWithCoder(Coder& coder) const override
    {
        // The name is set on the class, not on this object, so it holds for all Forged objects
        // until it is set again. readForged puts it back after each archive.
        staticClass().setArchivedName(m_name);
        m_write(coder);
    }

private:
    std::string m_name;
    std::function<void(Coder&)> m_write;
};
PLAT_DEFINE_CLASS(Forged)

// What a forged keyed archive reads back as; the archived name is set while encoding, so the
// class name is written after it.
Value readForged(
    std::string archivedName, std::function<void(Coder&)> write, Form form = Form::Keyed, Error* error = nullptr)
{
    // Looked up before the next line moves the name away. The sequential path needs the class
    // further down.
    const Class* cls = ClassRegistry::classNamed(archivedName);
    auto data = archive(Value(Forged::create(std::move(archivedName), std::move(write))), form);
    // Restores the class's own name, so that the next sequential archive again starts with
    // "Forged", the name that is mapped below.
    Forged::staticClass().setArchivedName("Forged");
    // In a keyed archive the forged name is already in place of the class name, so plain
    // unarchiving finds the real class.
    if (!data || form == Form::Keyed)
        return data ? unarchive(*data, form, error) : Value();
    // A sequential archive names the class before the object writes itself.
    Ref<Unarchiver> unarchiver = Unarchiver::create(*data, error);
    // The unarchiver itself can fail to come up, in which case the reason is already in the
    // caller's error.
    if (!unarchiver)
        return {};
    // The data still says "Forged". The mapping is given to this one unarchiver and makes it build
    // the real class, whose decoding then reads what the writer wrote.
    unarchiver->decodeClassName("Forged", cls);
    Value decoded = unarchiver->decodeObject();
    // A failed decode is noted in the unarchiver, so its error has to be copied out for the
    // caller.
    if (unarchiver->failed())
        setError(error, unarchiver->error());
    return decoded;
}

// The root gets a button and a plain hidden view as subviews. Their different classes and settings
// let the checks at the end tell a lost class from a changed order.
TEST(ViewArchive, ViewsComeBackWithTheirSubviewsAndSettings)
{
    for (Form form : { Form::Keyed, Form::Sequential }) {
        SCOPED_TRACE(formName(form));
        Ref<View> root = View::create(makeRect(10, 20, 300, 200));
        // Moves the bounds away from the frame, so that the two rectangles are checked as separate
        // values and neither can be derived from the other.
        root->setBoundsOrigin({ 5, 5 });
        root->setAutoresizingMask(AutoresizingMask::WidthSizable | AutoresizingMask::MaxYMargin);
        root->setToolTip("Tracks");
        root->setAlphaValue(0.5);
        root->setAppearance(Appearance::named(Appearance::NameVibrantDark));
        Ref<Button> button = Button::create(makeRect(1, 2, 80, 26));
        button->setTitle("Go");
        root->addSubview(button);
        Ref<View> hidden = View::create(makeRect(100, 0, 10, 10));
        hidden->setHidden(true);
        root->addSubview(hidden);

        Ref<View> back = roundTrip(root, form);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->frame(), root->frame());
        EXPECT_EQ(back->bounds(), root->bounds());
        EXPECT_EQ(back->autoresizingMask(), root->autoresizingMask());
        EXPECT_EQ(back->toolTip(), "Tracks");
        EXPECT_EQ(back->alphaValue(), 0.5);
        EXPECT_EQ(back->appearance(), root->appearance());
        ASSERT_EQ(back->subviews().size(), 2u);
        Ref<Button> backButton = objectCast<Button>(back->subviews()[0]);
        ASSERT_TRUE(backButton) << "subviews keep their classes and order";
        EXPECT_EQ(backButton->title(), "Go");
        EXPECT_EQ(backButton->cell()->controlView(), backButton) << "the decoded cell belongs to its control";
        EXPECT_TRUE(back->subviews()[1]->isHidden());
    }
}

TEST(ViewArchive, DamagedGeometryReadsAsNothing)
{
    struct Row {
        const char* name;
        std::string frame;
    };
    const Row rows[] = {
        { "not a rectangle", "wide" },
        { "not a number", "{{nan, 0}, {10, 10}}" },
        { "beyond any screen", "{{0, 0}, {1e300, 10}}" },
        { "negative size", "{{0, 0}, {-5, 10}}" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The writer captures the row by reference, which holds because readForged has finished
        // encoding when it returns.
        Value decoded = readForged("View", [&](Coder& coder) {
            coder.encodeObject(Value(row.frame), "ViewFrame");
            // The alpha and the mask are damaged in each row along with the frame. NaN reads as an
            // alpha of 1. The mask -1 has all its bits set, and keeping the lowest six gives 63.
            coder.encodeDouble(std::numeric_limits<double>::quiet_NaN(), "ViewAlpha");
            coder.encodeInt64(-1, "ViewAutoresizingMask");
        });
        Ref<View> view = objectCast<View>(decoded.object());
        ASSERT_TRUE(view);
        EXPECT_EQ(view->frame(), Rect {});
        EXPECT_EQ(view->alphaValue(), 1.0);
        EXPECT_EQ(view->autoresizingMask(), 63u) << "only the six autoresizing bits are taken";
    }
}

TEST(ViewArchive, SubviewsMustBeViewsAndCellsMustBeCells)
{
    EXPECT_TRUE(readForged("View",
        [](Coder& coder) {
            // One wrong element costs the whole view: the decode answers null and does not just
            // leave the cell out.
            coder.encodeObject(Value(Array { Value(Cell::create()) }), "ViewSubviews");
        }).isNull())
        << "a keyed archive refuses a cell among the subviews";
    Value control
        = readForged("Control", [](Coder& coder) { coder.encodeObject(Value(View::create()), "ControlCell"); });
    EXPECT_TRUE(control.isNull()) << "and a view where the cell belongs";
    // An archive without a single key still decodes, unlike one with a wrong object under a key.
    Value plain = readForged("Control", [](Coder&) {});
    Ref<Control> decoded = objectCast<Control>(plain.object());
    ASSERT_TRUE(decoded) << "a control without a cell gets its class's cell";
    // isMemberOf asks for the exact class, so a subclass of Cell would not pass.
    EXPECT_TRUE(decoded->cell()->isMemberOf(Cell::staticClass()));
}

TEST(ViewArchive, CellsReadFromDamagedArchivesTakeSensibleValues)
{
    Value decoded = readForged("ButtonCell", [](Coder& coder) {
        // Each value is judged on its own: a number that names no case reads as that setting's
        // default, and the cell as a whole still decodes. The type 9, for example, becomes Text
        // and the alignment 77 becomes Natural.
        coder.encodeInt32(9, "CellType");
        coder.encodeInt64(ControlStateValue::Mixed, "CellState");
        coder.encodeInt32(77, "CellAlignment");
        coder.encodeInt32(-4, "CellControlSize");
        coder.encodeInt32(99, "ButtonType");
        coder.encodeInt32(3, "ButtonBezelStyle");
        coder.encodeInt32(12, "ButtonImagePosition");
        coder.encodeDouble(std::numeric_limits<double>::infinity(), "ButtonPeriodicDelay");
        coder.encodeDouble(-1, "ButtonPeriodicInterval");
        // A number where the title's text belongs gives an empty title. It does not fail the
        // decode.
        coder.encodeObject(Value(42), "ButtonTitle");
    });
    Ref<ButtonCell> cell = objectCast<ButtonCell>(decoded.object());
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->type(), CellType::Text);
    EXPECT_EQ(cell->state(), ControlStateValue::On) << "mixed without the mixed state is on";
    EXPECT_EQ(cell->alignment(), TextAlignment::Natural);
    EXPECT_EQ(cell->controlSize(), ControlSize::Regular);
    EXPECT_EQ(cell->buttonType(), ButtonType::MomentaryPushIn);
    EXPECT_EQ(cell->bezelStyle(), BezelStyle::Rounded) << "3 names no bezel this layer draws";
    EXPECT_EQ(cell->imagePosition(), CellImagePosition::NoImage);
    // Both start at 0, which neither check accepts, so the getter must have written them. The
    // infinite delay reads as 0.4 and the interval of -1 as 0.075.
    double delay = 0, interval = 0;
    cell->getPeriodicDelay(&delay, &interval);
    EXPECT_EQ(delay, 0.4);
    EXPECT_EQ(interval, 0.075);
    EXPECT_EQ(cell->title(), "");
}

TEST(ViewArchive, BoxesKeepTheirContentViewAndTitle)
{
    for (Form form : { Form::Keyed, Form::Sequential }) {
        SCOPED_TRACE(formName(form));
        Ref<Box> box = Box::create(makeRect(0, 0, 200, 100));
        box->setTitle("Audio");
        box->setTitlePosition(TitlePosition::BelowTop);
        box->setContentViewMargins({ 8, 3 });
        box->setBoxType(BoxType::Custom);
        box->setFillColor(Color::sRGB(0.1, 0.2, 0.3));
        box->setBorderWidth(2);
        box->contentView()->addSubview(View::create(makeRect(1, 1, 20, 20)));
        Ref<Box> back = roundTrip(box, form);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->title(), "Audio");
        EXPECT_EQ(back->titlePosition(), TitlePosition::BelowTop);
        EXPECT_EQ(back->contentViewMargins(), (Size { 8, 3 }));
        EXPECT_EQ(back->boxType(), BoxType::Custom);
        EXPECT_EQ(back->borderWidth(), 2);
        ASSERT_TRUE(back->fillColor());
        EXPECT_TRUE(back->fillColor()->isEqual(*box->fillColor()));
        // The content view is both a subview and a reference of its own in the box. A count of 1
        // shows that the two came back as one object and not as a view and its double.
        ASSERT_EQ(back->subviews().size(), 1u);
        EXPECT_EQ(back->contentView(), back->subviews()[0]) << "the content view is the decoded subview";
        EXPECT_EQ(back->contentView()->frame(), box->contentView()->frame());
        EXPECT_EQ(back->contentView()->subviews().size(), 1u);
    }
    // The view is named as the content view, but no list of subviews holds it.
    Value foreign
        = readForged("Box", [](Coder& coder) { coder.encodeObject(Value(View::create()), "BoxContentView"); });
    Ref<Box> box = objectCast<Box>(foreign.object());
    ASSERT_TRUE(box);
    ASSERT_TRUE(box->contentView()) << "a content view that is not a subview is replaced";
    // The replacement has to be attached to the box as well, not merely answered by contentView().
    EXPECT_EQ(box->contentView()->superview(), box);
}

TEST(ViewArchive, LevelIndicatorsKeepTheirLevels)
{
    for (Form form : { Form::Keyed, Form::Sequential }) {
        SCOPED_TRACE(formName(form));
        // The five numbers set below, 10, 7, 9, 11 and 6, all differ, so a value read into the
        // wrong setting shows up. That matters most in the sequential form, where order alone
        // tells them apart.
        Ref<LevelIndicatorCell> cell = LevelIndicatorCell::createWithStyle(LevelIndicatorStyle::DiscreteCapacity);
        cell->setMaxValue(10);
        cell->setWarningValue(7);
        cell->setCriticalValue(9);
        cell->setNumberOfTickMarks(11);
        cell->setDoubleValue(6);
        Ref<LevelIndicatorCell> back = roundTrip(cell, form);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->levelIndicatorStyle(), LevelIndicatorStyle::DiscreteCapacity);
        EXPECT_EQ(back->maxValue(), 10);
        EXPECT_EQ(back->warningValue(), 7);
        EXPECT_EQ(back->criticalValue(), 9);
        EXPECT_EQ(back->numberOfTickMarks(), 11);
        EXPECT_EQ(back->doubleValue(), 6);
    }
}

TEST(ViewArchive, TextFieldCellsKeepTheirLookAndCopiesToo)
{
    registerUIClasses();
    // The class has to be known under this name as well, and as the very same class object. The
    // lookup comes before the first archive of this test, hence the registration above.
    EXPECT_EQ(ClassRegistry::classNamed("NSTextFieldCell"), &TextFieldCell::staticClass());
    Ref<TextFieldCell> cell = TextFieldCell::createTextCell("Scene 12");
    cell->setTextColor(Color::sRGB(0.9, 0.2, 0.1));
    cell->setBackgroundColor(Color::sRGB(0.1, 0.1, 0.3));
    cell->setDrawsBackground(true);
    cell->setBezeled(true);
    cell->setBezelStyle(TextFieldBezelStyle::Rounded);
    cell->setLineBreakMode(LineBreakMode::ByTruncatingTail);
    cell->_setVerticallyCentered(true);
    cell->setSendsActionOnEndEditing(true);
    cell->setAllowedInputSourceLocales({ std::string(AllRomanInputSourcesLocaleIdentifier) });
    // Shared by both round trips and by the copy. A failed ASSERT in a lambda leaves only the
    // lambda, so the test carries on after it.
    auto same = [&](const TextFieldCell& other) {
        EXPECT_EQ(other.stringValue(), "Scene 12");
        // The colours are checked for null before the lines below dereference them.
        ASSERT_TRUE(other.textColor() && other.backgroundColor());
        EXPECT_TRUE(other.textColor()->isEqual(*cell->textColor()));
        EXPECT_TRUE(other.backgroundColor()->isEqual(*cell->backgroundColor()));
        EXPECT_TRUE(other.drawsBackground());
        EXPECT_TRUE(other.isBezeled());
        EXPECT_EQ(other.bezelStyle(), TextFieldBezelStyle::Rounded);
        EXPECT_EQ(other.lineBreakMode(), LineBreakMode::ByTruncatingTail);
        EXPECT_TRUE(other._isVerticallyCentered());
        EXPECT_TRUE(other.sendsActionOnEndEditing());
        EXPECT_EQ(other.allowedInputSourceLocales(), cell->allowedInputSourceLocales());
    };
    for (Form form : { Form::Keyed, Form::Sequential }) {
        SCOPED_TRACE(formName(form));
        Ref<TextFieldCell> back = roundTrip(cell, form);
        ASSERT_TRUE(back);
        same(*back);
    }
    // Set on the original just before it is cloned, so the copy's answer shows that the flag is
    // not carried over with the other settings.
    cell->_setCurrentlyEditing(true);
    Ref<TextFieldCell> copy = objectCast<TextFieldCell>(cell->clone());
    ASSERT_TRUE(copy);
    same(*copy);
    EXPECT_FALSE(copy->_isCurrentlyEditing()) << "a copy edits nothing";

    // Odd values read as the defaults; locales that are not texts are left out.
    Value odd = readForged("TextFieldCell", [](Coder& coder) {
        // Neither 7 nor -3 names a style or mode, so they read as Square and ByClipping. From the
        // list of locales the text "en" stays and the number is dropped.
        coder.encodeInt32(7, "TextFieldCellBezelStyle");
        coder.encodeInt32(-3, "TextFieldCellLineBreakMode");
        coder.encodeObject(Value(Array { Value("en"), Value(42) }), "TextFieldCellAllowedInputSourceLocales");
    });
    Ref<TextFieldCell> read = objectCast<TextFieldCell>(odd.object());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bezelStyle(), TextFieldBezelStyle::Square);
    EXPECT_EQ(read->lineBreakMode(), LineBreakMode::ByClipping);
    EXPECT_EQ(read->allowedInputSourceLocales(), (std::vector<std::string> { "en" }));
    // A colour of another kind is a damaged archive.
    EXPECT_TRUE(readForged("TextFieldCell", [](Coder& coder) {
        // An object of the wrong class is treated more strictly than an odd number: the whole cell
        // is refused and no default colour takes its place.
        coder.encodeObject(Value("red"), "TextFieldCellTextColor");
    }).isNull());
}

TEST(ViewArchive, TextFieldsAndTextViewsKeepTheirSettings)
{
    for (Form form : { Form::Keyed, Form::Sequential }) {
        SCOPED_TRACE(formName(form));
        Ref<TextField> field = TextField::create(makeRect(4, 5, 120, 22));
        field->setStringValue("Take 3");
        // Turned off here and on the text view below, so that the round trip has to carry a false
        // answer through.
        field->setAutomaticTextCompletionEnabled(false);
        Ref<TextField> fieldBack = roundTrip(field, form);
        ASSERT_TRUE(fieldBack);
        EXPECT_EQ(fieldBack->stringValue(), "Take 3");
        EXPECT_TRUE(fieldBack->isEditable());
        EXPECT_TRUE(fieldBack->textFieldCell());
        EXPECT_FALSE(fieldBack->isAutomaticTextCompletionEnabled());

        Ref<TextView> view = TextView::create(makeRect(0, 0, 200, 80));
        view->setString("Notes\nsecond line");
        view->setFont(Font::boldSystemFontOfSize(15));
        view->setTextColor(Color::sRGB(0.7, 0.7, 0.7));
        view->setAlignment(TextAlignment::Center);
        view->setBackgroundColor(Color::sRGB(0.1, 0.1, 0.1));
        view->setDrawsBackground(false);
        view->setEditable(false);
        view->setTextContainerInset({ 4, 3 });
        view->setAutomaticTextCompletionEnabled(false);
        Ref<TextView> back = roundTrip(view, form);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->string(), "Notes\nsecond line");
        // Fonts and colours are compared by value, since a decoded object need not be the same
        // one.
        EXPECT_TRUE(back->font()->isEqual(*view->font()));
        EXPECT_TRUE(back->textColor()->isEqual(*view->textColor()));
        EXPECT_EQ(back->alignment(), TextAlignment::Center);
        EXPECT_TRUE(back->backgroundColor()->isEqual(*view->backgroundColor()));
        EXPECT_FALSE(back->drawsBackground());
        EXPECT_FALSE(back->isEditable());
        // Only editing was switched off, so the view must still be selectable after the round
        // trip.
        EXPECT_TRUE(back->isSelectable());
        EXPECT_EQ(back->textContainerInset(), (Size { 4, 3 }));
        EXPECT_FALSE(back->isAutomaticTextCompletionEnabled());
        // The inset of 4 is taken off at both sides of the frame's width: 200 - 8 = 192.
        EXPECT_EQ(back->textContainer()->size().width, 200 - 2 * 4) << "the container follows the frame";
    }
    // A damaged inset and colours of another kind keep the defaults.
    Value odd = readForged("TextView", [](Coder& coder) {
        // One number is negative and the other enormous, and the inset as a whole falls back to
        // zero.
        coder.encodeObject(Value("{-5, 1e300}"), "TextViewContainerInset");
        // A number in place of the text leaves the view empty but does not fail the decode.
        coder.encodeObject(Value(7), "TextViewText");
    });
    Ref<TextView> read = objectCast<TextView>(odd.object());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->textContainerInset(), (Size { 0, 0 }));
    EXPECT_EQ(read->string(), "");
    EXPECT_TRUE(read->isEditable());
}

TEST(ViewArchive, SubclassesWithoutTheirOwnDecodingComeBackAsThemselves)
{
    // Makes a new object for each form, so nothing is shared between the two passes. The flag says
    // whether the class can be read back at all.
    struct Row {
        std::function<Ref<Object>()> make;
        bool decodes;
    };
    // The makers below hold this by reference, so it has to stay alive as long as the rows do.
    const Rect frame = makeRect(3, 4, 120, 40);
    const Row rows[] = {
        { [&] { return PopUpButton::create(frame); }, true },
        { [] { return PopUpButtonCell::createTextCell("Rate"); }, true },
        { [] { return TableHeaderCell::createTextCell("Name"); }, true },
        { [&] { return SplitView::create(frame); }, true },
        { [&] { return Scroller::create(frame); }, true },
        { [&] { return ClipView::create(frame); }, true },
        { [&] { return TableRowView::create(frame); }, true },
        { [&] { return TableCellView::create(frame); }, true },
        { [&] { return VisualEffectView::create(frame); }, true },
        { [&] { return TableView::create(frame); }, true },
        { [&] { return OutlineView::create(frame); }, true },
        // Its clip view and scrollers are made by code; the archived ones would come back beside them.
        { [&] { return ScrollView::create(frame); }, false },
    };
    for (Form form : { Form::Keyed, Form::Sequential }) {
        for (const Row& row : rows) {
            Ref<Object> object = row.make();
            SCOPED_TRACE(std::string(formName(form)) + " " + object->className());
            // The class's own answer is compared with the table first, so a class that gains or
            // loses its decoding is noticed here, before the archive is read.
            EXPECT_EQ(object->objectClass().canDecode(), row.decodes);
            auto data = archive(Value(object), form);
            // Writing has to work even for the class that cannot be read back; the refusal comes
            // only when decoding.
            ASSERT_TRUE(data);
            Error error;
            Value back = form == Form::Keyed ? KeyedUnarchiver::unarchivedObject(*data, &error)
                                             : Unarchiver::unarchivedObject(*data, &error);
            if (!row.decodes) {
                EXPECT_TRUE(back.isNull());
                EXPECT_FALSE(error.isNull()) << "a class that cannot be read fails the decode cleanly";
                continue;
            }
            ASSERT_TRUE(back.object()) << error.localizedFailureReason();
            // The exact class is asked for: an object that came back as one of its base classes
            // fails here.
            EXPECT_TRUE(back.object()->isMemberOf(object->objectClass())) << back.object()->className();
            // The two cells in the table are not views and skip the check of the frame.
            if (Ref<View> view = objectCast<View>(back.object())) {
                EXPECT_EQ(view->frame(), frame);
            }
        }
    }
}

TEST(ViewArchive, TablesLetGoOfArchivedRowViews)
{
    for (Form form : { Form::Keyed, Form::Sequential }) {
        SCOPED_TRACE(formName(form));
        Ref<TableView> table = TableView::create(makeRect(0, 0, 200, 100));
        // The row view is added by hand, as no data source is set, so that the archive has one to
        // let go of.
        table->addSubview(TableRowView::create(makeRect(0, 0, 200, 20)));
        Ref<TableView> back = roundTrip(table, form);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->subviews().empty()) << "rows come from the data source";
        // No header was set on the original here, so the decoded table must have got its own.
        EXPECT_TRUE(back->headerView()) << "the header is made as for a new table";
    }
}

TEST(ColorArchive, ColoursComeBackEqual)
{
    // The three colours use different spaces with different numbers of components, and the first
    // has an alpha below 1.
    std::vector<Ref<Color>> colours { Color::sRGB(0.1, 0.2, 0.3, 0.4), Color::genericGray(0.5),
        Color::create(ColorSpace::genericCMYK(), { 0.1, 0.2, 0.3, 0.4 }, 1) };
    for (Form form : { Form::Keyed, Form::Sequential }) {
        for (const Ref<Color>& colour : colours) {
            SCOPED_TRACE(std::string(formName(form)) + " " + colour->description());
            Ref<Color> back = roundTrip(colour, form);
            ASSERT_TRUE(back);
            EXPECT_TRUE(back->isEqual(*colour));
        }
    }
}

TEST(ColorArchive, DamagedColoursAreRefused)
{
    // One forged colour per row, with the answer whether it may decode. Apart from the unknown
    // space, the rows are built on sRGB, which needs three numeric components.
    struct Row {
        const char* name;
        std::string space;
        Array components;
        double alpha;
        bool decodes;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The sound row comes first as a yardstick: it shows that the keys and the form of the forged
    // archive are right, so a refusal further down is due to what that row changes.
    const Row rows[] = {
        { "sound", "sRGB", { 0.5, 0.5, 0.5 }, 1, true },
        { "alpha beyond 1 is limited", "sRGB", { 0.5, 0.5, 0.5 }, 7, true },
        { "unknown space", "Imaginary", { 0.5 }, 1, false },
        { "too few components", "sRGB", { 0.5 }, 1, false },
        { "a component not a number", "sRGB", { 0.5, nan, 0.5 }, 1, false },
        { "a component of text", "sRGB", { 0.5, "red", 0.5 }, 1, false },
        { "alpha not a number", "sRGB", { 0.5, 0.5, 0.5 }, nan, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The components are an array of values, which lets a row put a NaN or a text among the
        // numbers.
        Value decoded = readForged("Color", [&](Coder& coder) {
            coder.encodeObject(Value(row.space), "ColorSpace");
            coder.encodeObject(Value(row.components), "ColorComponents");
            coder.encodeDouble(row.alpha, "ColorAlpha");
        });
        Ref<Color> colour = objectCast<Color>(decoded.object());
        EXPECT_EQ(bool(colour), row.decodes);
        // The colour is null in the rows that are refused. In the two others alpha must be at most
        // 1, so the 7 has to have been brought down.
        if (colour) {
            EXPECT_LE(colour->alphaComponent(), 1.0);
        }
    }
    auto bitmap = Bitmap::create(2, 2);
    Ref<PatternColor> pattern = PatternColor::create(bitmap->makeImage());
    ASSERT_TRUE(pattern);
    // The archiver is called directly because it throws here, whereas archive() expects to get
    // data back.
    EXPECT_ANY_THROW(KeyedArchiver::archivedData(Value(pattern))) << "pattern colours archive only themselves";
}

TEST(FontArchive, FontsComeBackAndOddSizesReadAsTheSystemSize)
{
    for (Form form : { Form::Keyed, Form::Sequential }) {
        SCOPED_TRACE(formName(form));
        // Family, size, weight and italic are all given, so the comparison below covers each of
        // them.
        Ref<Font> font = Font::create("DejaVu Sans", 17, FontWeight::Bold, ItalicFontMask);
        Ref<Font> back = roundTrip(font, form);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->isEqual(*font));
    }
    struct Row {
        const char* name;
        double size;
        std::int32_t weight;
        double expectedSize;
        FontWeight expectedWeight;
    };
    // A size that is no number or far too large reads as 13. The weight 12345 ends at Black, and
    // 640 settles on Semibold. In the last two rows the size of 12 stays, so a bad weight does not
    // disturb a sound size.
    const Row rows[] = {
        { "not a number", std::numeric_limits<double>::quiet_NaN(), 400, 13, FontWeight::Regular },
        { "enormous", 1e12, 400, 13, FontWeight::Regular },
        { "weight beyond black", 12, 12345, 12, FontWeight::Black },
        { "weight between two", 12, 640, 12, FontWeight::Semibold },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<Font> font = objectCast<Font>(readForged("Font", [&](Coder& coder) {
            coder.encodeObject(Value("No Such Family"), "FontFamily");
            coder.encodeDouble(row.size, "FontSize");
            coder.encodeInt32(row.weight, "FontWeight");
        }).object());
        ASSERT_TRUE(font);
        EXPECT_EQ(font->pointSize(), row.expectedSize);
        EXPECT_EQ(font->weight(), row.expectedWeight);
        // The forged family exists in no row, so each of them must end up with the system font's
        // family.
        EXPECT_EQ(font->familyName(), Font::systemFontOfSize(12)->familyName()) << "an unknown family falls back";
    }
}

// Windows and panels --------------------------------------------------------------------------------

using WindowArchive = test::UITest;

TEST_F(WindowArchive, WindowsAndPanelsComeBackDeferredWithTheirContentAndSettings)
{
    // The decoded style mask is compared with this value as a whole, so a lost bit or an added one
    // fails.
    const std::uint64_t style = WindowStyleMask::Titled | WindowStyleMask::Closable | WindowStyleMask::Resizable;
    for (Form form : { Form::Keyed, Form::Sequential }) {
        SCOPED_TRACE(formName(form));
        Ref<Panel> panel = Panel::create(makeRect(120, 80, 300, 200), style);
        panel->setTitle("Scopes");
        panel->setTitleVisibility(TitleVisibility::Hidden);
        panel->setMinSize({ 200, 113 });
        panel->setMaxSize({ 900, 700 });
        panel->setAlphaValue(0.75);
        panel->setOpaque(false);
        panel->setBackgroundColor(Color::sRGB(0.2, 0.3, 0.4, 0.5));
        panel->setHasShadow(false);
        panel->setMovableByWindowBackground(true);
        // Set against the panel's default, so that decoding has to store the false answer over
        // what a new panel starts with.
        panel->setHidesOnDeactivate(false);
        panel->setAcceptsMouseMovedEvents(true);
        panel->setIgnoresMouseEvents(true);
        panel->setAppearance(Appearance::named(Appearance::NameVibrantDark));
        panel->setFloatingPanel(true);
        panel->setBecomesKeyOnlyIfNeeded(true);
        panel->setWorksWhenModal(true);
        Ref<Button> button = Button::create(makeRect(10, 10, 80, 26));
        button->setTitle("Go");
        panel->contentView()->addSubview(button);
        // The panel is on screen while it is archived. The missing number and the hidden state of
        // the decoded one below therefore show that being ordered in is not part of the archive.
        panel->orderFront(nullptr);

        Ref<Panel> back = roundTrip(panel, form);
        panel->orderOut(nullptr);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->isMemberOf(Panel::staticClass()));
        EXPECT_EQ(back->windowNumber(), -1) << "made deferred, numbered when first ordered in";
        EXPECT_FALSE(back->isVisible());
        EXPECT_EQ(back->frame(), panel->frame());
        EXPECT_EQ(back->styleMask(), style);
        EXPECT_EQ(back->title(), "Scopes");
        EXPECT_EQ(back->titleVisibility(), TitleVisibility::Hidden);
        // The level was not set directly: it follows from making the panel a floating one, and
        // both have to come back together.
        EXPECT_EQ(back->level(), WindowLevel::Floating);
        EXPECT_EQ(back->minSize(), (Size { 200, 113 }));
        EXPECT_EQ(back->maxSize(), (Size { 900, 700 }));
        EXPECT_EQ(back->alphaValue(), 0.75);
        EXPECT_FALSE(back->isOpaque());
        EXPECT_TRUE(back->backgroundColor()->isEqual(*panel->backgroundColor()));
        EXPECT_FALSE(back->hasShadow());
        EXPECT_TRUE(back->isMovableByWindowBackground());
        EXPECT_FALSE(back->hidesOnDeactivate()) << "the archive's answer, not the panel's default";
        EXPECT_TRUE(back->acceptsMouseMovedEvents());
        EXPECT_TRUE(back->ignoresMouseEvents());
        EXPECT_EQ(back->appearance(), panel->appearance());
        EXPECT_TRUE(back->isFloatingPanel());
        EXPECT_TRUE(back->becomesKeyOnlyIfNeeded());
        EXPECT_TRUE(back->worksWhenModal());
        ASSERT_TRUE(back->contentView());
        // The content view must hang in the new window's own frame view, not just be stored as a
        // reference.
        EXPECT_EQ(back->contentView()->superview(), back->frameView());
        EXPECT_EQ(back->contentView()->frame(), panel->contentView()->frame());
        ASSERT_EQ(back->contentView()->subviews().size(), 1u);
        Ref<Button> backButton = objectCast<Button>(back->contentView()->subviews()[0]);
        ASSERT_TRUE(backButton);
        EXPECT_EQ(backButton->title(), "Go");
        // The link to the window has to reach down to the subviews of the content view as well.
        EXPECT_EQ(backButton->window(), back);

        // A plain window with its settings left alone. Its opacity and shadow must read as true,
        // where the panel's read as false, so a decoder that gave one fixed answer would fail on
        // one of them.
        Ref<Window> plain = roundTrip(makeWindow(makeRect(0, 0, 50, 40), WindowStyleMask::Borderless), form);
        ASSERT_TRUE(plain);
        EXPECT_TRUE(plain->isMemberOf(Window::staticClass()));
        EXPECT_EQ(stringFromRect(plain->frame()), "{{0, 0}, {50, 40}}");
        EXPECT_TRUE(plain->isOpaque());
        EXPECT_TRUE(plain->hasShadow());
        EXPECT_EQ(plain->titleVisibility(), TitleVisibility::Visible);
    }
}

TEST_F(WindowArchive, DamagedWindowArchivesFailWithTheReason)
{
    // Makes a writer for a given content rectangle. The text is captured by value because the
    // writer runs long after this call has returned.
    const auto rect = [](std::string text) {
        return [text](Coder& coder) { coder.encodeObject(Value(text), "WindowContentRect"); };
    };
    struct Row {
        const char* name;
        std::function<void(Coder&)> write;
        const char* reason;
    };
    const Row rows[] = {
        { "no content rectangle", [](Coder&) {}, "content rectangle" },
        { "a content rectangle of negative size", rect("{{0, 0}, {-10, 10}}"), "content rectangle" },
        { "a content rectangle beyond any screen", rect("{{0, 0}, {1e300, 10}}"), "content rectangle" },
        { "a colour for the content view",
            [&](Coder& coder) {
                // A sound rectangle is written first, as otherwise the decode would fail for the
                // lack of one and not for the colour.
                rect("{{0, 0}, {10, 10}}")(coder);
                coder.encodeObject(Value(Color::sRGB(1, 0, 0)), "WindowContentView");
            },
            "WindowContentView" },
        { "a view for the background colour",
            [&](Coder& coder) {
                // As in the row before, the rectangle is sound, so the view in the colour's place
                // is the one fault.
                rect("{{0, 0}, {10, 10}}")(coder);
                coder.encodeObject(Value(View::create()), "WindowBackgroundColor");
            },
            "WindowBackgroundColor" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Error error;
        // A new error for each row, so a reason left over from the row before cannot satisfy the
        // check below.
        EXPECT_TRUE(readForged("Window", row.write, Form::Keyed, &error).isNull());
        // Looks for a part of the reason only. For a wrong object this is the key's name, for a
        // missing or damaged rectangle the words for it.
        EXPECT_NE(error.localizedFailureReason().find(row.reason), std::string::npos) << error.localizedFailureReason();
    }

    // The sequential form names no classes for its slots: the window checks them itself.
    Error error;
    EXPECT_TRUE(readForged(
        "Window",
        [](Coder& coder) {
            const Value contentRect("{{0, 0}, {10, 10}}"), view(Color::sRGB(1, 0, 0)), none;
            const std::uint64_t mask = 0;
            // The groups, their type strings and their order have to match what the window reads,
            // as a sequential archive has no names to find a value by. This first group is the
            // content rectangle and the style mask.
            coder.encodeValues("@Q", &contentRect, &mask);
            // Five of the six objects are left empty, and the last one puts a colour where the
            // content view is read.
            coder.encodeValues("@@@@@@", &none, &none, &none, &none, &none, &view);
            const std::int64_t level = 0, flags = 0;
            const double alpha = 1;
            // The numbers after the objects are written too, so the archive is complete and the
            // colour stays its only fault.
            coder.encodeValues("qdq", &level, &alpha, &flags);
        },
        Form::Sequential, &error)
                    .isNull());
    // The reason speaks of the content view in plain words, whereas the keyed form names the key.
    EXPECT_NE(error.localizedFailureReason().find("content view"), std::string::npos) << error.localizedFailureReason();
    EXPECT_TRUE(readForged(
        "Panel",
        [](Coder& coder) {
            const Value contentRect("{{0, 0}, {10, 10}}");
            const std::uint64_t mask = 0;
            // Nothing follows the first group, so reading has to stop at the objects that come
            // next. The error still holds the earlier reason, which is why only the null answer is
            // checked.
            coder.encodeValues("@Q", &contentRect, &mask);
        },
        Form::Sequential, &error)
                    .isNull())
        << "an archive that ends early";

    // Cut anywhere, a real archive is refused without harm.
    Ref<Window> window = makeWindow(makeRect(10, 10, 200, 100));
    // A button in the content view gives the archive nested objects, so that cuts fall inside them
    // too.
    window->contentView()->addSubview(Button::create(makeRect(1, 1, 50, 20)));
    for (Form form : { Form::Keyed, Form::Sequential }) {
        std::optional<Data> data = archive(Value(window), form);
        ASSERT_TRUE(data);
        // Tries each seventh length from 0, the empty archive, upwards: 0, 7, 14 and so on. The
        // length stays below the full size, so the whole archive, which would decode, is never
        // among them.
        for (std::size_t cut = 0; cut < data->size(); cut += 7) {
            // A copy of the first bytes, so the data itself stays whole for the next cut.
            Data part(data->begin(), data->begin() + static_cast<std::ptrdiff_t>(cut));
            Error cutError;
            // A cut archive must give null as a whole; a window with a part of its content would
            // fail here. The message names the form and the length, which is enough to repeat the
            // case.
            EXPECT_TRUE(unarchive(part, form, &cutError).isNull()) << formName(form) << " cut at " << cut;
        }
    }
}

} // namespace
