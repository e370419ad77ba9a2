// The text view's commands, keys, mouse and pasteboard.
#include "Platform/Display/WindowServer.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/LayoutManager.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/Window.h"

#include <algorithm>

namespace plat {

namespace {

    // Ties each selector name to its method in the class's action table. A new command needs a row
    // here before its name can lead to the method, and the name must match the one the sender
    // uses, colon included.
    void registerActions()
    {
        using Action = void (TextView::*)(const Ref<Object>&);
        struct Entry {
            const char* selector;
            Action action;
        };
        static constexpr Entry entries[] = {
            { "insertNewline:", &TextView::insertNewline },
            { "insertTab:", &TextView::insertTab },
            { "insertBacktab:", &TextView::insertBacktab },
            { "cancelOperation:", &TextView::cancelOperation },
            { "deleteBackward:", &TextView::deleteBackward },
            { "deleteForward:", &TextView::deleteForward },
            { "deleteWordBackward:", &TextView::deleteWordBackward },
            { "deleteWordForward:", &TextView::deleteWordForward },
            { "moveLeft:", &TextView::moveLeft },
            { "moveRight:", &TextView::moveRight },
            { "moveUp:", &TextView::moveUp },
            { "moveDown:", &TextView::moveDown },
            { "moveWordLeft:", &TextView::moveWordLeft },
            { "moveWordRight:", &TextView::moveWordRight },
            { "moveToBeginningOfLine:", &TextView::moveToBeginningOfLine },
            { "moveToEndOfLine:", &TextView::moveToEndOfLine },
            { "moveToBeginningOfDocument:", &TextView::moveToBeginningOfDocument },
            { "moveToEndOfDocument:", &TextView::moveToEndOfDocument },
            { "moveLeftAndModifySelection:", &TextView::moveLeftAndModifySelection },
            { "moveRightAndModifySelection:", &TextView::moveRightAndModifySelection },
            { "moveUpAndModifySelection:", &TextView::moveUpAndModifySelection },
            { "moveDownAndModifySelection:", &TextView::moveDownAndModifySelection },
            { "moveWordLeftAndModifySelection:", &TextView::moveWordLeftAndModifySelection },
            { "moveWordRightAndModifySelection:", &TextView::moveWordRightAndModifySelection },
            { "moveToBeginningOfLineAndModifySelection:", &TextView::moveToBeginningOfLineAndModifySelection },
            { "moveToEndOfLineAndModifySelection:", &TextView::moveToEndOfLineAndModifySelection },
            { "moveToBeginningOfDocumentAndModifySelection:", &TextView::moveToBeginningOfDocumentAndModifySelection },
            { "moveToEndOfDocumentAndModifySelection:", &TextView::moveToEndOfDocumentAndModifySelection },
            { "selectAll:", &TextView::selectAll },
            { "copy:", &TextView::copy },
            { "cut:", &TextView::cut },
            { "paste:", &TextView::paste },
        };
        for (const Entry& entry : entries)
            TextView::staticClass().addAction(Selector(entry.selector), entry.action);
    }

} // namespace

void TextView::registerActionsOnce()
{
    // May be called again and again; the table is filled in the first time.
    staticClass().initializeOnce(registerActions);
}

// Commands reach the delegate first ----------------------------------------------------------------

void TextView::doCommandBySelector(Selector command)
{
    // The delegate runs outside code that may release the last other reference to this view, so
    // one is held until the command is done.
    Ref<TextView> keep = selfAs<TextView>();
    Ref<Object> delegateObject = delegate();
    // The delegate reference is held in a local too, since the cast result is a bare pointer. A
    // delegate that is missing or of another type gives null and the command goes on to the
    // responder; a delegate that returns true has dealt with it and stops it here.
    if (auto* d = dynamic_cast<TextViewDelegate*>(delegateObject.get());
        d && d->textViewDoCommandBySelector(*this, command))
        return;
    Responder::doCommandBySelector(command);
}

void TextView::keyDown(const Ref<Event>& event)
{
    // Text that can't be selected has no use for keys, so they take the plain view's route. A
    // read-only but selectable text still interprets them, which keeps moving and copying by
    // keyboard working.
    if (!m_selectable) {
        View::keyDown(event);
        return;
    }
    interpretKeyEvents({ event });
}

// Line breaks, tabs and Escape: a field editor ends editing with them ------------------------------

void TextView::insertNewline(const Ref<Object>&)
{
    // With an empty selection the replacement is an insertion at the caret; otherwise the line
    // break takes the selected text's place.
    if (m_fieldEditor)
        endEditingWithMovement(TextMovement::Return);
    else
        replaceUserText(m_selection, "\n");
}

// Text that cannot be edited lets Tab and Backtab step through the window's key views.
void TextView::insertTab(const Ref<Object>&)
{
    // The field editor test comes first, so Tab ends editing there whatever the editable state. A
    // read-only view outside a window has no key views to step through and falls to the last
    // branch.
    if (m_fieldEditor)
        endEditingWithMovement(TextMovement::Tab);
    else if (Ref<Window> w = window(); !m_editable && w)
        w->selectNextKeyView(self());
    else
        replaceUserText(m_selection, "\t");
}

void TextView::insertBacktab(const Ref<Object>&)
{
    // Unlike Tab, Backtab has no character to insert, so in editable text outside a field editor
    // it does nothing.
    if (m_fieldEditor)
        endEditingWithMovement(TextMovement::Backtab);
    else if (Ref<Window> w = window(); !m_editable && w)
        w->selectPreviousKeyView(self());
}

void TextView::cancelOperation(const Ref<Object>&)
{
    // Outside a field editor the command is passed on as a command, so the next responder can
    // treat it in its own way. With no next responder it ends here.
    if (m_fieldEditor)
        endEditingWithMovement(TextMovement::Cancel);
    else if (Ref<Responder> next = nextResponder())
        next->doCommandBySelector(Selector("cancelOperation:"));
}

// Deleting -----------------------------------------------------------------------------------------

void TextView::deleteToward(std::uint64_t target)
{
    // A selection is deleted as it is, and the target the caller worked out is ignored.
    if (m_selection.length > 0)
        return deleteRange(m_selection);
    const std::uint64_t caret = m_selection.location;
    // The target may lie on either side of the caret, and the indexes are unsigned, so the smaller
    // is subtracted from the larger. Caret 5 with target 3 deletes {3, 2}; with target 8 it
    // deletes {5, 3}. At either end of the text, a target equal to the caret gives an empty range.
    deleteRange({ std::min(caret, target), caret > target ? caret - target : target - caret });
}

void TextView::deleteBackward(const Ref<Object>&)
{
    // Uses the same layout manager step as moveLeft, so without a selection it deletes what one
    // step left would cross, which need not be a single index.
    deleteToward(m_layoutManager->previousInsertionIndex(m_selection.location));
}

void TextView::deleteForward(const Ref<Object>&)
{
    deleteToward(m_layoutManager->nextInsertionIndex(m_selection.location));
}

void TextView::deleteWordBackward(const Ref<Object>&)
{
    // Shares its step with moveWordLeft, so deleting and moving by word agree on where a word
    // starts.
    deleteToward(m_layoutManager->previousWordStart(m_selection.location));
}

void TextView::deleteWordForward(const Ref<Object>&)
{
    // Goes to the end of the word, not to the start of the next one, as moveWordRight does.
    deleteToward(m_layoutManager->nextWordEnd(m_selection.location));
}

// Moving -------------------------------------------------------------------------------------------

void TextView::moveTo(std::uint64_t index, Extend extend)
{
    // Indexes come from steps and from points, so they are held to the text here; the length
    // itself is valid and is the caret after the last character.
    index = std::min(index, length());
    if (extend == Extend::No) {
        select({ index, 0 }, index);
        return;
    }
    // With nothing selected the caret becomes the anchor; with a selection the stored anchor stays
    // put while the other end moves. From anchor 5, moving to 2 selects {2, 3}, and moving on to 9
    // selects {5, 4}, still anchored at 5.
    const std::uint64_t anchor = m_selection.length == 0 ? m_selection.location : m_anchor;
    select({ std::min(anchor, index), anchor > index ? anchor - index : index - anchor }, anchor);
}

// The one route for horizontal, line and document moves. The step maps an index to the next one,
// backward picks the edge of a selection to start from, and collapse says whether reaching that
// edge is already the whole move.
void TextView::moveBy(
    const std::function<std::uint64_t(std::uint64_t)>& step, bool backward, Extend extend, Collapse collapse)
{
    // A sideways move ends a run of Up and Down, so the next vertical move takes its column from
    // the new caret.
    m_goalX.reset();
    // Extending steps from the moving end of the selection and leaves the anchor to moveTo;
    // backward and collapse play no part.
    if (extend == Extend::Yes)
        return moveTo(step(movingEnd()), extend);
    if (m_selection.length > 0) {
        const std::uint64_t edge = backward ? m_selection.location : maxRange(m_selection);
        // With {3, 4} selected, moveLeft collapses to 3 and moveRight to 7 without stepping
        // further, while a move that doesn't collapse applies its step to that edge.
        return moveTo(collapse == Collapse::Yes ? edge : step(edge), extend);
    }
    moveTo(step(m_selection.location), extend);
}

// Moves one line up or down: the sign of lines counts, not its size. It starts from the moving end
// when extending, else from the selection's start going up and its end going down.
void TextView::moveVertically(int lines, Extend extend)
{
    const std::uint64_t from
        = extend == Extend::Yes ? movingEnd() : (lines < 0 ? m_selection.location : maxRange(m_selection));
    // The column is taken at the first vertical move and kept through the run. A caret at x 120
    // that passes a line ending at 40 goes back to 120 on the next line long enough.
    if (!m_goalX)
        m_goalX = m_layoutManager->insertionPointRectForCharacterIndex(from).origin.x;
    const double goal = *m_goalX;
    const std::size_t line = m_layoutManager->lineIndexForCharacterIndex(from);
    const std::size_t last = m_layoutManager->lineIndexForCharacterIndex(length());
    std::uint64_t to = 0;
    if (lines < 0)
        to = line == 0 ? 0
                       : m_layoutManager->insertionIndexForPoint(
                           { goal, midY(m_layoutManager->lineFragmentRectAtIndex(line - 1)) });
    else
        to = line >= last ? length()
                          : m_layoutManager->insertionIndexForPoint(
                              { goal, midY(m_layoutManager->lineFragmentRectAtIndex(line + 1)) });
    moveTo(to, extend);
    // Stored again after the selection has changed, so the column lasts until the next vertical
    // move.
    m_goalX = goal;
}

void TextView::moveLeft(const Ref<Object>&)
{
    // Asks for a collapse, so with text selected the first press just puts the caret at the left
    // edge.
    moveBy([this](std::uint64_t i) { return m_layoutManager->previousInsertionIndex(i); }, true, Extend::No,
        Collapse::Yes);
}

void TextView::moveRight(const Ref<Object>&)
{
    moveBy(
        [this](std::uint64_t i) { return m_layoutManager->nextInsertionIndex(i); }, false, Extend::No, Collapse::Yes);
}

void TextView::moveLeftAndModifySelection(const Ref<Object>&)
{
    moveBy([this](std::uint64_t i) { return m_layoutManager->previousInsertionIndex(i); }, true, Extend::Yes);
}

void TextView::moveRightAndModifySelection(const Ref<Object>&)
{
    moveBy([this](std::uint64_t i) { return m_layoutManager->nextInsertionIndex(i); }, false, Extend::Yes);
}

void TextView::moveUp(const Ref<Object>&)
{
    moveVertically(-1, Extend::No);
}

void TextView::moveDown(const Ref<Object>&)
{
    moveVertically(1, Extend::No);
}

void TextView::moveUpAndModifySelection(const Ref<Object>&)
{
    moveVertically(-1, Extend::Yes);
}

void TextView::moveDownAndModifySelection(const Ref<Object>&)
{
    moveVertically(1, Extend::Yes);
}

void TextView::moveWordLeft(const Ref<Object>&)
{
    // Doesn't ask for a collapse as moveLeft does.
    moveBy([this](std::uint64_t i) { return m_layoutManager->previousWordStart(i); }, true, Extend::No);
}

void TextView::moveWordRight(const Ref<Object>&)
{
    moveBy([this](std::uint64_t i) { return m_layoutManager->nextWordEnd(i); }, false, Extend::No);
}

void TextView::moveWordLeftAndModifySelection(const Ref<Object>&)
{
    moveBy([this](std::uint64_t i) { return m_layoutManager->previousWordStart(i); }, true, Extend::Yes);
}

void TextView::moveWordRightAndModifySelection(const Ref<Object>&)
{
    moveBy([this](std::uint64_t i) { return m_layoutManager->nextWordEnd(i); }, false, Extend::Yes);
}

void TextView::moveToBeginningOfLine(const Ref<Object>&)
{
    // The step is the start of the caret range of the line holding the index; moveToEndOfLine
    // takes the end of the same range, so both agree on what the line is.
    moveBy([this](std::uint64_t i) { return m_layoutManager->lineCaretRangeForCharacterIndex(i).location; }, true,
        Extend::No);
}

void TextView::moveToEndOfLine(const Ref<Object>&)
{
    moveBy([this](std::uint64_t i) { return maxRange(m_layoutManager->lineCaretRangeForCharacterIndex(i)); }, false,
        Extend::No);
}

void TextView::moveToBeginningOfLineAndModifySelection(const Ref<Object>&)
{
    moveBy([this](std::uint64_t i) { return m_layoutManager->lineCaretRangeForCharacterIndex(i).location; }, true,
        Extend::Yes);
}

void TextView::moveToEndOfLineAndModifySelection(const Ref<Object>&)
{
    moveBy([this](std::uint64_t i) { return maxRange(m_layoutManager->lineCaretRangeForCharacterIndex(i)); }, false,
        Extend::Yes);
}

void TextView::moveToBeginningOfDocument(const Ref<Object>&)
{
    // The step ignores where it starts, so the result is 0 whether or not text is selected.
    moveBy([](std::uint64_t) { return std::uint64_t(0); }, true, Extend::No);
}

void TextView::moveToEndOfDocument(const Ref<Object>&)
{
    moveBy([this](std::uint64_t) { return length(); }, false, Extend::No);
}

void TextView::moveToBeginningOfDocumentAndModifySelection(const Ref<Object>&)
{
    // Extending to 0 keeps the anchor: with the caret at 8, the selection becomes {0, 8}.
    moveBy([](std::uint64_t) { return std::uint64_t(0); }, true, Extend::Yes);
}

void TextView::moveToEndOfDocumentAndModifySelection(const Ref<Object>&)
{
    moveBy([this](std::uint64_t) { return length(); }, false, Extend::Yes);
}

void TextView::selectAll(const Ref<Object>&)
{
    if (!m_selectable)
        return;
    m_goalX.reset();
    // Anchored at 0, so extending afterwards moves the far end and keeps the start. For an empty
    // text this is just a caret at 0.
    select({ 0, length() }, 0);
}

// Pasteboard ---------------------------------------------------------------------------------------

void TextView::copy(const Ref<Object>&)
{
    // Returning before the pasteboard is touched keeps its earlier contents when there is nothing
    // to copy.
    if (m_selection.length == 0) {
        WindowServer::shared().beep();
        return;
    }
    Ref<Pasteboard> pasteboard = Pasteboard::generalPasteboard();
    // The type is declared before its string is set. No owner is named because the data follows at
    // once.
    pasteboard->declareTypes({ std::string(PasteboardType::String) }, nullptr);
    pasteboard->setString(substring(string(), m_selection));
}

void TextView::cut(const Ref<Object>& sender)
{
    // Tested before copying, so a refused cut leaves the pasteboard as it was.
    if (!m_editable || m_selection.length == 0) {
        WindowServer::shared().beep();
        return;
    }
    copy(sender);
    // Comes after the copy, which reads its text from the selection.
    deleteRange(m_selection);
}

void TextView::paste(const Ref<Object>&)
{
    std::optional<std::string> text = Pasteboard::generalPasteboard()->stringForType();
    // An empty string on the pasteboard still counts as text and replaces the selection with
    // nothing; a pasteboard without a string beeps.
    if (!text || !m_editable) {
        WindowServer::shared().beep();
        return;
    }
    replaceUserText(m_selection, *text);
}

// Mirrors the tests in copy, cut and paste, so a menu item is enabled in the cases where the
// command would act and not beep. If those tests change, these must follow.
bool TextView::validateUserInterfaceItem(const Ref<Object>& item)
{
    Ref<MenuItem> menuItem = objectCast<MenuItem>(item);
    // An item that is no menu item gets an empty selector, matches none of the names below and is
    // left to the view.
    const Selector action = menuItem ? menuItem->action() : Selector();
    if (action == Selector("copy:"))
        return m_selection.length > 0;
    if (action == Selector("cut:"))
        return m_editable && m_selection.length > 0;
    if (action == Selector("paste:"))
        return m_editable
            && Pasteboard::generalPasteboard()->availableTypeFromArray({ std::string(PasteboardType::String) });
    return View::validateUserInterfaceItem(item);
}

// Mouse --------------------------------------------------------------------------------------------

Point TextView::containerPoint(const Ref<Event>& event) const
{
    // A null source view means window coordinates. The layout manager works in the container's
    // space, so its origin is taken off as well: a local point (30, 20) with origin (5, 5) becomes
    // (25, 15).
    const Point local = convertPointFromView(event->locationInWindow(), nullptr);
    const Point origin = textContainerOrigin();
    return { local.x - origin.x, local.y - origin.y };
}

void TextView::mouseDown(const Ref<Event>& event)
{
    if (!m_selectable) {
        View::mouseDown(event);
        return;
    }
    const Point point = containerPoint(event);
    m_goalX.reset();
    // Triple and further clicks select the word too. This asks for the character under the
    // pointer, whereas a single click asks for the gap nearest to it, where a caret can stand.
    if (event->clickCount() >= 2) {
        const Range word = m_layoutManager->wordRangeAtIndex(m_layoutManager->characterIndexForPoint(point));
        // Anchored at the word's start, so dragging on from a double click measures from there.
        select(word, word.location);
        return;
    }
    const std::uint64_t index = m_layoutManager->insertionIndexForPoint(point);
    // Shift keeps the anchor and brings the other end to the click; a plain click drops the
    // selection and sets a new anchor for a drag.
    if (event->modifierFlags() & ModifierFlag::Shift)
        moveTo(index, Extend::Yes);
    else
        moveTo(index, Extend::No);
}

void TextView::mouseDragged(const Ref<Event>& event)
{
    if (!m_selectable) {
        View::mouseDragged(event);
        return;
    }
    const std::uint64_t index = m_layoutManager->insertionIndexForPoint(containerPoint(event));
    // Measures from the anchor set at mouse down, so the pointer can cross it freely: from anchor
    // 6, dragging to 2 selects {2, 4}, to 9 selects {6, 3}, and back to 6 leaves an empty
    // selection.
    select({ std::min(m_anchor, index), m_anchor > index ? m_anchor - index : index - m_anchor }, m_anchor);
}

void TextView::mouseUp(const Ref<Event>& event)
{
    // Pressing and dragging have already set the selection, so there is nothing left to finish
    // here.
    if (!m_selectable)
        View::mouseUp(event);
}

} // namespace plat
