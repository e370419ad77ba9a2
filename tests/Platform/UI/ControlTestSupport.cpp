/*
 * Sets up the window, recorder and buttons that the control tests share, and compares pictures of
 * a window. A button from pushButton sends its action to the fixture's recorder, where
 * ActionRecorder::pressed stores it for the test to read. allPixels takes a picture after a fresh
 * display, and largestSampleDifference compares two of them. The base fixture is set up first and
 * torn down last, around the life of the window and recorder.
 */
#include "ControlTestSupport.h"

#include "Platform/Graphics/BitmapImage.h"

#include <algorithm>
#include <cstdlib>

namespace test {

PLAT_DEFINE_CLASS(ActionRecorder)
PLAT_DEFINE_CLASS(FlippedView)

ActionRecorder::ActionRecorder()
    : m_start(plat::Clock::current().monotonic())
{
}

plat::Ref<ActionRecorder> ActionRecorder::create()
{
    // Registers the method under its selector once, before the first recorder exists, so no
    // recorder can be a target without answering the action.
    staticClass().initializeOnce([] { staticClass().addAction(action(), &ActionRecorder::pressed); });
    return plat::makeObject<ActionRecorder>();
}

void ActionRecorder::pressed(const plat::Ref<plat::Object>& sender)
{
    // Stored before the hook runs, so onAction already finds this action in received.
    received.push_back({ action().name(), sender, plat::Clock::current().monotonic() - m_start });
    if (onAction)
        onAction();
}

std::vector<double> ActionRecorder::times() const
{
    std::vector<double> result;
    for (const Received& r : received)
        result.push_back(r.time);
    return result;
}

std::vector<std::array<std::uint8_t, 4>> allPixels(plat::Window& window)
{
    window.display();
    std::vector<std::array<std::uint8_t, 4>> all;
    const plat::Ref<plat::Bitmap>& store = window.backingStore();
    for (std::size_t row = 0; row < store->height(); ++row) {
        for (std::size_t column = 0; column < store->width(); ++column)
            all.push_back(store->pixelAt(column, row));
    }
    return all;
}

int largestSampleDifference(
    const std::vector<std::array<std::uint8_t, 4>>& a, const std::vector<std::array<std::uint8_t, 4>>& b)
{
    // One more than two 8-bit samples can differ by, so no tolerance in that range accepts
    // pictures of unequal size.
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (int c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(int(a[i][c]) - int(b[i][c])));
    }
    return worst;
}

void ControlTest::SetUp()
{
    UITest::SetUp();
    window = makeWindow(plat::makeRect(100, 100, 300, 200));
    window->makeKeyAndOrderFront(nullptr);
    recorder = ActionRecorder::create();
}

void ControlTest::TearDown()
{
    // The window leaves the screen and both references are dropped while the base fixture is still
    // set up.
    window->orderOut(nullptr);
    window = nullptr;
    recorder = nullptr;
    UITest::TearDown();
}

plat::Ref<plat::Button> ControlTest::pushButton(const plat::Rect& frame)
{
    plat::Ref<plat::Button> button = plat::Button::create(frame);
    button->setTitle("Press");
    button->setTarget(recorder);
    button->setAction(ActionRecorder::action());
    return place(button);
}

void ControlTest::dragTo(plat::Point point)
{
    m_server->injectEvent(plat::Event::mouseEvent(plat::EventType::LeftMouseDragged, point, 0,
        plat::Clock::current().monotonic(), window->windowNumber(), 0, 1, 1.0f));
}

plat::Point ControlTest::centreOf(const plat::View& view)
{
    const plat::Rect b = view.bounds();
    return view.convertPointToView({ plat::midX(b), plat::midY(b) }, nullptr);
}

} // namespace test
