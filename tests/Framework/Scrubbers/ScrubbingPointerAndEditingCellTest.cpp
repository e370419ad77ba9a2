// The pieces of scrubbing and editing that stand alone: the pointer held still during a drag and
// given back once, the display style's editing cell and its font proxy.
#include "Framework/Scrubbers/HCDisplaySegmentedScrubberTextFieldCell.h"
#include "Framework/Scrubbers/HCSegmentedScrubberFontProxy.h"
#include "Framework/Scrubbers/Internal/HCScrubberPointerPin.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/LayoutManager.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TextView.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace plat;

namespace {

// Adds nothing to the UI fixture, and unlike ScrubberTest it does not register the scrubber
// classes.
class ScrubbingPointerAndEditingCellTest : public test::UITest { };

} // namespace

TEST_F(ScrubbingPointerAndEditingCellTest, ThePinnedPointerIsHeldAtThePressAndGivenBackOnce)
{
    // The checks read warps, hides and the pointer's association from the headless platform, which
    // is needed for them to mean anything.
    SKIP_UNLESS_HEADLESS();
    Ref<Window> window = makeWindow(makeRect(100, 100, 300, 200));
    window->makeKeyAndOrderFront(nullptr);
    // Needed to turn a y measured from the bottom of the screen into one measured from its top.
    const double height = Screen::mainDisplayBounds().size.height;
    int resigns = 0;
    {
        HCScrubberPointerPin pin;
        // Called when the window stops being key. The callback itself calls restore(), so giving
        // the pointer back from inside the notification has to work.
        pin.pin({ 150, 130 }, window, [&] {
            ++resigns;
            pin.restore();
        });
        // A second pin while the first one holds is ignored: the pointer is neither warped nor
        // hidden again, and the null callback does not replace the first, which still runs below.
        pin.pin({ 10, 10 }, window, nullptr);
        // The warp takes y from the top, so on a screen 900 high 130 would become 770. The mouse
        // location read below is measured from the bottom and gives 130 again.
        EXPECT_EQ(headless()->pointerWarps(), (std::vector<Point> { { 150, height - 130 } })) << "y flipped, once";
        EXPECT_FALSE(headless()->isPointerAssociated());
        EXPECT_EQ(headless()->cursorHideCount(), 1);
        EXPECT_EQ(Event::currentMouseLocation(), (Point { 150, 130 }));

        // The window resigning key gives the pointer back at once; the end of the drag and the guard
        // find nothing left to do.
        Ref<Window> other = makeWindow(makeRect(600, 100, 100, 100));
        // Making another window key is what makes the first one resign.
        other->makeKeyAndOrderFront(nullptr);
        EXPECT_EQ(resigns, 1);
        EXPECT_TRUE(headless()->isPointerAssociated());
        EXPECT_EQ(headless()->cursorHideCount(), 0);
        // Stands for a hide made by other code. Hides are counted, so an extra unhide in the
        // second restore() would bring the count to 0 and show a cursor someone else wants hidden.
        Cursor::hide();
        pin.restore();
        EXPECT_EQ(headless()->cursorHideCount(), 1) << "another hide is not undone";
        Cursor::unhide();
        // The first window becomes key and resigns once more. An observer left behind would count
        // a second time.
        window->makeKeyAndOrderFront(nullptr);
        other->makeKeyAndOrderFront(nullptr);
        EXPECT_EQ(resigns, 1) << "no longer observed";
        other->orderOut(nullptr);
    }
    // Read after the guard has been destroyed: its destructor must not unhide the cursor again.
    EXPECT_EQ(headless()->cursorHideCount(), 0);

    // An exception leaving the drag gives the pointer back through the guard.
    EXPECT_THROW(
        {
            HCScrubberPointerPin pin;
            pin.pin({ 120, 120 }, window, nullptr);
            throw std::runtime_error("drag ended");
        },
        std::runtime_error);
    // No callback was given and restore() was not called, so it was the unwinding of the guard
    // that freed the pointer.
    EXPECT_TRUE(headless()->isPointerAssociated());
    EXPECT_EQ(headless()->cursorHideCount(), 0);
    window->orderOut(nullptr);
}

TEST_F(ScrubbingPointerAndEditingCellTest, TheDisplayEditingCellLaysTheEditorOutWithItsDisplayAttributes)
{
    Ref<HCDisplaySegmentedScrubberTextFieldCell> cell = HCDisplaySegmentedScrubberTextFieldCell::create();
    EXPECT_EQ(cell->_typesetterBehavior(), 4);
    // The display font is 30 points and the cell's own is 11, so the checks below can tell which
    // of the two was used.
    Ref<Font> display = Font::monospacedDigitSystemFontOfSize(30, FontWeight::UltraLight);
    TextAttributes attributes { display, nullptr };
    attributes.paragraphStyle.alignment = TextAlignment::Right;
    cell->setFont(Font::systemFontOfSize(11));
    cell->setDisplayAttributes(attributes);
    EXPECT_EQ(cell->_textAttributes(nullptr), attributes) << "whatever the cell's own font";

    Ref<TextView> editor = TextView::create({});
    editor->setFieldEditor(true);
    cell->setUpFieldEditorAttributes(editor);
    // The editor's layout manager takes the same typesetter behaviour the cell reports, so text is
    // laid out alike while it is edited.
    EXPECT_EQ(editor->layoutManager()->typesetterBehavior(), 4);
    EXPECT_EQ(editor->font()->pointSize(), 30);
    EXPECT_EQ(editor->alignment(), TextAlignment::Right);

    // A clone has to carry the display attributes along, or editing with the copy would fall back
    // on other ones.
    Ref<HCDisplaySegmentedScrubberTextFieldCell> copy
        = objectCast<HCDisplaySegmentedScrubberTextFieldCell>(cell->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->displayAttributes(), attributes);
}

TEST_F(ScrubbingPointerAndEditingCellTest, TheFontProxyMeasuresAsItsFontWithItsOwnAscenderDelta)
{
    // No font gives no proxy, so callers have to check the result before using it.
    EXPECT_EQ(HCSegmentedScrubberFontProxy::createWithFont(nullptr), nullptr);
    Ref<Font> font = Font::monospacedDigitSystemFontOfSize(30, FontWeight::UltraLight);
    Ref<HCSegmentedScrubberFontProxy> proxy = HCSegmentedScrubberFontProxy::createWithFont(font);
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->font(), font);
    proxy->setAscenderDelta(2.5);
    // The delta set by hand is returned whatever behaviour is asked for.
    for (int behavior : { -1, 0, 4 })
        EXPECT_EQ(proxy->_ascenderDeltaForBehavior(behavior), 2.5) << behavior;
    // The proxy passes for a Font, equals the one it wraps and exposes that very object, not a
    // copy. Its measurements therefore match, and the ascender delta is where it departs from the
    // font.
    EXPECT_TRUE(proxy->isKindOf(Font::staticClass()));
    EXPECT_TRUE(proxy->isEqual(*font));
    EXPECT_EQ(&proxy->_backingCGSFont(), font.get());
    EXPECT_EQ(proxy->sizeOfString("01:02"), font->sizeOfString("01:02"));
}
