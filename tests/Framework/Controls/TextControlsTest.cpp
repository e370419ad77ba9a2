// The framework's text controls: the roman-only setting, the set-up every way of making them
// runs, and what their archives and copies keep.
#include "Framework/Controls/HCComboBox.h"
#include "Framework/Controls/HCControlsClasses.h"
#include "Framework/Controls/HCSearchField.h"
#include "Framework/Controls/HCTextField.h"
#include "Framework/Controls/HCTextFieldCell.h"
#include "Framework/Controls/HCTextView.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Graphics/Color.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace plat;

namespace {

// Makes cells, fields and text views in several ways, changes a setting, and reads it back through
// their public getters. Form picks one of two archive kinds; roundTrip encodes and decodes with
// the matching pair, so the same expectations hold for keyed and sequential archives. The usual
// pattern is to give an object a state that differs from what its set-up leaves, pass it through
// roundTrip or clone, and see which values survive. Roman-only must survive, because it lives in
// the cell's list of locales, while completion and text view colours must fall back to their
// defaults.
enum class Form { Keyed, Sequential };

// Encodes the object with the archiver that form names and decodes it with the matching
// unarchiver. Problems are recorded with EXPECT, since a GoogleTest ASSERT cannot be used in a
// function that returns a value. The result can therefore be null, and callers must assert on it
// before dereferencing it.
template <class T> Ref<T> roundTrip(const Ref<T>& object, Form form)
{
    Error error;
    auto data = form == Form::Keyed ? KeyedArchiver::archivedData(Value(object), &error)
                                    : Archiver::archivedData(Value(object), &error);
    EXPECT_TRUE(data) << error.localizedDescription();
    // The failure is already recorded above; returning here keeps the decoding step from
    // dereferencing missing data.
    if (!data)
        return nullptr;
    const Value decoded = form == Form::Keyed ? KeyedUnarchiver::unarchivedObject(*data, &error)
                                              : Unarchiver::unarchivedObject(*data, &error);
    EXPECT_FALSE(decoded.isNull()) << error.localizedFailureReason();
    return objectCast<T>(decoded.object());
}

// A text view of the host's own colours.
class HostTextView : public HCTextView {
    PLAT_OBJECT(HostTextView, HCTextView)
public:
    static Ref<HostTextView> create(const Rect& frame)
    {
        // The set-up runs once construction is complete. During a base constructor a virtual call
        // would not reach this class, so defaultTextColor() below could not supply the host's
        // colour.
        auto view = makeObject<HostTextView>(frame);
        view->_HCSetUp();
        return view;
    }
    Ref<Color> defaultTextColor() const override { return Color::sRGB(1, 0.5, 0); }

protected:
    using HCTextView::HCTextView;
};
PLAT_DEFINE_CLASS(HostTextView)

class TextControlsTest : public test::UITest {
protected:
    void SetUp() override
    {
        test::UITest::SetUp();
        registerControlsClasses();
    }
};

// Writes a colour as four whole thousandths, so that Color::sRGB(1, 0.5, 0) reads "1000 500 0
// 1000". A null colour, or one without sRGB components, reads "none", which makes a failed
// comparison readable instead of a crash.
std::string rgbOf(const Ref<Color>& color)
{
    auto c = color ? color->sRGBComponents() : std::nullopt;
    if (!c)
        return "none";
    // Rounds before narrowing to int, because truncation would turn a product that lands just
    // under a whole number into the one below it.
    auto part = [](double v) { return std::to_string(static_cast<int>(std::lround(v * 1000))); };
    return part((*c)[0]) + " " + part((*c)[1]) + " " + part((*c)[2]) + " " + part((*c)[3]);
}

TEST_F(TextControlsTest, RomanOnlyLivesInTheAllowedInputSources)
{
    const std::string roman(AllRomanInputSourcesLocaleIdentifier);
    using Locales = std::vector<std::string>;
    struct Row {
        const char* name;
        std::function<void(TextFieldCell&)> set;
        bool romanOnly;
        Locales locales;
    };
    // Roman-only holds just when the list is exactly the one all-Roman entry. An empty list,
    // another locale, or that entry together with "ja" all read as false.
    const Row rows[] = {
        { "made", [](TextFieldCell&) {}, false, {} },
        { "another locale alone", [](TextFieldCell& c) { c.setAllowedInputSourceLocales({ "de" }); }, false, { "de" } },
        { "the all-Roman entry alone", [&](TextFieldCell& c) { c.setAllowedInputSourceLocales({ roman }); }, true,
            { roman } },
        { "the all-Roman entry and another",
            [&](TextFieldCell& c) {
                c.setAllowedInputSourceLocales({ roman, "ja" });
            },
            false, { roman, "ja" } },
    };
    // Each way of reaching the setting: the two cells themselves, and the combo box through its cell.
    struct Way {
        const char* name;
        std::function<Ref<TextFieldCell>()> make;
        std::function<bool(TextFieldCell&)> get;
        std::function<void(TextFieldCell&, bool)> set;
    };
    Ref<HCComboBox> box = HCComboBox::create(makeRect(0, 0, 100, 22));
    // The static_casts are valid because each way's make returns the very type its get and set
    // expect. The combo box way ignores the cell passed in and goes through the box, while the
    // list is still checked on the box's own cell.
    const Way ways[] = {
        { "HCTextFieldCell", [] { return Ref<TextFieldCell>(HCTextFieldCell::create()); },
            [](TextFieldCell& c) { return static_cast<HCTextFieldCell&>(c).isRomanOnly(); },
            [](TextFieldCell& c, bool on) { static_cast<HCTextFieldCell&>(c).setRomanOnly(on); } },
        { "HCComboBoxCell", [] { return Ref<TextFieldCell>(HCComboBoxCell::create()); },
            [](TextFieldCell& c) { return static_cast<HCComboBoxCell&>(c).isRomanOnly(); },
            [](TextFieldCell& c, bool on) { static_cast<HCComboBoxCell&>(c).setRomanOnly(on); } },
        { "HCComboBox", [&] { return box->textFieldCell(); }, [&](TextFieldCell&) { return box->isRomanOnly(); },
            [&](TextFieldCell&, bool on) { box->setRomanOnly(on); } },
    };
    for (const Way& way : ways) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(way.name) + ": " + row.name);
            Ref<TextFieldCell> cell = way.make();
            ASSERT_TRUE(cell);
            // The combo box hands out the same cell for all four rows, so each row starts by
            // emptying the list and does not depend on the one before.
            cell->setAllowedInputSourceLocales({});
            row.set(*cell);
            EXPECT_EQ(way.get(*cell), row.romanOnly);
            EXPECT_EQ(cell->allowedInputSourceLocales(), row.locales);
            way.set(*cell, true);
            EXPECT_TRUE(way.get(*cell));
            EXPECT_EQ(cell->allowedInputSourceLocales(), Locales { roman }) << "whatever was there is replaced";
            // Switching off clears the list and does not bring back earlier entries: a row that
            // began with { roman, "ja" } ends empty.
            way.set(*cell, false);
            EXPECT_FALSE(way.get(*cell));
            EXPECT_TRUE(cell->allowedInputSourceLocales().empty());
        }
    }
    // The text field answers NO and leaves its cell alone.
    Ref<HCTextField> field = HCTextField::create(makeRect(0, 0, 100, 22));
    field->setRomanOnly(true);
    EXPECT_FALSE(field->isRomanOnly());
    EXPECT_TRUE(field->textFieldCell()->allowedInputSourceLocales().empty());
}

TEST_F(TextControlsTest, EveryWayOfMakingTheFieldsTurnsCompletionOff)
{
    for (Form form : { Form::Keyed, Form::Sequential }) {
        SCOPED_TRACE(form == Form::Keyed ? "keyed" : "sequential");
        Ref<HCTextField> field = HCTextField::create(makeRect(0, 0, 100, 22));
        EXPECT_FALSE(field->isAutomaticTextCompletionEnabled());
        Ref<HCSearchField> search = HCSearchField::create(makeRect(0, 0, 100, 22));
        EXPECT_FALSE(search->isAutomaticTextCompletionEnabled());
        // Archived with completion on, they come back with it off.
        field->setAutomaticTextCompletionEnabled(true);
        search->setAutomaticTextCompletionEnabled(true);
        Ref<HCTextField> fieldBack = roundTrip(field, form);
        Ref<HCSearchField> searchBack = roundTrip(search, form);
        ASSERT_TRUE(fieldBack && searchBack);
        EXPECT_FALSE(fieldBack->isAutomaticTextCompletionEnabled());
        EXPECT_FALSE(searchBack->isAutomaticTextCompletionEnabled());
        // These two reads show that the decoded fields are still ordinary usable ones, and that
        // only completion was reset.
        EXPECT_TRUE(fieldBack->isEditable());
        EXPECT_EQ(searchBack->bezelStyle(), TextFieldBezelStyle::Rounded);
    }
}

TEST_F(TextControlsTest, TextViewsTakeTheDefaultColoursFromEachWayOfMakingThem)
{
    Ref<HCTextView> view = HCTextView::create(makeRect(0, 0, 200, 100));
    EXPECT_EQ(rgbOf(view->textColor()), "702 702 702 1000");
    EXPECT_EQ(rgbOf(view->backgroundColor()), "86 86 86 1000");
    EXPECT_FALSE(view->isAutomaticTextCompletionEnabled());
    // The two colours have equal components, so this compares the references themselves: sharing
    // one object between calls would fail.
    EXPECT_NE(view->defaultTextColor(), view->defaultTextColor()) << "a new colour each time";
    for (Form form : { Form::Keyed, Form::Sequential }) {
        SCOPED_TRACE(form == Form::Keyed ? "keyed" : "sequential");
        // Each value differs from the default, so the checks can tell decoding from set-up. Had
        // the archived red survived, it would read "1000 0 0 1000"; the string has no default to
        // return to and must come back as "Notes".
        view->setTextColor(Color::sRGB(1, 0, 0));
        view->setAutomaticTextCompletionEnabled(true);
        view->setString("Notes");
        Ref<HCTextView> back = roundTrip(view, form);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->string(), "Notes");
        EXPECT_EQ(rgbOf(back->textColor()), "702 702 702 1000") << "the set-up runs after decoding";
        EXPECT_EQ(rgbOf(back->backgroundColor()), "86 86 86 1000");
        EXPECT_FALSE(back->isAutomaticTextCompletionEnabled());
    }
    Ref<HostTextView> host = HostTextView::create(makeRect(0, 0, 200, 100));
    EXPECT_EQ(rgbOf(host->textColor()), "1000 500 0 1000") << "a subclass's colour";
    // Only the text colour is overridden, so the background keeps the framework's default.
    EXPECT_EQ(rgbOf(host->backgroundColor()), "86 86 86 1000");
}

TEST_F(TextControlsTest, CopiesAndArchivesOfTheCellsKeepTheRomanOnlySetting)
{
    Ref<HCTextFieldCell> cell = HCTextFieldCell::createTextCell("Reel");
    cell->setRomanOnly(true);
    Ref<HCTextFieldCell> copy = objectCast<HCTextFieldCell>(cell->clone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isRomanOnly());
    Ref<HCComboBoxCell> combo = HCComboBoxCell::create();
    combo->setRomanOnly(true);
    // One item gives the archive something besides the locale list to carry; the count of 1 after
    // decoding shows that it was neither lost nor doubled.
    combo->addItemWithObjectValue(Value("Reel 1"));
    for (Form form : { Form::Keyed, Form::Sequential }) {
        SCOPED_TRACE(form == Form::Keyed ? "keyed" : "sequential");
        Ref<HCTextFieldCell> back = roundTrip(cell, form);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->isRomanOnly());
        Ref<HCComboBoxCell> comboBack = roundTrip(combo, form);
        ASSERT_TRUE(comboBack);
        EXPECT_TRUE(comboBack->isRomanOnly());
        EXPECT_EQ(comboBack->numberOfItems(), 1);
    }
}

} // namespace
