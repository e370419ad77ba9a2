/*
 * Connects a view to the cell it owns: values, drawing, sizing, mouse tracking, focus and
 * archiving all pass through `m_cell`, while the control supplies the bounds, the window and the
 * route to the application. A control is constructed without a cell and gets one straight
 * afterwards, from `initCell` or from `initWithCoder`, both of which end in `setCell`. Most
 * methods use `m_cell` unchecked, so that step must come before any other use. The class of a new
 * cell comes from a process-wide table searched up the control's superclasses.
 */
#include "Platform/UI/Control.h"

#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/EventQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Window.h"

#include <cmath>
#include <unordered_map>

namespace plat {

PLAT_DEFINE_CLASS(Control)

namespace {

    constexpr std::string_view SourcePath = "Platform/UI/Control";
    constexpr std::string_view CellKey = "ControlCell";
    constexpr std::string_view IgnoresMultiClickKey = "ControlIgnoresMultiClick";

    // Cell classes by control class, filled at class initialisation; each entry is for that
    // class alone.
    std::unordered_map<const Class*, const Class*>& cellClasses()
    {
        // Built on the first call, so a class can register its cell class during start-up without
        // depending on the order in which globals are initialised.
        static std::unordered_map<const Class*, const Class*> s_classes;
        return s_classes;
    }

} // namespace

Control::Control(const Rect& frame)
    : View(frame)
{
}

const Class& Control::cellClassForClass(const Class& controlClass)
{
    const auto& classes = cellClasses();
    // The nearest entry wins. If A has an entry and its subclass B has none, a lookup for B misses
    // once and then finds A's; with no entry up to the root, the answer is the plain `Cell`.
    for (const Class* cls = &controlClass; cls; cls = cls->superclass()) {
        if (auto it = classes.find(cls); it != classes.end())
            return *it->second;
    }
    return Cell::staticClass();
}

void Control::setCellClass(const Class& controlClass, const Class* cellClass)
{
    if (!cellClass) {
        cellClasses().erase(&controlClass);
        return;
    }
    // Cells are later made by `createInstance()` and cast to `Cell`, so a class that fails either
    // test is reported here and the previous entry stays in place.
    if (!cellClass->isSubclassOf(Cell::staticClass()) || !cellClass->canCreate()) {
        assertionFailureInFunction("Control::setCellClass", SourcePath, __LINE__,
            "the cell class of " + controlClass.name()
                + " must be a cell class that makes cells without arguments, not " + cellClass->name());
        return;
    }
    cellClasses()[&controlClass] = cellClass;
}

void Control::initCell()
{
    // The lookup uses the object's own class, so a subclass gets its own cell class even though
    // this code is in the base. A failed creation or cast falls back to a plain `Cell`.
    Ref<Cell> cell = objectCast<Cell>(cellClassForClass(objectClass()).createInstance());
    setCell(cell ? cell : Cell::create());
}

void Control::setCell(Ref<Cell> cell)
{
    if (!cell)
        cell = objectCast<Cell>(cellClassForClass(objectClass()).createInstance());
    if (!cell)
        cell = Cell::create();
    if (cell == m_cell)
        return;
    // The old cell is detached only while it still points here. If it has since been given to
    // another control, that control's `setCell` has already claimed it, and clearing the link
    // would cut it off from its new owner.
    if (m_cell && m_cell->controlView().get() == this)
        m_cell->setControlView(nullptr);
    m_cell = std::move(cell);
    m_cell->setControlView(selfAs<View>());
    setNeedsDisplay(true);
}

// Values and settings ----------------------------------------------------------------------------

void Control::setObjectValue(const Value& value)
{
    // The edit is dropped before the new value goes in; otherwise the editor's text could be taken
    // when the edit ends later and overwrite this value.
    abortEditing();
    m_cell->setObjectValue(value);
}

void Control::setStringValue(std::string_view text)
{
    abortEditing();
    m_cell->setStringValue(text);
}

void Control::setEnabled(bool enabled)
{
    if (!enabled)
        abortEditing();
    m_cell->setEnabled(enabled);
}

bool Control::sendAction(Selector action, const Ref<Object>& to)
{
    if (!action)
        return false;
    return Application::shared()->sendAction(action, to, self());
}

// Drawing and size -------------------------------------------------------------------------------

void Control::drawRect(const Rect&)
{
    m_cell->drawWithFrame(bounds(), this);
}

void Control::updateCell(const Ref<Cell>& cell)
{
    if (cell == m_cell)
        setNeedsDisplay(true);
}

void Control::updateCellInside(const Ref<Cell>& cell)
{
    // Only the cell's drawing rectangle is marked, so whatever the cell draws outside it is not
    // invalidated by this call.
    if (cell == m_cell)
        setNeedsDisplayInRect(m_cell->drawingRectForBounds(bounds()));
}

void Control::drawCell(const Ref<Cell>& cell)
{
    if (cell == m_cell)
        display();
}

void Control::drawCellInside(const Ref<Cell>& cell)
{
    if (cell != m_cell)
        return;
    // Goes through the virtual `updateCellInside`, so a subclass that marks a different area has
    // that area drawn at once too.
    updateCellInside(cell);
    displayIfNeeded();
}

void Control::sizeToFit()
{
    const Size size = m_cell->cellSize();
    // A single unusable dimension leaves the whole frame alone: a cell size of 80 by infinity
    // changes nothing here, while `intrinsicContentSize` still reports the 80 and gives
    // `NoIntrinsicMetric` for the height.
    if (std::isfinite(size.width) && std::isfinite(size.height) && size.width >= 0 && size.height >= 0)
        setFrameSize(size);
}

Size Control::intrinsicContentSize() const
{
    // `m_cell` is null between construction and `initCell`, so a size asked for in that gap is
    // answered with no metric in either dimension.
    const Size size = m_cell ? m_cell->cellSize() : Size { NoIntrinsicMetric, NoIntrinsicMetric };
    auto metric = [](double length) { return std::isfinite(length) && length >= 0 ? length : NoIntrinsicMetric; };
    return { metric(size.width), metric(size.height) };
}

// Events -----------------------------------------------------------------------------------------

void Control::mouseDown(const Ref<Event>& event)
{
    if (!event || !isEnabled())
        return;
    // With `m_ignoresMultiClick` false, a click count of 2 goes to the view's handling and no
    // tracking starts; with it true, the second click is tracked like the first.
    if (event->clickCount() > 1 && !m_ignoresMultiClick) {
        View::mouseDown(event);
        return;
    }
    Ref<Window> window = this->window();
    if (!window)
        return;
    // Tracking can run action code that releases this control or replaces its cell. The two strong
    // references keep both alive until the loop returns, and the loop stays with the cell it began
    // with.
    Ref<Control> keep = selfAs<Control>();
    Ref<Cell> cell = m_cell;
    const Rect frame = bounds();
    const bool untilMouseUp = cell->prefersTrackingUntilMouseUp();
    Ref<Event> current = event;
    for (;;) {
        const Point point = convertPointFromView(current->locationInWindow(), nullptr);
        // A cell that tracks until mouse up is entered wherever the mouse is; any other cell only
        // while the point lies inside the bounds taken at the start.
        if (untilMouseUp || mouseInRect(point, frame)) {
            cell->highlight(true, frame, this);
            const bool released = cell->trackMouse(current, frame, this, untilMouseUp);
            cell->highlight(false, frame, this);
            // The cell reads further events itself while tracking, so `current` is still the event
            // it was entered with. When it answers false, the queue's latest event tells whether
            // the button is already up; without that check the loop would wait for a mouse up that
            // has already been consumed.
            if (released)
                return;
            // The cell also gives up when the button went up outside it.
            if (Ref<Event> last = EventQueue::shared().currentEvent(); last && last->type() == EventType::LeftMouseUp)
                return;
        }
        // Outside the control: wait for the mouse to come back while the button is held.
        current = window->nextEvent(eventMask(EventType::LeftMouseUp, EventType::LeftMouseDragged), DistantFuture,
            EventTrackingRunLoopMode, Dequeue::Yes);
        // A drag goes round again and is tested against the frame: with bounds 100 wide, a drag at
        // x = 120 only waits for the next event, and one at x = 90 highlights and tracks the cell
        // again.
        if (!current || current->type() == EventType::LeftMouseUp)
            return;
    }
}

void Control::performClick(const Ref<Object>&)
{
    // Holds the control through the click, since the action may drop the last outside reference to
    // it.
    Ref<Control> keep = selfAs<Control>();
    m_cell->performClick(self());
}

bool Control::acceptsFirstResponder() const
{
    return m_cell->acceptsFirstResponder();
}

bool Control::becomeFirstResponder()
{
    m_cell->setShowsFirstResponder(true);
    return true;
}

bool Control::resignFirstResponder()
{
    m_cell->setShowsFirstResponder(false);
    return true;
}

// Archive ----------------------------------------------------------------------------------------

void Control::encodeWithCoder(Coder& coder) const
{
    View::encodeWithCoder(coder);
    const Value cell(m_cell);
    if (coder.allowsKeyedCoding()) {
        coder.encodeObject(cell, CellKey);
        coder.encodeBool(m_ignoresMultiClick, IgnoresMultiClickKey);
        return;
    }
    const std::int32_t ignores = m_ignoresMultiClick ? 1 : 0;
    // The sequential form has no keys: cell first, then the flag as a 32-bit integer.
    // `initWithCoder` must read the same types in the same order.
    coder.encodeValues("@i", &cell, &ignores);
}

Ref<Control> Control::createWithCoder(Coder& coder)
{
    // Skips `makeControl`, because `initWithCoder` installs the cell itself. Both of its failure
    // paths return before `setCell`, so a failed control has no cell and is discarded here.
    auto control = makeObject<Control>(Rect {});
    return control->initWithCoder(coder) ? control : nullptr;
}

bool Control::initWithCoder(Coder& coder)
{
    if (!View::initWithCoder(coder))
        return false;
    Value cell;
    if (coder.allowsKeyedCoding()) {
        cell = coder.decodeObjectOfClass(Cell::staticClass(), CellKey);
        // An archive without the key gives true, the same as the member's default, rather than
        // whatever decoding an absent key would yield.
        m_ignoresMultiClick
            = coder.containsValueForKey(IgnoresMultiClickKey) ? coder.decodeBoolForKey(IgnoresMultiClickKey) : true;
    } else {
        std::int32_t ignores = 1;
        coder.decodeValues("@i", &cell, &ignores);
        m_ignoresMultiClick = ignores != 0;
    }
    // Checked before the cell is installed, so a failed read is not mistaken for an archive that
    // merely lacks a usable cell, which is repaired below.
    if (coder.failed())
        return false;
    // The sequential form does not check kinds; a foreign object gets the class's own cell.
    Ref<Cell> decoded = objectCast<Cell>(cell.object());
    if (decoded)
        setCell(decoded);
    else
        initCell();
    return true;
}

} // namespace plat
