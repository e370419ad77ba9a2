/*
 * Gives a text field a list of ready values and a button that opens them as a menu. A press on the
 * button builds a menu whose entries carry list indexes as tags; the chosen entry comes back
 * through a registered action, which selects the item in the cell and then sends the box's own
 * action. The cell holds the list, the selected index, the drawing and the archiving. Selecting an
 * item writes both the shown value and the index, while setting a value directly clears the index.
 */
#include "Platform/UI/ComboBox.h"

#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Formatter.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(ComboBoxCell)
PLAT_DEFINE_CLASS(ComboBox)

namespace {

    constexpr std::string_view ItemsKey = "ComboBoxCellItems";
    constexpr std::string_view SelectedIndexKey = "ComboBoxCellSelectedIndex";
    constexpr std::string_view VisibleItemsKey = "ComboBoxCellVisibleItems";

    // Registration and menu entries must name the same selector, so both take it from here; a
    // different one would leave a chosen entry without its handler.
    const Selector& itemChosenAction()
    {
        static const Selector s_action("_comboBoxItemChosen:");
        return s_action;
    }

    // The formatter comes first; without one a string is shown as it is, null as an empty title
    // and other values by their description.
    std::string titleOf(const Value& item, const Ref<Formatter>& formatter)
    {
        if (formatter)
            return formatter->stringForObjectValue(item);
        if (const std::string* text = item.stringIf())
            return *text;
        return item.isNull() ? std::string() : item.description();
    }

} // namespace

// Cell -------------------------------------------------------------------------------------------

Ref<ComboBoxCell> ComboBoxCell::create()
{
    auto cell = makeObject<ComboBoxCell>();
    cell->initTextCell("");
    cell->setEditable(true);
    cell->setBezeled(true);
    cell->setDrawsBackground(true);
    return cell;
}

void ComboBoxCell::addItemWithObjectValue(const Value& item)
{
    m_items.push_back(item);
}

void ComboBoxCell::addItemsWithObjectValues(const std::vector<Value>& items)
{
    m_items.insert(m_items.end(), items.begin(), items.end());
}

// With no items left an old index would point outside the list, so it goes too; the value on show
// stays.
void ComboBoxCell::removeAllItems()
{
    m_items.clear();
    m_selectedIndex = -1;
}

Value ComboBoxCell::itemObjectValueAtIndex(std::int64_t index) const
{
    return index >= 0 && index < numberOfItems() ? m_items[static_cast<std::size_t>(index)] : Value();
}

std::int64_t ComboBoxCell::indexOfItemWithObjectValue(const Value& value) const
{
    auto it = std::find(m_items.begin(), m_items.end(), value);
    return it == m_items.end() ? -1 : static_cast<std::int64_t>(it - m_items.begin());
}

void ComboBoxCell::selectItemAtIndex(std::int64_t index)
{
    if (index < 0 || index >= numberOfItems()) {
        m_selectedIndex = -1;
        return;
    }
    // The base setter is called by name because this class's own override resets the index to -1.
    TextFieldCell::setObjectValue(m_items[static_cast<std::size_t>(index)]);
    m_selectedIndex = index;
}

void ComboBoxCell::setObjectValue(const Value& value)
{
    TextFieldCell::setObjectValue(value);
    m_selectedIndex = -1;
}

// Bounds 200 wide and 24 high give a 24 by 24 button that starts 176 from their left; bounds
// narrower than high give it their whole width.
Rect ComboBoxCell::buttonRectForBounds(const Rect& bounds) const
{
    const double side = std::min(bounds.size.height, bounds.size.width);
    return { { maxX(bounds) - side, minY(bounds) }, { side, bounds.size.height } };
}

Rect ComboBoxCell::drawingRectForBounds(const Rect& bounds) const
{
    Rect drawing = TextFieldCell::drawingRectForBounds(bounds);
    // The text ends where the button starts. In bounds too narrow for both, the difference can be
    // negative, and the floor of 0 keeps the width valid.
    drawing.size.width = std::max(0.0, minX(buttonRectForBounds(bounds)) - minX(drawing));
    return drawing;
}

void ComboBoxCell::drawWithFrame(const Rect& cellFrame, View* controlView)
{
    TextFieldCell::drawWithFrame(cellFrame, controlView);
    if (isEmpty(cellFrame))
        return;
    const ControlPalette& palette = paletteFor(controlView);
    const Rect button = insetRect(buttonRectForBounds(cellFrame), 1, 1);
    detail::fillPathWithGradient(detail::roundedRectPath(button, 0), button,
        palette.color(ControlPalette::Role::BezelFillTop), palette.color(ControlPalette::Role::BezelFillBottom));
    const Ref<Color>& edge
        = palette.color(isEnabled() ? ControlPalette::Role::BezelEdge : ControlPalette::Role::BezelDisabledEdge);
    detail::fillRect({ { minX(button) - 1, minY(button) }, { 1, button.size.height } }, *edge);
    // A chevron pointing down, in the text's colour.
    const double w = std::round(button.size.width * 0.18);
    // A button 22 wide gives w = 4, so the chevron is 8 wide and 4 high.
    const Point c { std::round(midX(button)) + 0.5, std::round(midY(button)) + 0.5 };
    GraphicsPath chevron({ { PathElementType::MoveTo, { Point { c.x - w, c.y - w / 2 } } },
        { PathElementType::LineTo, { Point { c.x, c.y + w / 2 } } },
        { PathElementType::LineTo, { Point { c.x + w, c.y - w / 2 } } } });
    detail::strokePath(chevron, *textColor(controlView), 1.5);
}

Ref<Object> ComboBoxCell::clone() const
{
    Ref<ComboBoxCell> copy = objectCast<ComboBoxCell>(TextFieldCell::clone());
    if (!copy)
        return nullptr;
    copy->m_items = m_items;
    copy->m_selectedIndex = m_selectedIndex;
    copy->m_visibleItems = m_visibleItems;
    return copy;
}

void ComboBoxCell::encodeWithCoder(Coder& coder) const
{
    TextFieldCell::encodeWithCoder(coder);
    const Value items(Array(m_items.begin(), m_items.end()));
    if (coder.allowsKeyedCoding()) {
        coder.encodeObject(items, ItemsKey);
        coder.encodeInt64(m_selectedIndex, SelectedIndexKey);
        coder.encodeInt64(m_visibleItems, VisibleItemsKey);
        return;
    }
    // Without keys the order and types are the format: initWithCoder must read the same three
    // values in the same order.
    coder.encodeValues("@qq", &items, &m_selectedIndex, &m_visibleItems);
}

Ref<ComboBoxCell> ComboBoxCell::createWithCoder(Coder& coder)
{
    auto cell = makeObject<ComboBoxCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

bool ComboBoxCell::initWithCoder(Coder& coder)
{
    if (!TextFieldCell::initWithCoder(coder))
        return false;
    Value items;
    std::int64_t selected = -1, visible = 5;
    if (coder.allowsKeyedCoding()) {
        items = coder.decodeObjectForKey(ItemsKey);
        if (coder.containsValueForKey(SelectedIndexKey))
            selected = coder.decodeInt64ForKey(SelectedIndexKey);
        if (coder.containsValueForKey(VisibleItemsKey))
            visible = coder.decodeInt64ForKey(VisibleItemsKey);
    } else {
        coder.decodeValues("@qq", &items, &selected, &visible);
    }
    // The check comes before the list, index and count are stored, so values from a failed read do
    // not reach them.
    if (coder.failed())
        return false;
    m_items.clear();
    if (const Array* list = items.arrayIf())
        m_items.assign(list->begin(), list->end());
    // Needs the list in place, as numberOfItems counts it: an archived index 7 with 3 items
    // becomes -1.
    m_selectedIndex = selected >= 0 && selected < numberOfItems() ? selected : -1;
    setNumberOfVisibleItems(visible);
    return true;
}

// Control ----------------------------------------------------------------------------------------

ComboBox::ComboBox(const Rect& frame)
    : TextField(frame)
{
    registerActionsOnce();
}

// Runs from the constructor, so for each box made, yet initializeOnce adds the handler a single
// time for the class.
void ComboBox::registerActionsOnce()
{
    staticClass().initializeOnce([] { staticClass().addAction(itemChosenAction(), &ComboBox::itemChosen); });
}

Ref<ComboBox> ComboBox::create(const Rect& frame)
{
    Ref<ComboBox> box = makeControl<ComboBox>(frame);
    box->initTextField();
    return box;
}

Ref<ComboBox> ComboBox::createWithCoder(Coder& coder)
{
    auto box = makeObject<ComboBox>(Rect {});
    return box->initWithCoder(coder) ? box : nullptr;
}

void ComboBox::mouseDown(const Ref<Event>& event)
{
    Ref<ComboBoxCell> cell = comboBoxCell();
    if (event && cell && isEnabled()) {
        const Point point = convertPointFromView(event->locationInWindow(), nullptr);
        // A press on the button ends here even when no list opens; a disabled box, or a cell of
        // another kind, leaves the press to the text field.
        if (containsPoint(cell->buttonRectForBounds(bounds()), point)) {
            popUpList();
            return;
        }
    }
    TextField::mouseDown(event);
}

bool ComboBox::popUpList()
{
    Ref<ComboBoxCell> cell = comboBoxCell();
    Ref<Window> window = this->window();
    if (!cell || !window || cell->numberOfItems() == 0)
        return false;
    // Holds the box until the method returns, as ending the edit and running the menu may call
    // code that lets go of it.
    Ref<ComboBox> keep = selfAs<ComboBox>();
    // What was typed so far counts before the list offers something else.
    window->endEditingFor(self());
    Ref<Menu> menu = Menu::create("");
    for (std::int64_t i = 0; i < cell->numberOfItems(); ++i) {
        Ref<MenuItem> item
            = MenuItem::create(titleOf(cell->itemObjectValueAtIndex(i), formatter()), itemChosenAction());
        item->setTag(i);
        item->setTarget(self());
        item->setState(i == cell->indexOfSelectedItem() ? ControlStateValue::On : ControlStateValue::Off);
        menu->addItem(item);
    }
    return menu->popUpMenuPositioningItem(nullptr, { 0, bounds().size.height }, selfAs<View>());
}

void ComboBox::itemChosen(const Ref<Object>& sender)
{
    Ref<MenuItem> item = objectCast<MenuItem>(sender);
    Ref<ComboBoxCell> cell = comboBoxCell();
    if (!item || !cell)
        return;
    // The cell is updated first so that the action's receiver finds the new value and index.
    cell->selectItemAtIndex(item->tag());
    sendAction(action(), target());
}

} // namespace plat
