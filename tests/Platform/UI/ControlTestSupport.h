#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Window.h"
#include "Support/UITestFixture.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test {

/// A target that records each action it receives: the selector, the sender and the time on the
/// clock (seconds since the recorder was made).
class ActionRecorder : public plat::Object {
    PLAT_OBJECT(ActionRecorder, plat::Object)
public:
    struct Received {
        std::string action;
        plat::Ref<plat::Object> sender;
        double time {};
    };

    static plat::Ref<ActionRecorder> create();
    /// The action every recorder answers.
    static plat::Selector action() { return plat::Selector("pressed:"); }

    void pressed(const plat::Ref<plat::Object>& sender);
    std::vector<double> times() const;

    std::vector<Received> received;
    /// Runs inside each action, after it is recorded.
    std::function<void()> onAction;

protected:
    ActionRecorder();

private:
    double m_start {};
};

/// A view whose y grows downwards.
class FlippedView : public plat::View {
    PLAT_OBJECT(FlippedView, plat::View)
public:
    static plat::Ref<FlippedView> create(const plat::Rect& frame) { return plat::makeObject<FlippedView>(frame); }
    bool isFlipped() const override { return true; }

protected:
    using View::View;
};

/// Every pixel of the window, drawn anew, row by row.
std::vector<std::array<std::uint8_t, 4>> allPixels(plat::Window& window);
/// The largest difference of one sample between two pictures of one window; a large number when
/// their sizes differ.
int largestSampleDifference(
    const std::vector<std::array<std::uint8_t, 4>>& a, const std::vector<std::array<std::uint8_t, 4>>& b);

/// A UI test with one key window and a helper that places a control in it.
class ControlTest : public UITest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Adds the view to the window's content view.
    template <class T> plat::Ref<T> place(plat::Ref<T> view)
    {
        window->contentView()->addSubview(view);
        return view;
    }
    /// A push button sending the recorder's action to it.
    plat::Ref<plat::Button> pushButton(const plat::Rect& frame);
    /// The middle of a view, in the window's base coordinates.
    static plat::Point centreOf(const plat::View& view);
    /// Runs the queued and injected events.
    void run() { handleEvents(); }
    /// A drag of the left button to the point (window base coordinates), without press or release.
    void dragTo(plat::Point point);

    plat::Ref<plat::Window> window;
    plat::Ref<ActionRecorder> recorder;
};

} // namespace test
