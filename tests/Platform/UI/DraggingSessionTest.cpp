/*
 * Runs whole drags through injected mouse and key events and compares what the two ends were told,
 * and in which order. A mouse-down in the source view fills the drag pasteboard and starts the
 * session; the drop view in a second window answers its callbacks from fields the test sets
 * beforehand. Both views append a string per callback to their own `heard` list, which the tests
 * match as a whole or by its last entry. The finished session is then read through
 * DraggingSession::last(). A separate test at the end covers the record of animation effects and
 * needs no windows.
 */
#include "Platform/UI/DraggingSession.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Pasteboard.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

// The source declares this type and the target registers for it. The Escape test swaps the
// target's registration for another type to show that the drag then passes it by.
constexpr std::string_view ClipType = "application/x-halcyon-test-clip";

// Starts a drag of a 20 × 20 image from its lower-left corner on every mouse-down.
class SourceView : public View, public DraggingSource {
    PLAT_OBJECT(SourceView, View)
public:
    static Ref<SourceView> create(const Rect& frame) { return makeObject<SourceView>(frame); }
    void mouseDown(const Ref<Event>& event) override
    {
        Ref<Pasteboard> pasteboard = Pasteboard::pasteboardWithName(PasteboardName::Drag);
        // The type is declared before the string is stored under it. The target reads "clip 7"
        // back in performDragOperation, which proves that both ends use the same pasteboard.
        pasteboard->declareTypes({ std::string(ClipType) }, nullptr);
        pasteboard->setString("clip 7", ClipType);
        // The event carries window coordinates. The view fills its window, so a press at (10, 10)
        // stays (10, 10) here.
        const Point at = convertPointFromView(event->locationInWindow(), nullptr);
        // `slideBack` is read at the moment of the mouse-down, so a test has to set it before the
        // events are handled.
        dragImage(Image::create({ 20, 20 }), at, {}, event, pasteboard, self(), slideBack);
    }
    DragOperation draggingSourceOperationMaskForLocal(bool isLocal) override
    {
        // The drop test expects this entry ahead of "began", so the source is asked for its mask
        // before it hears that the drag has started.
        heard.push_back(isLocal ? "mask local" : "mask other");
        return mask;
    }
    // The point is in screen coordinates: a press at (10, 10) in the window at (100, 100) is
    // logged as {110, 110}.
    void draggedImageBeganAt(Image&, Point p) override { heard.push_back("began " + stringFromPoint(p)); }
    void draggedImageEndedAt(Image&, Point p, DragOperation operation) override
    {
        // The operation is logged as a number, 1 for a copy and 0 for a drop that came to nothing;
        // the table test looks at just this ending.
        heard.push_back("ended " + stringFromPoint(p) + " " + std::to_string(operation));
    }
    DragOperation mask { DragOperationMask::Every };
    bool slideBack { true };
    std::vector<std::string> heard;

protected:
    using View::View;
};
PLAT_DEFINE_CLASS(SourceView)

class DropView : public View, public DraggingDestination {
    PLAT_OBJECT(DropView, View)
public:
    static Ref<DropView> create(const Rect& frame) { return makeObject<DropView>(frame); }
    DragOperation draggingEntered(DraggingInfo& info) override
    {
        // The location is in the target window's coordinates, not those of the source window that
        // the mouse events are addressed to.
        heard.push_back("entered " + stringFromPoint(info.draggingLocation()));
        seenSource = info.draggingSource();
        return answer;
    }
    DragOperation draggingUpdated(DraggingInfo& info) override
    {
        // Logged when the pointer moves again after entering. A drag made by dragTo({ 350, 30 })
        // reaches the target with its last step, so it gives "entered" and no "updated".
        heard.push_back("updated " + stringFromPoint(info.draggingLocation()));
        return answer;
    }
    void draggingExited(DraggingInfo&) override { heard.push_back("exited"); }
    bool prepareForDragOperation(DraggingInfo& info) override
    {
        heard.push_back("prepare " + std::to_string(info._lastDragDestinationOperation()));
        return prepares;
    }
    bool performDragOperation(DraggingInfo& info) override
    {
        // A missing string shows up as "perform ?" in the comparison instead of failing on an
        // empty optional.
        heard.push_back("perform " + info.draggingPasteboard()->stringForType(ClipType).value_or("?"));
        return performs;
    }
    void concludeDragOperation(DraggingInfo&) override { heard.push_back("conclude"); }
    DragOperation answer { DragOperationMask::Copy };
    bool prepares { true };
    // When this is false the target hears "exited" after "perform" instead of "conclude".
    bool performs { true };
    std::vector<std::string> heard;
    Ref<Object> seenSource;

protected:
    using View::View;
};
PLAT_DEFINE_CLASS(DropView)

class DraggingSessionTest : public test::UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        // Side by side on the screen: the source window's content at x 100-300, the target's at 400-600.
        sourceWindow = makeWindow(makeRect(100, 100, 200, 150), WindowStyleMask::Borderless);
        targetWindow = makeWindow(makeRect(400, 100, 200, 150), WindowStyleMask::Borderless);
        source = SourceView::create(makeRect(0, 0, 200, 150));
        target = DropView::create(makeRect(0, 0, 200, 150));
        sourceWindow->setContentView(source);
        targetWindow->setContentView(target);
        target->registerForDraggedTypes({ std::string(ClipType) });
        targetWindow->orderFront(nullptr);
        // The source window comes last so that it is the key window when the press arrives; a
        // first click on a window that is not key can be spent on activating it.
        sourceWindow->makeKeyAndOrderFront(nullptr);
    }
    void TearDown() override
    {
        // The windows leave the screen and the references are dropped before the base fixture goes
        // down, the reverse of the order in SetUp.
        sourceWindow->orderOut(nullptr);
        targetWindow->orderOut(nullptr);
        source = nullptr;
        target = nullptr;
        sourceWindow = nullptr;
        targetWindow = nullptr;
        UITest::TearDown();
    }
    // Press at (10, 10) of the source, drag in two steps to `to` (source window coordinates), release.
    void dragTo(Point to)
    {
        // For (350, 30) the two steps are (180, 20), still inside the 200 point wide source
        // window, and (350, 30), which is beyond it.
        inject().drag(*sourceWindow, { 10, 10 }, to, 2);
        handleEvents();
    }
    Ref<Window> sourceWindow;
    Ref<Window> targetWindow;
    Ref<SourceView> source;
    Ref<DropView> target;
};

TEST_F(DraggingSessionTest, ADropTheTargetTakesEndsWithItsOperation)
{
    dragTo({ 350, 30 }); // 50 points into the target window
    EXPECT_EQ(
        target->heard, (std::vector<std::string> { "entered {50, 30}", "prepare 1", "perform clip 7", "conclude" }));
    EXPECT_EQ(target->seenSource.get(), source.get());
    // The end point is the release on the screen: 100 + 350 = 450 and 100 + 30 = 130.
    EXPECT_EQ(source->heard, (std::vector<std::string> { "mask local", "began {110, 110}", "ended {450, 130} 1" }));
    Ref<DraggingSession> session = DraggingSession::last();
    ASSERT_NE(session, nullptr);
    // A finished drag is no longer current, but last() still gives access to its result.
    EXPECT_EQ(DraggingSession::current(), nullptr);
    EXPECT_EQ(session->endedOperation(), DragOperationMask::Copy);
    EXPECT_FALSE(session->didSlideBack());
    EXPECT_FALSE(session->wasCancelled());
    EXPECT_EQ(session->destinationView(), target);
}

TEST_F(DraggingSessionTest, RefusedAndMissedDropsSlideBackWhenTheSourceAskedForIt)
{
    struct Row {
        const char* name;
        Point to;
        DragOperation sourceMask;
        DragOperation answer;
        bool performs;
        bool slideBack;
        std::vector<std::string> targetHeard;
        bool slidBack;
    };
    // A mask of Move does not include the answer Copy, so the second row gets no "prepare" at all.
    // The point (250, 300) is (350, 400) on the screen, in the gap between the windows and above
    // both, so the target hears nothing.
    const Row rows[] = {
        { "the target refuses the data", { 350, 30 }, DragOperationMask::Every, DragOperationMask::Copy, false, true,
            { "entered {50, 30}", "prepare 1", "perform clip 7", "exited" }, true },
        { "the source does not allow the answer", { 350, 30 }, DragOperationMask::Move, DragOperationMask::Copy, true,
            true, { "entered {50, 30}", "exited" }, true },
        { "released over no window", { 250, 300 }, DragOperationMask::Every, DragOperationMask::Copy, true, true, {},
            true },
        { "no slide back asked for", { 250, 300 }, DragOperationMask::Every, DragOperationMask::Copy, true, false, {},
            false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share the two views, so the entries of the row before have to go first.
        source->heard.clear();
        target->heard.clear();
        source->mask = row.sourceMask;
        source->slideBack = row.slideBack;
        target->answer = row.answer;
        target->performs = row.performs;
        dragTo(row.to);
        EXPECT_EQ(target->heard, row.targetHeard);
        // An assertion, not an expectation, because back() on an empty vector is undefined.
        ASSERT_FALSE(source->heard.empty());
        EXPECT_EQ(source->heard.back().substr(source->heard.back().size() - 2), " 0") << source->heard.back();
        EXPECT_EQ(DraggingSession::last()->endedOperation(), DragOperationMask::None);
        EXPECT_EQ(DraggingSession::last()->didSlideBack(), row.slidBack);
        EXPECT_EQ(DraggingSession::last()->startScreenPoint(), (Point { 110, 110 }));
    }
}

TEST_F(DraggingSessionTest, MovesOverTheTargetUpdateItAndLeavingItExits)
{
    // Down, then over the target twice, back over the source, and released there.
    inject().mouseDown(*sourceWindow, { 10, 10 });
    // The points belong to the source window, whose origin lies 300 points left of the target's.
    // So 320 and 330 become 20 and 30 in the target, and 100 is over the source again.
    for (Point p : { Point { 320, 20 }, Point { 330, 20 }, Point { 100, 20 } })
        m_server->injectEvent(
            Event::mouseEvent(EventType::LeftMouseDragged, p, 0, 0, sourceWindow->windowNumber(), 0, 1, 1));
    inject().mouseUp(*sourceWindow, { 100, 20 });
    handleEvents();
    // The release falls on the source view, which is no dragging destination, so nothing follows
    // "exited".
    EXPECT_EQ(target->heard, (std::vector<std::string> { "entered {20, 20}", "updated {30, 20}", "exited" }));
}

TEST_F(DraggingSessionTest, EscapeCancelsOverTheTargetAndOnlyRegisteredTypesAreOffered)
{
    inject().mouseDown(*sourceWindow, { 10, 10 });
    m_server->injectEvent(
        Event::mouseEvent(EventType::LeftMouseDragged, { 350, 30 }, 0, 0, sourceWindow->windowNumber(), 0, 1, 1));
    // Escape is queued while the button is still down; the mouse-up after it must not turn into a
    // drop, so no "prepare" may be heard.
    inject().keyDown(*sourceWindow, "\x1B");
    inject().mouseUp(*sourceWindow, { 350, 30 });
    handleEvents();
    EXPECT_EQ(target->heard, (std::vector<std::string> { "entered {50, 30}", "exited" }));
    EXPECT_TRUE(DraggingSession::last()->wasCancelled());
    EXPECT_TRUE(DraggingSession::last()->didSlideBack());

    target->heard.clear();
    // The old registration is removed first, otherwise the target would still match the type on
    // the pasteboard.
    target->unregisterDraggedTypes();
    target->registerForDraggedTypes({ "text/plain;charset=utf-8" });
    dragTo({ 350, 30 });
    EXPECT_TRUE(target->heard.empty());
    EXPECT_EQ(DraggingSession::last()->destinationView(), nullptr);
}

TEST(AnimationEffects, AreRecordedInOrder)
{
    // The record is shared by the whole process, so it is emptied before the test and again at its
    // end.
    clearAnimationEffects();
    showAnimationEffect(AnimationEffect::DisappearingItemDefault, { 5, 6 });
    showAnimationEffect(AnimationEffect::Poof, { 7, 8 }, { 32, 32 });
    ASSERT_EQ(animationEffects().size(), 2u);
    EXPECT_EQ(animationEffects()[0].effect, AnimationEffect::DisappearingItemDefault);
    EXPECT_EQ(animationEffects()[0].centerLocation, (Point { 5, 6 }));
    EXPECT_EQ(animationEffects()[1].size, (Size { 32, 32 }));
    clearAnimationEffects();
    EXPECT_TRUE(animationEffects().empty());
}

} // namespace
