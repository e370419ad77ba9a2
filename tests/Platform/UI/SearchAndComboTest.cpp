// The search field with its own editor and cancel button, and the combo box with its list.
#include "ControlTestSupport.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/UI/ComboBox.h"
#include "Platform/UI/MenuView.h"
#include "Platform/UI/SearchField.h"
#include "TextEditingSupport.h"

#include <gtest/gtest.h>

using namespace plat;

namespace test {
namespace {

    class SearchAndComboTest : public ControlTest { };

    TEST_F(SearchAndComboTest, ASearchFieldEditsInItsOwnEditorAndSendsAsItChanges)
    {
        Ref<SearchField> search = place(SearchField::create(makeRect(10, 10, 160, 22)));
        search->setTarget(recorder);
        search->setAction(ActionRecorder::action());
        // A second, ordinary field gives a client whose editor can be compared with the search
        // field's own one.
        Ref<TextField> other = place(TextField::create(makeRect(10, 40, 160, 22)));

        // Selecting the text starts editing, which makes the field's editor first responder; typed
        // keys go nowhere useful without it.
        search->selectText(nullptr);
        Ref<TextView> own = window->fieldEditor(true, search);
        EXPECT_EQ(window->firstResponder(), own);
        EXPECT_NE(own, window->fieldEditor(true, other)) << "not the window's editor";
        EXPECT_EQ(own, search->_fieldEditor());
        inject().typeText(*window, "dia");
        run();
        EXPECT_EQ(recorder->received.size(), 3u) << "one action per change";
        EXPECT_EQ(search->stringValue(), "dia") << "taken as it changes";

        // The cancel button empties the field and sends once more.
        Ref<SearchFieldCell> cell = objectCast<SearchFieldCell>(search->cell());
        ASSERT_TRUE(cell);
        const Rect cancel = cell->cancelButtonRectForBounds(search->bounds());
        // The button's rectangle is in the search field's coordinates, while clicks are injected
        // in window coordinates, so its middle is converted first. The count goes from 3 to 4:
        // emptying the field is one change and sends one action, not one per removed letter.
        inject().click(*window, search->convertPointToView({ midX(cancel), midY(cancel) }, nullptr));
        run();
        EXPECT_EQ(search->stringValue(), "");
        EXPECT_EQ(recorder->received.size(), 4u);

        // Whole strings only: the action waits for Return.
        search->setSendsWholeSearchString(true);
        // Counting starts again here, so the nine letters that follow must leave the list empty
        // and Return must bring it to exactly one.
        recorder->received.clear();
        search->selectText(nullptr);
        inject().typeText(*window, "interview");
        run();
        EXPECT_TRUE(recorder->received.empty());
        inject().pressKey(*window, key(KeyCharacter::Return));
        run();
        EXPECT_EQ(recorder->received.size(), 1u);
        EXPECT_EQ(search->stringValue(), "interview");
    }

    // The cell is laid out without a control or a window, which shows that the geometry depends on
    // the given bounds alone. The comparisons are strict, so a gap is required on both sides of
    // the text and not just the absence of overlap.
    TEST_F(SearchAndComboTest, TheSearchTextStandsBetweenTheButtons)
    {
        Ref<SearchFieldCell> cell = SearchFieldCell::create();
        const Rect bounds = makeRect(0, 0, 160, 22);
        const Rect glass = cell->searchButtonRectForBounds(bounds);
        const Rect cancel = cell->cancelButtonRectForBounds(bounds);
        const Rect text = cell->titleRectForBounds(bounds);
        EXPECT_LT(maxX(glass), minX(text));
        EXPECT_LT(maxX(text), minX(cancel));
        EXPECT_EQ(glass.size, cancel.size);
        EXPECT_TRUE(cell->isEditable());
        EXPECT_EQ(cell->bezelStyle(), TextFieldBezelStyle::Rounded);
    }

    // The selected index and the field's value are linked but not the same. Selecting an item
    // copies its value into the field, while an index outside the list clears the selection and
    // leaves the text alone.
    TEST_F(SearchAndComboTest, AComboBoxSelectsItsItems)
    {
        Ref<ComboBox> box = place(ComboBox::create(makeRect(10, 10, 160, 22)));
        Ref<ComboBoxCell> cell = box->comboBoxCell();
        ASSERT_TRUE(cell);
        cell->addItemsWithObjectValues({ Value("24 fps"), Value("25 fps"), Value("29.97 fps") });
        EXPECT_EQ(cell->numberOfItems(), 3);
        EXPECT_EQ(cell->indexOfSelectedItem(), -1);
        cell->selectItemAtIndex(1);
        EXPECT_EQ(box->stringValue(), "25 fps");
        EXPECT_EQ(cell->indexOfSelectedItem(), 1);
        cell->selectItemAtIndex(7);
        EXPECT_EQ(cell->indexOfSelectedItem(), -1) << "outside the list selects none";
        EXPECT_EQ(box->stringValue(), "25 fps");
        // An item is selected again first, because the index was already -1 and the next check
        // would prove nothing. Setting a string that matches no item must then clear the
        // selection.
        cell->selectItemAtIndex(2);
        box->setStringValue("typed");
        EXPECT_EQ(cell->indexOfSelectedItem(), -1) << "a value of its own selects no item";
        EXPECT_EQ(cell->indexOfItemWithObjectValue(Value("24 fps")), 0);
        // Reading one past the end answers a null value and does not raise, unlike the segment
        // accessors of a segmented cell.
        EXPECT_TRUE(cell->itemObjectValueAtIndex(3).isNull());
        EXPECT_LE(maxX(cell->titleRectForBounds(box->bounds())), minX(cell->buttonRectForBounds(box->bounds())));
    }

    // The point (0, 22) is the lower left corner of the field and thus the top left of the list.
    // Both presses are injected before run(), because opening the list happens while the first
    // press is still being handled and the click must already be waiting.
    TEST_F(SearchAndComboTest, ThePressedButtonOpensTheListAndAChosenItemIsSent)
    {
        Ref<ComboBox> box = place(ComboBox::create(makeRect(10, 10, 160, 22)));
        box->setTarget(recorder);
        box->setAction(ActionRecorder::action());
        Ref<ComboBoxCell> cell = box->comboBoxCell();
        cell->addItemsWithObjectValues({ Value("24 fps"), Value("25 fps"), Value("29.97 fps") });
        const Rect button = cell->buttonRectForBounds(box->bounds());
        // The list opens under the field; its third row is chosen with a click.
        const Point topLeft = window->convertPointToScreen(box->convertPointToView({ 0, 22 }, nullptr));
        inject().mouseDown(*window, box->convertPointToView({ midX(button), midY(button) }, nullptr));
        // Screen y grows upwards, so rows are reached by subtracting. Two and a half row heights
        // below the padding is the middle of the row with index 2, which keeps the click half a
        // row away from its neighbours.
        inject().clickAtScreenPoint(
            { topLeft.x + 40, topLeft.y - MenuView::VerticalPadding - MenuView::ItemHeight * 2.5 });
        run();
        EXPECT_EQ(cell->indexOfSelectedItem(), 2);
        EXPECT_EQ(box->stringValue(), "29.97 fps");
        EXPECT_EQ(recorder->received.size(), 1u);
    }

    TEST_F(SearchAndComboTest, ComboBoxCellsKeepTheirItemsInArchivesAndCopies)
    {
        registerFoundationClasses();
        Ref<ComboBoxCell> cell = ComboBoxCell::create();
        cell->addItemsWithObjectValues({ Value("Reel 1"), Value("Reel 2") });
        cell->selectItemAtIndex(1);
        cell->setNumberOfVisibleItems(8);
        // Both archive forms are run through the same checks, so a field written by one form and
        // forgotten in the other shows up in the trace.
        for (bool keyed : { true, false }) {
            SCOPED_TRACE(keyed ? "keyed" : "sequential");
            Error error;
            auto data = keyed ? KeyedArchiver::archivedData(Value(cell), &error)
                              : Archiver::archivedData(Value(cell), &error);
            // Both results are checked with ASSERT because the following lines dereference them; a
            // failed step ends the test with the archive's own error text.
            ASSERT_TRUE(data) << error.localizedDescription();
            Value decoded = keyed ? KeyedUnarchiver::unarchivedObject(*data, &error)
                                  : Unarchiver::unarchivedObject(*data, &error);
            Ref<ComboBoxCell> back = objectCast<ComboBoxCell>(decoded.object());
            ASSERT_TRUE(back) << error.localizedFailureReason();
            EXPECT_EQ(back->objectValues(), cell->objectValues());
            // The selection is restored together with the value: index 1 and "Reel 2" must still
            // agree after decoding, as a value without its item would give -1.
            EXPECT_EQ(back->indexOfSelectedItem(), 1);
            EXPECT_EQ(back->numberOfVisibleItems(), 8);
            EXPECT_EQ(back->stringValue(), "Reel 2");
        }
        // A copy takes another path than an archive, so the items and the selection are checked
        // again.
        Ref<ComboBoxCell> copy = objectCast<ComboBoxCell>(cell->clone());
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->objectValues(), cell->objectValues());
        EXPECT_EQ(copy->indexOfSelectedItem(), 1);
    }

} // namespace
} // namespace test
