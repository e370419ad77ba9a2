// The framework's buttons, boxes, level indicator cell and divider.
#include "Framework/Controls/HCBox.h"
#include "Framework/Controls/HCButton.h"
#include "Framework/Controls/HCButtonCell.h"
#include "Framework/Controls/HCControlsClasses.h"
#include "Framework/Controls/HCDivider.h"
#include "Framework/Controls/HCLevelIndicatorCell.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/TextFieldCell.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plat;

namespace {

// The two archive forms: values stored under keys, or one after another.
enum class Form { Keyed, Sequential };

// Archives a value and reads it back in the same form. A failed write is reported as a test
// failure and gives a null value. A failed read is only returned as the result, so a caller may
// expect null from it, as the test of older boxes does.
Value roundTripValue(const Value& root, Form form)
{
    Error error;
    auto data = form == Form::Keyed ? KeyedArchiver::archivedData(root, &error) : Archiver::archivedData(root, &error);
    // An ASSERT macro returns without a value and cannot be used in a function that returns one,
    // so the check reports and the next lines leave by hand.
    EXPECT_TRUE(data) << error.localizedDescription();
    if (!data)
        return {};
    return form == Form::Keyed ? KeyedUnarchiver::unarchivedObject(*data, &error)
                               : Unarchiver::unarchivedObject(*data, &error);
}

// Reads the older archive's values, which the framework keeps for subclasses only.
class LegacyProbe : public HCButtonCell {
    PLAT_OBJECT(LegacyProbe, HCButtonCell)
public:
    static Ref<LegacyProbe> createWithCoder(Coder& coder)
    {
        auto cell = makeObject<LegacyProbe>();
        // Gives null when the base class cannot read the archive, so a half-read cell is never
        // handed out.
        return cell->initWithCoder(coder) ? cell : nullptr;
    }
    std::string legacy() const
    {
        // Joins the nine protected values in a fixed order so that a row can compare them as one
        // string. The second place is m_code, where the value stored under the Element key ends
        // up: the 3 in "-2 3 4 5 6 7 8 5 YES".
        return std::to_string(m_version) + " " + std::to_string(m_code) + " " + std::to_string(m_part) + " "
            + std::to_string(m_imageIndex) + " " + std::to_string(m_glyphIndex) + " " + std::to_string(m_glyphPart)
            + " " + std::to_string(m_variant) + " " + std::to_string(m_tint) + " " + (m_pulsing ? "YES" : "NO");
    }
};
PLAT_DEFINE_CLASS(LegacyProbe)

// Writes a button cell's archive with older keys added, archived under the probe's name.
class LegacyWriter : public HCButtonCell {
    PLAT_OBJECT(LegacyWriter, HCButtonCell)
public:
    // The function must not be empty: encoding calls it without a check, and an empty
    // std::function throws when called. A row with nothing to add passes a lambda that does
    // nothing.
    static Ref<LegacyWriter> create(std::function<void(Coder&)> extra)
    {
        auto cell = makeObject<LegacyWriter>();
        cell->initTextCell("Old");
        cell->m_extra = std::move(extra);
        return cell;
    }
    void encodeWithCoder(Coder& coder) const override
    {
        // The regular archive is written first and the older keys are added behind it, so what the
        // base class writes is the same with or without them.
        HCButtonCell::encodeWithCoder(coder);
        m_extra(coder);
    }

private:
    std::function<void(Coder&)> m_extra;
};
PLAT_DEFINE_CLASS(LegacyWriter)

// The platform's text field cell arrives with the text step; a stand-in takes its registered name
// until then.
// A title cell archived under the framework's old class name, shaped as the text field cell it was.
class OldTitleCell : public TextFieldCell {
    // Inherits all its behaviour and coding from TextFieldCell; only the class name it is archived
    // under, set in SetUp, makes it an old title cell.
    PLAT_OBJECT(OldTitleCell, TextFieldCell)
public:
    static Ref<OldTitleCell> create()
    {
        auto cell = makeObject<OldTitleCell>();
        cell->initTextCell("");
        return cell;
    }
};
PLAT_DEFINE_CLASS(OldTitleCell)

// A box whose title cell a test may set, and whose separator hook a test may call.
class TestBox : public HCBox {
    PLAT_OBJECT(TestBox, HCBox)
public:
    static Ref<TestBox> create(const Rect& frame)
    {
        auto box = makeObject<TestBox>(frame);
        // Initialisation is a second step after construction, so a box has to be made through
        // create() to be complete.
        box->initBox();
        return box;
    }
    using Box::setTitleCell;
    using HCBox::drawSeparator;
    void drawRect(const Rect& rect) override
    {
        // Recorded before anything is drawn, so the list holds the calls in the order they begin,
        // even when the base class calls back into this method.
        drawn.push_back(rect);
        if (drawsAsBox)
            HCBox::drawRect(rect);
    }
    std::vector<Rect> drawn;
    // When off, drawRect only records and the base class is not reached, so a separator handed in
    // goes no further.
    bool drawsAsBox { true };

protected:
    using HCBox::HCBox;
};
PLAT_DEFINE_CLASS(TestBox)

class ButtonsAndBoxesTest : public test::UITest {
protected:
    void SetUp() override
    {
        test::UITest::SetUp();
        registerControlsClasses();
        ClassRegistry::registerClass(LegacyProbe::staticClass());
        ClassRegistry::registerClass(OldTitleCell::staticClass());
        // From here on these cells are written under the old name, which is how the box tests get
        // an older archive without a stored file.
        OldTitleCell::staticClass().setArchivedName("_NSQorBoxTitleCell");
    }
};

TEST_F(ButtonsAndBoxesTest, ButtonCellsReadTheOlderValuesFromKeyedArchivesOnly)
{
    struct Row {
        const char* name;
        std::function<void(Coder&)> keys;
        std::string legacy;
    };
    const Row rows[] = {
        { "none of the keys", [](Coder&) {}, "0 0 0 0 0 0 0 0 NO" },
        { "all nine",
            [](Coder& c) {
                // The numbers differ from key to key, apart from the 5 shared by the image index
                // and the tint, so a value read from the wrong key shows up in the string.
                c.encodeInt32(-2, "NSQorButtonCellVersion");
                c.encodeInt32(3, "NSQorButtonCellElement");
                c.encodeInt32(4, "NSQorButtonCellPart");
                c.encodeInt32(5, "NSQorButtonCellImageIndex");
                c.encodeInt32(6, "NSQorButtonCellGlyphIndex");
                c.encodeInt32(7, "NSQorButtonCellGlyphPart");
                c.encodeInt32(8, "NSQorButtonCellVariant");
                c.encodeInt32(5, "NSQorButtonCellTintIndex");
                c.encodeBool(true, "NSQorButtonCellPulsing");
            },
            "-2 3 4 5 6 7 8 5 YES" },
    };
    // The writer's cells now claim to be LegacyProbe, so reading one back creates the probe, whose
    // legacy() can see the protected values. The name belongs to the class and not to a cell,
    // which is why the end of the test sets it back.
    LegacyWriter::staticClass().setArchivedName("LegacyProbe");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<LegacyProbe> cell
            = objectCast<LegacyProbe>(roundTripValue(Value(LegacyWriter::create(row.keys)), Form::Keyed).object());
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->legacy(), row.legacy);
        EXPECT_EQ(cell->title(), "Old") << "the platform's part comes first";
        // In the second row the archive holds 5 for the tint, 3 for the element and 4 for the
        // part, yet the three current settings stay at zero.
        EXPECT_EQ(cell->tintIndex(), 0u) << "only the older value takes the archived tint";
        EXPECT_EQ(cell->elementID(), 0);
        EXPECT_EQ(cell->partID(), 0);
    }
    // No extra values are written in this form, and the nine fields must keep their starting
    // values.
    Ref<LegacyProbe> sequential = objectCast<LegacyProbe>(
        roundTripValue(Value(LegacyWriter::create([](Coder&) {})), Form::Sequential).object());
    ASSERT_TRUE(sequential);
    EXPECT_EQ(sequential->legacy(), "0 0 0 0 0 0 0 0 NO");
    LegacyWriter::staticClass().setArchivedName("LegacyWriter");
}

TEST_F(ButtonsAndBoxesTest, ButtonCellsWriteOnlyThePlatformsArchive)
{
    Ref<HCButtonCell> cell = HCButtonCell::create();
    // Set to values other than zero, so that a setting that did get archived would be noticed in
    // the cell that comes back.
    cell->setTintIndex(3);
    cell->setPartID(9);
    Ref<KeyedArchiver> archiver = KeyedArchiver::create();
    archiver->encodeObject(Value(cell), "root");
    // Searches the archive's whole description for the prefix shared by the nine older keys, so
    // one search covers them all.
    const std::string written = archiver->archiveValue().description();
    EXPECT_EQ(written.find("NSQor"), std::string::npos) << written;
    Ref<HCButtonCell> back = objectCast<HCButtonCell>(roundTripValue(Value(cell), Form::Keyed).object());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->tintIndex(), 0u) << "the newer settings are not archived";
}

TEST_F(ButtonsAndBoxesTest, ACopyOfAButtonCellKeepsTheDrawingSettingsButNotTheHover)
{
    Ref<HCButtonCell> cell = HCButtonCell::create();
    cell->setTintIndex(4);
    cell->setElementID(12);
    cell->setPartID(-3);
    cell->setDrawsCustomBezel(true);
    cell->setIgnoresBorderChangeOnDragEnter(true);
    // Both hover settings are turned on before the copy is made; otherwise the two false results
    // below would prove nothing.
    cell->setChangesBorderWhenMouseInside(true);
    cell->setMouseInside(true);
    cell->setTitle("Loop");
    Ref<HCButtonCell> copy = objectCast<HCButtonCell>(cell->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->tintIndex(), 4u);
    EXPECT_EQ(copy->elementID(), 12);
    EXPECT_EQ(copy->partID(), -3);
    EXPECT_TRUE(copy->drawsCustomBezel());
    EXPECT_TRUE(copy->ignoresBorderChangeOnDragEnter());
    EXPECT_FALSE(copy->changesBorderWhenMouseInside());
    EXPECT_FALSE(copy->isMouseInside());
    EXPECT_EQ(copy->title(), "Loop") << "the platform's copy comes first";
}

TEST_F(ButtonsAndBoxesTest, ImageButtonCellsPutTheImageLeftOfTheTitle)
{
    Ref<Image> image = Image::create({ 10, 10 });
    EXPECT_EQ(HCButtonCell::createImageCell(image)->imagePosition(), CellImagePosition::ImageLeft);
    // The same call on the platform's class shows that the position comes from the framework's
    // cell and is not simply the default.
    EXPECT_EQ(ButtonCell::createImageCell(image)->imagePosition(), CellImagePosition::ImageOnly);
}

TEST_F(ButtonsAndBoxesTest, TheButtonCellsSettersDoNotRedisplay)
{
    Ref<Window> window = makeWindow();
    Ref<HCButton> button = HCButton::create(makeRect(10, 10, 80, 26));
    window->contentView()->addSubview(button);
    // Drawing once clears the request for display that a new view starts with. Without it the
    // check at the end would not be about the setters.
    window->display();
    Ref<HCButtonCell> cell = objectCast<HCButtonCell>(button->cell());
    ASSERT_TRUE(cell);
    cell->setTintIndex(2);
    cell->setElementID(1);
    cell->setPartID(1);
    cell->setDrawsCustomBezel(true);
    cell->setChangesBorderWhenMouseInside(true);
    cell->setIgnoresBorderChangeOnDragEnter(true);
    cell->setMouseInside(true);
    EXPECT_FALSE(button->needsDisplay());
}

// A button class that declares a cell class of its own, and one that declares none.
class OwnCell : public HCButtonCell {
    PLAT_OBJECT(OwnCell, HCButtonCell)
public:
    static Ref<OwnCell> create()
    {
        auto cell = makeObject<OwnCell>();
        cell->initTextCell("Own");
        return cell;
    }
};
PLAT_DEFINE_CLASS(OwnCell)

class OwnCellButton : public HCButton {
    PLAT_OBJECT(OwnCellButton, HCButton)
public:
    static Ref<OwnCellButton> create() { return makeControl<OwnCellButton>(Rect {}); }

protected:
    using HCButton::HCButton;
};
PLAT_DEFINE_CLASS(OwnCellButton)

class PlainSubclassButton : public HCButton {
    PLAT_OBJECT(PlainSubclassButton, HCButton)
public:
    static Ref<PlainSubclassButton> create() { return makeControl<PlainSubclassButton>(Rect {}); }

protected:
    using HCButton::HCButton;
};
PLAT_DEFINE_CLASS(PlainSubclassButton)

TEST_F(ButtonsAndBoxesTest, OnlyHCButtonItselfIsGivenHCButtonCell)
{
    // Assigns the cell class to the button class, so it holds for each OwnCellButton made from now
    // on. PlainSubclassButton is given nothing and has to find its cell class through its base
    // class.
    Control::setCellClass(OwnCellButton::staticClass(), &OwnCell::staticClass());
    EXPECT_TRUE(HCButton::create({})->cell()->isMemberOf(HCButtonCell::staticClass()));
    EXPECT_TRUE(OwnCellButton::create()->cell()->isMemberOf(OwnCell::staticClass())) << "the subclass keeps its own";
    EXPECT_TRUE(PlainSubclassButton::create()->cell()->isMemberOf(HCButtonCell::staticClass()))
        << "a subclass that declares none inherits HCButton's";
    EXPECT_TRUE(Button::create({})->cell()->isMemberOf(ButtonCell::staticClass())) << "the platform's stays its own";
    // Registers the framework's classes a second time, after SetUp has done it once, to see that
    // the subclass's own assignment is not overwritten.
    registerControlsClasses();
    EXPECT_TRUE(OwnCellButton::create()->cell()->isMemberOf(OwnCell::staticClass()))
        << "registering again changes no subclass";
    // Catches the assertion that the next call is meant to raise, so that it can be counted and
    // does not fail the test.
    test::ScopedAssertionRecorder assertions;
    Control::setCellClass(OwnCellButton::staticClass(), &View::staticClass());
    EXPECT_EQ(assertions.failures().size(), 1u) << "a view is no cell class";
    // The rejected call must leave the earlier assignment in force.
    EXPECT_TRUE(OwnCellButton::create()->cell()->isMemberOf(OwnCell::staticClass()));
    // The assignment is kept per class and would outlast this test, so it is taken back.
    Control::setCellClass(OwnCellButton::staticClass(), nullptr);
}

TEST_F(ButtonsAndBoxesTest, ButtonsHaveNoRomanOnlySettingAndArchiveAsThemselves)
{
    Ref<HCButton> button = HCButton::create(makeRect(0, 0, 80, 26));
    button->setRomanOnly(true);
    // The setter can be called but has no effect: the button still answers false after being given
    // true.
    EXPECT_FALSE(button->isRomanOnly());
    button->setTitle("Render");
    for (Form form : { Form::Keyed, Form::Sequential }) {
        Ref<HCButton> back = objectCast<HCButton>(roundTripValue(Value(button), form).object());
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->cell()->isMemberOf(HCButtonCell::staticClass()));
        EXPECT_EQ(back->title(), "Render");
    }
}

TEST_F(ButtonsAndBoxesTest, ABoxIsEnabledAsItsTitleCellAndRedisplaysOnlyOnAChange)
{
    Ref<Window> window = makeWindow();
    Ref<HCBox> box = HCBox::create(makeRect(10, 10, 100, 60));
    window->contentView()->addSubview(box);
    // Clears the first request for display, so that the two checks on needsDisplay below depend
    // only on setEnabled.
    window->display();
    EXPECT_TRUE(box->isEnabled());
    box->setEnabled(true);
    // Has to be checked before the box is disabled, since nothing clears the flag in between.
    EXPECT_FALSE(box->needsDisplay()) << "the same state";
    box->setEnabled(false);
    EXPECT_TRUE(box->needsDisplay());
    EXPECT_FALSE(box->titleCell()->isEnabled());
    EXPECT_FALSE(box->isEnabled());
    box->setBorderColor(Color::sRGB(1, 0, 0));
    // The box has no border colour to report even after one was set, while the background colour
    // set next is kept.
    EXPECT_FALSE(box->borderColor()) << "the border keeps its colour";
    Ref<Color> background = Color::sRGB(0, 0, 1);
    box->setBackgroundColor(background);
    ASSERT_TRUE(box->backgroundColor());
    EXPECT_TRUE(box->backgroundColor()->isEqual(*background));
}

TEST_F(ButtonsAndBoxesTest, SeparatorsAreDrawnByTheSubclassesDrawRect)
{
    Ref<Window> window = makeWindow(makeRect(100, 100, 200, 100));
    Ref<TestBox> box = TestBox::create(makeRect(10, 10, 150, 8));
    box->setBoxType(BoxType::Separator);
    window->contentView()->addSubview(box);
    // With drawing as a box turned off, the direct call below ends in the recording override after
    // a single entry.
    box->drawsAsBox = false;
    box->drawSeparator(makeRect(1, 2, 30, 4));
    ASSERT_EQ(box->drawn.size(), 1u);
    EXPECT_EQ(box->drawn[0], makeRect(1, 2, 30, 4)) << "the hook hands its rectangle on";
    // A subclass drawing as a box hands the separator back; the line is drawn once.
    box->drawsAsBox = true;
    // Drops the entry left by the direct call, so that the count below covers only the window's
    // drawing.
    box->drawn.clear();
    window->display();
    // The window calls drawRect, the box's own drawing calls the separator hook, and the hook
    // calls drawRect again, which makes two. A base class that called the hook once more on the
    // way back would go round without end, or at least raise the count.
    EXPECT_EQ(box->drawn.size(), 2u) << "the window's call and the hook's";
}

TEST_F(ButtonsAndBoxesTest, OlderBoxArchivesReadTheirTitleCellAsATextFieldCell)
{
    for (Form form : { Form::Keyed, Form::Sequential }) {
        SCOPED_TRACE(form == Form::Keyed ? "keyed" : "sequential");
        // Two boxes in one archive: the mapping set for the first holds for the second.
        auto oldBox = [] {
            Ref<TestBox> box = TestBox::create(makeRect(0, 0, 100, 50));
            box->setTitleCell(OldTitleCell::create());
            box->setTitle("Legacy");
            return box;
        };
        // The boxes are written under the name HCBox and so come back as HCBox, whose reading is
        // what this test is about, and not as TestBox.
        TestBox::staticClass().setArchivedName("HCBox");
        const Value decoded = roundTripValue(Value(Array { Value(oldBox()), Value(oldBox()) }), form);
        // Set back right after the round trip and before the ASSERT lines, which may leave the
        // test early.
        TestBox::staticClass().setArchivedName("TestBox");
        ASSERT_TRUE(decoded.isArray());
        ASSERT_EQ(decoded.arrayValue().size(), 2u);
        for (const Value& element : decoded.arrayValue()) {
            Ref<HCBox> box = objectCast<HCBox>(element.object());
            ASSERT_TRUE(box);
            // The cell was archived under the old name, which no registered class answers to here
            // as its own, so it can only have come back by being mapped to the text field cell.
            EXPECT_TRUE(box->titleCell()->isKindOf(*ClassRegistry::classNamed("NSTextFieldCell")));
            EXPECT_EQ(box->title(), "Legacy");
        }
    }
    // The platform's box knows nothing of the old name.
    Ref<TestBox> box = TestBox::create(makeRect(0, 0, 100, 50));
    box->setTitleCell(OldTitleCell::create());
    TestBox::staticClass().setArchivedName("Box");
    // A box read as the platform's class sets up no mapping, so the unknown cell name makes the
    // whole read fail and the result is null.
    EXPECT_TRUE(roundTripValue(Value(box), Form::Keyed).isNull());
    TestBox::staticClass().setArchivedName("TestBox");
}

TEST_F(ButtonsAndBoxesTest, LevelIndicatorCellsKeepTheirBackgroundColourInCopies)
{
    Ref<HCLevelIndicatorCell> cell = HCLevelIndicatorCell::create();
    cell->setMaxValue(10);
    cell->setBackgroundColor(Color::sRGB(0.2, 0.2, 0.2));
    Ref<HCLevelIndicatorCell> copy = objectCast<HCLevelIndicatorCell>(cell->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->backgroundColor(), cell->backgroundColor());
    EXPECT_EQ(copy->maxValue(), 10);
}

TEST_F(ButtonsAndBoxesTest, ADividerFillsItsWholeBoundsOrNothing)
{
    Ref<Bitmap> bitmap = Bitmap::create(40, 10);
    Ref<GraphicsContext> context = GraphicsContext::create(bitmap);
    // drawRect is given no context and draws into the current one, so the bitmap's context is made
    // current here and removed again at the end.
    GraphicsContext::push(context);
    Ref<HCDivider> divider = HCDivider::create(makeRect(0, 0, 40, 10));
    divider->drawRect(makeRect(0, 0, 5, 5));
    // The pixel at (30, 2) lies inside the divider's 40 by 10 bounds but outside the 5 by 5
    // rectangle passed in, so it tells whether the whole bounds were filled. Here it must still be
    // clear.
    EXPECT_EQ(bitmap->pixelAt(30, 2), (std::array<std::uint8_t, 4> { 0, 0, 0, 0 })) << "no colour, nothing drawn";
    divider->setBackgroundColor(Color::sRGB(1, 0, 0));
    // Blue is set before the divider draws in red, so that the small fill afterwards shows whether
    // drawing put the earlier fill colour back.
    context->setFillColor(*Color::sRGB(0, 0, 1));
    divider->drawRect(makeRect(0, 0, 5, 5));
    EXPECT_EQ(bitmap->pixelAt(30, 2), (std::array<std::uint8_t, 4> { 255, 255, 0, 0 }))
        << "beyond the rectangle asked for";
    context->fillRect(makeRect(0, 0, 1, 1));
    // Pixels are read as alpha, red, green, blue, so this is opaque blue. Drawing counts up from
    // the bottom and pixel rows from the top: the unit square at y 0 lands in row 9 of the 10
    // rows.
    EXPECT_EQ(bitmap->pixelAt(0, 9), (std::array<std::uint8_t, 4> { 255, 0, 0, 255 })) << "the fill colour comes back";
    GraphicsContext::pop();
}

} // namespace
