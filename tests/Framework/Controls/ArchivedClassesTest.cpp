// Framework subclasses that archive through their platform class's coding come back from archives
// as themselves, not as that platform class.
#include "ControlsTestSupport.h"
#include "Framework/Controls/HCDiscreteColorPicker.h"
#include "Framework/Controls/HCImageAndTextCell.h"
#include "Framework/Controls/HCPopUpButton.h"
#include "Framework/Controls/HCScrollView.h"
#include "Framework/Controls/HCScroller.h"
#include "Framework/Controls/HCSlider.h"
#include "Framework/Controls/HCSplitView.h"
#include "Framework/Controls/HCStandardTintColorMenu.h"
#include "Framework/Controls/HCTableView.h"
#include "Framework/Controls/HCZoomScroller.h"
#include "Framework/Scrubbers/HCDisplaySegmentedScrubberTextFieldCell.h"
#include "Framework/Scrubbers/HCScrubbersClasses.h"
#include "Framework/Scrubbers/HCSegmentedScrubberFontProxy.h"
#include "Framework/Tessera/HCMinSizeContainerView.h"
#include "Framework/Tessera/HCTesseraClasses.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Graphics/Font.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plat;

namespace {

class ArchivedClassesTest : public controlstest::ControlsTest { };

} // namespace

// Each row is made, archived and read back in the keyed form and, unless it is marked keyed only,
// in the sequential form as well. The class is compared for every row, and the row's own check
// then looks at the contents.
TEST_F(ArchivedClassesTest, FrameworkSubclassesComeBackAsThemselves)
{
    // Done before any row is read back, because the unarchiving calls below are given no class and
    // have only the archive to go by.
    registerScrubbersClasses();
    registerTesseraClasses();
    const Rect frame = makeRect(2, 3, 140, 24);
    struct Row {
        // A factory and not a finished object, so that each archive form starts from a fresh one.
        std::function<Ref<Object>()> make;
        // Menus are archived with keys only.
        bool keyedOnly;
        // Left empty where the class is all there is to compare; the loop calls it only when it is
        // set.
        std::function<void(const Object& back)> check;
    };
    // For rows that create a view with the shared frame. The cast is unchecked, so a row that
    // makes a cell or a menu needs a check of its own.
    const auto sameFrame = [&](const Object& back) { EXPECT_EQ(static_cast<const View&>(back).frame(), frame); };
    const Row rows[] = {
        { [&] { return HCPopUpButton::create(frame); }, false,
            [&](const Object& back) {
                sameFrame(back);
                auto& button = static_cast<const HCPopUpButton&>(back);
                // Leaves only this lambda when it fails, not the test, but that is enough to keep
                // the next line from using a null cell.
                ASSERT_TRUE(button.cell());
                EXPECT_TRUE(button.cell()->isMemberOf(HCPopUpButtonCell::staticClass())) << button.cell()->className();
            } },
        { [&] { return HCTablePopUpButton::create(frame); }, false, sameFrame },
        { [] { return HCPopUpButtonCell::createTextCell("Rate"); }, false, {} },
        { [&] { return HCPopUpButtonTableCellView::create(frame); }, false, sameFrame },
        { [] { return HCImageAndTextCell::createTextCell("Clip 1"); }, false,
            [](const Object& back) { EXPECT_EQ(static_cast<const Cell&>(back).stringValue(), "Clip 1"); } },
        { [&] { return HCTableView::create(frame); }, false, sameFrame },
        { [&] { return HCOutlineView::create(frame); }, false, sameFrame },
        { [&] { return HCTableHeaderView::create(frame); }, false, sameFrame },
        { [] { return HCTableHeaderCell::createTextCell("Name"); }, false,
            [](const Object& back) { EXPECT_EQ(static_cast<const Cell&>(back).stringValue(), "Name"); } },
        { [] { return HCStandardTintColorMenu::create(); }, true,
            [](const Object& back) {
                // Creating the menu already fills it with the tints. If decoding went through the
                // same filling and then added the archived items, the count would be twice
                // HCStandardTint::Count.
                EXPECT_EQ(static_cast<const Menu&>(back).numberOfItems(), HCStandardTint::Count)
                    << "the archived tints, not twice as many";
            } },
        { [&] { return HCSplitView::create(frame); }, false, sameFrame },
        { [&] { return HCScroller::create(frame); }, false, sameFrame },
        { [&] { return HCZoomScroller::create(frame); }, false, sameFrame },
        { [&] { return HCDiscreteColorPicker::create(frame); }, false, sameFrame },
        { [] { return HCHUDPopUpDisplayBackgroundView::create(); }, false, {} },
        { [] { return HCDisplaySegmentedScrubberTextFieldCell::createTextCell("01:00"); }, false, {} },
        { [&] { return HCMinSizeContainerView::create(frame); }, false, sameFrame },
        { [] { return HCSegmentedScrubberFontProxy::createWithFont(Font::systemFontOfSize(17)); }, false,
            [](const Object& back) {
                // The size of 17 is the one the font was created with in this row, so it shows
                // that the wrapped font made the trip along with the proxy.
                EXPECT_EQ(static_cast<const HCSegmentedScrubberFontProxy&>(back).font()->pointSize(), 17);
            } },
    };
    for (const Row& row : rows) {
        for (bool keyed : { true, false }) {
            if (!keyed && row.keyedOnly)
                continue;
            Ref<Object> object = row.make();
            // Adds the class and the form to each failure message, as the rows have no names and
            // run up to twice.
            SCOPED_TRACE(object->className() + (keyed ? " keyed" : " sequential"));
            Error error;
            auto data = keyed ? KeyedArchiver::archivedData(Value(object), &error)
                              : Archiver::archivedData(Value(object), &error);
            ASSERT_TRUE(data) << error.localizedFailureReason();
            Value back = keyed ? KeyedUnarchiver::unarchivedObject(*data, &error)
                               : Unarchiver::unarchivedObject(*data, &error);
            // Stops here on a failed read, since the lines after it use the object.
            ASSERT_TRUE(back.object()) << error.localizedFailureReason();
            // Asks for the exact class. A pop-up button that came back as the platform's class
            // would still have the right frame and pass sameFrame; only this line would notice.
            EXPECT_TRUE(back.object()->isMemberOf(object->objectClass())) << back.object()->className();
            if (row.check)
                row.check(*back.object());
        }
    }
}

TEST_F(ArchivedClassesTest, ScrollViewsAreNotReadBackFromArchives)
{
    // Its clip view and scrollers are made by code; the archived ones would come back beside them.
    Ref<HCScrollView> view = HCScrollView::create(makeRect(0, 0, 200, 100));
    // Writing and reading are separate matters here: the class says it cannot be decoded, yet
    // archiving it still gives data. The refusal comes on reading, as a null value together with
    // an error.
    EXPECT_FALSE(view->objectClass().canDecode());
    auto data = KeyedArchiver::archivedData(Value(Ref<Object>(view)));
    ASSERT_TRUE(data);
    Error error;
    EXPECT_TRUE(KeyedUnarchiver::unarchivedObject(*data, &error).isNull());
    EXPECT_FALSE(error.isNull());
}
