// The discrete colour picker: its row of swatches, the selection and the swatch images.
#include "ControlsTestSupport.h"
#include "Framework/Controls/HCDiscreteColorPicker.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Image.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// An action target that counts the messages it gets, so a test can tell a click that sends from
// one that does not.
class Receiver : public Object {
    PLAT_OBJECT(Receiver, Object)
public:
    static Ref<Receiver> create() { return makeObject<Receiver>(); }
    void picked(const Ref<Object>&) { ++count; }
    int count {};

protected:
    Receiver() = default;
};
PLAT_DEFINE_CLASS(Receiver)

class DiscreteColorPickerTest : public controlstest::ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // Ties the selector to the method, so an action sent by name can reach a Receiver.
        Receiver::staticClass().addAction(Selector("picked:"), &Receiver::picked);
        window = makeWindow(makeRect(100, 100, 300, 60));
        picker = HCDiscreteColorPicker::create({});
        window->contentView()->addSubview(picker);
    }
    void TearDown() override
    {
        // The picker and its window are released before the base class tears down the surroundings
        // they were made in.
        picker = nullptr;
        window = nullptr;
        ControlsTest::TearDown();
    }
    // The state of each swatch in row order: 0 is off, 1 is on and -1 is mixed.
    std::vector<std::int64_t> states() const
    {
        std::vector<std::int64_t> all;
        for (const auto& button : picker->controls())
            all.push_back(button->colorState());
        return all;
    }
    static std::vector<Ref<Color>> opaque()
    {
        return { Color::sRGB(1, 0, 0), Color::sRGB(0, 1, 0), Color::sRGB(0, 0, 1) };
    }

    Ref<Window> window;
    Ref<HCDiscreteColorPicker> picker;
};

} // namespace

TEST_F(DiscreteColorPickerTest, TheRowIsLaidOutByConstraints)
{
    EXPECT_TRUE(picker->controls().empty());
    // An empty picker asks for a fixed 15 × 15. Once it has swatches it reports no width of its
    // own, and the constraints between them decide it.
    EXPECT_EQ(picker->intrinsicContentSize().width, 15);
    EXPECT_EQ(picker->intrinsicContentSize().height, 15);
    picker->setColorsArray(opaque());
    ASSERT_EQ(picker->controls().size(), 3u);
    EXPECT_EQ(picker->intrinsicContentSize().width, View::NoIntrinsicMetric);
    // Frames are read next, so the constraints have to be solved first.
    window->contentView()->layoutSubtreeIfNeeded();
    std::vector<double> leading;
    for (const auto& button : picker->controls())
        leading.push_back(minX(button->frame()));
    // The swatches start 3 points in and follow at steps of 19: 3, 22, 41. The picker ends 17
    // points after the last one starts, at 58.
    EXPECT_EQ(leading, (std::vector<double> { 3, 22, 41 }));
    EXPECT_EQ(picker->frame().size.width, 58);
}

TEST_F(DiscreteColorPickerTest, TheSameNumberOfColoursKeepsTheButtons)
{
    picker->setColorsArray(opaque());
    const auto before = picker->controls();
    picker->setColorsArray({ Color::sRGB(1, 1, 0), Color::sRGB(0, 1, 1, 0.5), Color::sRGB(1, 0, 1) });
    // This compares references, so it holds only if the very same button objects are still in
    // place.
    EXPECT_EQ(picker->controls(), before);
    // A kept button also keeps its class, even though its new colour is half transparent. The
    // class is chosen when the row is built, which the change from three colours to one brings
    // about below.
    EXPECT_FALSE(picker->controls()[1]->isKindOf<_HCDiscreteTransparencyPickerButton>());
    EXPECT_TRUE(picker->controls()[1]->color()->isEqual(*Color::sRGB(0, 1, 1, 0.5)));
    picker->setColorsArray({ Color::sRGB(0, 1, 1, 0.5) });
    EXPECT_TRUE(picker->controls()[0]->isKindOf<_HCDiscreteTransparencyPickerButton>());
}

TEST_F(DiscreteColorPickerTest, SelectionsShowOnMixedOrNothing)
{
    picker->setColorsArray(opaque());
    struct Row {
        const char* name;
        std::vector<std::int64_t> selection;
        std::vector<std::int64_t> states;
    };
    // Whether a swatch shows on or mixed depends on how many indexes were given, not on how many
    // match a swatch. So { -1, 1 } leaves swatch 1 mixed, although -1 has no swatch.
    const Row rows[] = {
        { "one index: on", { 1 }, { 0, 1, 0 } },
        { "two indexes: both mixed", { 0, 2 }, { -1, 0, -1 } },
        { "beyond the row: nothing", { 5 }, { 0, 0, 0 } },
        { "negative: ignored", { -1, 1 }, { 0, -1, 0 } },
        { "none", {}, { 0, 0, 0 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        picker->setSelectedIndexes(row.selection);
        EXPECT_EQ(states(), row.states);
    }
}

TEST_F(DiscreteColorPickerTest, ARebuiltRowShowsTheStoredSelection)
{
    picker->setColorsArray(opaque());
    picker->setSelectedIndexes({ 0, 2 });
    // Going from three colours to four replaces the buttons, so the selection has to be applied
    // again to the new ones.
    picker->setColorsArray({ Color::sRGB(1, 0, 0), Color::sRGB(0, 1, 0), Color::sRGB(0, 0, 1), Color::sRGB(1, 1, 1) });
    EXPECT_EQ(states(), (std::vector<std::int64_t> { -1, 0, -1, 0 })) << "what is shown is what is stored";
    picker->setSelectedIndexes({ 0, 2 });
    EXPECT_EQ(states(), (std::vector<std::int64_t> { -1, 0, -1, 0 }));
}

TEST_F(DiscreteColorPickerTest, ClicksSelectOneSwatchAndSendToTheTargetOnly)
{
    picker->setColorsArray(opaque());
    Ref<Receiver> receiver = Receiver::create();
    picker->setAction(Selector("picked:"));
    picker->_buttonAction(picker->controls()[1]);
    EXPECT_EQ(states(), (std::vector<std::int64_t> { 0, 1, 0 })) << "selected without a target";
    EXPECT_EQ(receiver->count, 0);
    picker->setTarget(receiver);
    // The target is set now, so the silence comes from the selection staying the same.
    picker->_buttonAction(picker->controls()[1]);
    EXPECT_EQ(receiver->count, 0) << "the one selected swatch again sends nothing";
    // With two swatches selected, a click on one of them narrows the selection to { 1 }. That is a
    // change, so the action is sent once.
    picker->setSelectedIndexes({ 1, 2 });
    picker->_buttonAction(picker->controls()[1]);
    EXPECT_EQ(receiver->count, 1);
    EXPECT_EQ(states(), (std::vector<std::int64_t> { 0, 1, 0 }));
}

TEST_F(DiscreteColorPickerTest, SwatchImagesHaveADiscAndARing)
{
    Ref<_HCDiscreteColorPickerButton> button = _HCDiscreteColorPickerButton::create({});
    const Ref<Color> red = Color::sRGB(1, 0, 0);
    Ref<BitmapImage> off = button->colorImage(red, 0, { 14, 14 }, false)->bitmapImage();
    Ref<BitmapImage> on = button->colorImage(red, 1, { 14, 14 }, false)->bitmapImage();
    ASSERT_TRUE(off && on);
    // Takes the first byte of a four-byte pixel as its alpha. Rows are found through bytesPerRow,
    // because a row may be longer than its pixels need.
    auto alphaAt = [](const BitmapImage& image, std::size_t x, std::size_t y) {
        return image.data()->data()[y * image.bytesPerRow() + x * 4];
    };
    EXPECT_EQ(alphaAt(*off, 7, 7), 255) << "the disc's centre";
    // The point (7, 1) lies above the disc, one pixel from the edge, where only the ring of a
    // selected swatch draws.
    EXPECT_EQ(alphaAt(*off, 7, 1), 0) << "no ring when off";
    EXPECT_GT(alphaAt(*on, 7, 1), 0) << "the ring 1 point in";
    Ref<Image> board = _HCDiscreteTransparencyPickerButton::sharedCheckerboard();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->size().width, 10);
    // Asking twice must give the same image object, not an equal one.
    EXPECT_EQ(board, _HCDiscreteTransparencyPickerButton::sharedCheckerboard());
}
