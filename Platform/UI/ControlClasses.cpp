/*
 * Makes the control classes known to the runtime at startup: archives find them by name, controls
 * find the cell class they work with, and key commands find their methods. Graphics classes go
 * first, then the controls and their cells are registered, given an archive version and paired
 * with each other. After that come the tables that map selector names to member functions for
 * scroll views, tables, outlines and tab views. The scroller properties and the value binding
 * complete the set. The tables are stored on the static class objects, so this has to run before
 * controls are unarchived or sent actions by name.
 */
#include "Platform/Graphics/Forward.h"
#include "Platform/UI/Box.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ColorWell.h"
#include "Platform/UI/ComboBox.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/LevelIndicator.h"
#include "Platform/UI/OutlineView.h"
#include "Platform/UI/PathControl.h"
#include "Platform/UI/PopUpButton.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/SearchField.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/SplitView.h"
#include "Platform/UI/TabView.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TokenField.h"

namespace plat {

void registerControlClasses()
{
    // Cells archive their fonts and colours.
    registerGraphicsClasses();
    // Cells are listed beside their controls because an archive of a control names its cell's
    // class as well, and both names have to resolve when it is read back.
    for (const Class* cls : { &Cell::staticClass(), &Control::staticClass(), &ButtonCell::staticClass(),
             &Button::staticClass(), &ImageCell::staticClass(), &ImageView::staticClass(), &Box::staticClass(),
             &LevelIndicatorCell::staticClass(), &LevelIndicator::staticClass(), &Scroller::staticClass(),
             &ClipView::staticClass(), &ScrollView::staticClass(), &SliderCell::staticClass(), &Slider::staticClass(),
             &SplitView::staticClass(), &TabView::staticClass(), &TabViewItem::staticClass(),
             &PopUpButtonCell::staticClass(), &PopUpButton::staticClass(), &TableHeaderCell::staticClass(),
             &TableColumn::staticClass(), &TableHeaderView::staticClass(), &TableRowView::staticClass(),
             &TableCellView::staticClass(), &TableView::staticClass(), &OutlineView::staticClass(),
             &TextFieldCell::staticClass(), &TextField::staticClass(), &SearchFieldCell::staticClass(),
             &SearchField::staticClass(), &ComboBoxCell::staticClass(), &ComboBox::staticClass(),
             &TokenFieldCell::staticClass(), &TokenField::staticClass(), &TokenAttachment::staticClass(),
             &TokenAttachmentCell::staticClass(), &SegmentedCell::staticClass(), &SegmentedControl::staticClass(),
             &PathComponentCell::staticClass(), &PathCell::staticClass(), &PathControl::staticClass() })
        ClassRegistry::registerClass(*cls);
    // Older archives and interface files know the text field cell by this name.
    ClassRegistry::registerAlias("NSTextFieldCell", TextFieldCell::staticClass());
    // This is a subset of the classes above plus `View`, which gets its version here without being
    // registered in this function. A class that is left out, such as `Slider`, keeps whatever
    // version it already had.
    for (const Class* cls : { &View::staticClass(), &Cell::staticClass(), &Control::staticClass(),
             &ButtonCell::staticClass(), &ImageCell::staticClass(), &Box::staticClass(),
             &LevelIndicatorCell::staticClass(), &TextFieldCell::staticClass(), &TextField::staticClass(),
             &ComboBoxCell::staticClass(), &TabView::staticClass(), &TabViewItem::staticClass(),
             &SegmentedCell::staticClass(), &PathComponentCell::staticClass(), &PathCell::staticClass() })
        cls->setVersion(1);
    // Each pair names the cell class for one control class. `Control` itself gets the plain
    // `Cell`, and the more specific controls below name their own. A new control with its own cell
    // needs a line here as well as its entry in the registration list.
    Control::setCellClass(Control::staticClass(), &Cell::staticClass());
    Control::setCellClass(Button::staticClass(), &ButtonCell::staticClass());
    Control::setCellClass(ImageView::staticClass(), &ImageCell::staticClass());
    Control::setCellClass(LevelIndicator::staticClass(), &LevelIndicatorCell::staticClass());
    Control::setCellClass(Slider::staticClass(), &SliderCell::staticClass());
    Control::setCellClass(PopUpButton::staticClass(), &PopUpButtonCell::staticClass());
    // Only a getter is given, so through this property the selected item can be read and observed
    // but not set.
    PopUpButton::staticClass().addProperty(std::string(PopUpSelectedItemKey), &PopUpButton::selectedItem);
    Control::setCellClass(TextField::staticClass(), &TextFieldCell::staticClass());
    Control::setCellClass(SearchField::staticClass(), &SearchFieldCell::staticClass());
    Control::setCellClass(ComboBox::staticClass(), &ComboBoxCell::staticClass());
    Control::setCellClass(TokenField::staticClass(), &TokenFieldCell::staticClass());
    Control::setCellClass(SegmentedControl::staticClass(), &SegmentedCell::staticClass());
    Control::setCellClass(PathControl::staticClass(), &PathCell::staticClass());
    // `ColorWell` is registered by itself and gets no cell class in this function.
    ClassRegistry::registerClass(ColorWell::staticClass());
    // The standard action a click by keyboard or program sends.
    Control::staticClass().addAction(Selector("performClick:"), &Control::performClick);
    registerControlBindings();
    // The selector string has to match the sender's name exactly, with its leading underscore and
    // trailing colon, because the lookup goes by name.
    ScrollView::staticClass().addAction(Selector("_doScroller:"), &ScrollView::_doScroller);
    // The entries below give the table its keyboard commands. The selectors are the standard names
    // the key bindings produce, so a key reaches the table only if its command is listed here.
    const Class& table = TableView::staticClass();
    table.addAction(Selector("moveUp:"), &TableView::moveUp);
    table.addAction(Selector("moveDown:"), &TableView::moveDown);
    table.addAction(Selector("moveUpAndModifySelection:"), &TableView::moveUpAndModifySelection);
    table.addAction(Selector("moveDownAndModifySelection:"), &TableView::moveDownAndModifySelection);
    // The document moves have methods of their own and are kept apart from the scrolling ones:
    // "moveToEndOfDocument:" calls `moveToEndOfDocument`, while "moveToEndOfLine:" and
    // "scrollToEndOfDocument:" both call `scrollToEndOfDocument`.
    table.addAction(Selector("moveToBeginningOfDocument:"), &TableView::moveToBeginningOfDocument);
    table.addAction(Selector("moveToEndOfDocument:"), &TableView::moveToEndOfDocument);
    // Home and End come as moves to the ends of a line; a table scrolls to its ends.
    table.addAction(Selector("moveToBeginningOfLine:"), &TableView::scrollToBeginningOfDocument);
    table.addAction(Selector("moveToEndOfLine:"), &TableView::scrollToEndOfDocument);
    table.addAction(Selector("scrollToBeginningOfDocument:"), &TableView::scrollToBeginningOfDocument);
    table.addAction(Selector("scrollToEndOfDocument:"), &TableView::scrollToEndOfDocument);
    table.addAction(Selector("scrollPageUp:"), &TableView::scrollPageUp);
    table.addAction(Selector("scrollPageDown:"), &TableView::scrollPageDown);
    table.addAction(Selector("selectAll:"), &TableView::selectAll);
    table.addAction(Selector("deselectAll:"), &TableView::deselectAll);
    // Left and right are added to the outline's class alone. The plain table gets no entry for
    // them here, so these two commands mean something only where rows can have children.
    OutlineView::staticClass().addAction(Selector("moveLeft:"), &OutlineView::moveLeft);
    OutlineView::staticClass().addAction(Selector("moveRight:"), &OutlineView::moveRight);
    // A tab view takes all four arrow commands, plus the commands for first, last, next and
    // previous item, which a button or menu item can send by name.
    const Class& tabView = TabView::staticClass();
    tabView.addAction(Selector("moveLeft:"), &TabView::moveLeft);
    tabView.addAction(Selector("moveRight:"), &TabView::moveRight);
    tabView.addAction(Selector("moveUp:"), &TabView::moveUp);
    tabView.addAction(Selector("moveDown:"), &TabView::moveDown);
    tabView.addAction(Selector("selectFirstTabViewItem:"), &TabView::selectFirstTabViewItem);
    tabView.addAction(Selector("selectLastTabViewItem:"), &TabView::selectLastTabViewItem);
    tabView.addAction(Selector("selectNextTabViewItem:"), &TabView::selectNextTabViewItem);
    tabView.addAction(Selector("selectPreviousTabViewItem:"), &TabView::selectPreviousTabViewItem);
    // The scrollers are observable by key path ("verticalScroller.frame"); their setters post.
    for (std::string_view key : { "verticalScroller", "horizontalScroller" }) {
        // The key is compared once, at registration, and the getter captures only the resulting
        // flag. For "horizontalScroller" the flag is false, so that getter returns
        // `horizontalScroller()`.
        const bool vertical = key == "verticalScroller";
        ScrollView::staticClass().addProperty(std::string(key), [vertical](const Object& object) {
            const auto& scrollView = static_cast<const ScrollView&>(object);
            return Value(vertical ? scrollView.verticalScroller() : scrollView.horizontalScroller());
        });
        // With the automatic notice left on, observers would hear of one change twice, once from
        // the property system and once from the setter.
        ScrollView::staticClass().setAutomaticallyNotifiesObservers(key, false);
    }
    registerControlBindings();
}

} // namespace plat
