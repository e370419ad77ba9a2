/*
 * Shows alerts through the window server and turns its answers into button codes. An application
 * alert builds its panel lazily, then runs either a modal session or a sheet. Both ways set a
 * zero-delay timer that asks the server from inside the run loop, so the panel is already up when
 * the question goes out. The timer's block then ends the session or sheet with the code. A system
 * alert skips panel and run loop and calls the server directly. In both, a button is known by its
 * position in the list, so the order of adding decides the answer.
 */
#include "Platform/UI/Alert.h"

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Panel.h"

#include <algorithm>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(Alert)

namespace {

    constexpr double PanelWidth = 420;
    constexpr double Margin = 20;
    constexpr double ButtonHeight = 24;
    constexpr double ButtonGap = 12;

    // Draws an alert as it is laid out: header, message, and the buttons from the right, the
    // default one filled.
    class AlertView : public View {
        PLAT_OBJECT(AlertView, View)
    public:
        static Ref<AlertView> create(const Rect& frame, const Alert& alert)
        {
            return makeObject<AlertView>(frame, alert.messageText(), alert.informativeText(), alert.buttonTitles());
        }
        // Adds up the same vertical steps that `drawRect` walks, so a change of spacing must be
        // made in both. With a header 16 high and a message 14 high it gives 20 + 16 + 8 + 14 + 20
        // + 24 + 20 = 122.
        static double heightFor(const Alert& alert)
        {
            return Margin + header(alert.messageText()).sizeWithWidth(PanelWidth - 2 * Margin).height + 8
                + message(alert.informativeText()).sizeWithWidth(PanelWidth - 2 * Margin).height + Margin + ButtonHeight
                + Margin;
        }
        // The text is placed down from the top edge, so y has to grow downwards.
        bool isFlipped() const override { return true; }
        void drawRect(const Rect&) override
        {
            Ref<GraphicsContext> context = GraphicsContext::current();
            context->setFillColor(*Color::sRGB(0.93, 0.93, 0.93));
            context->fillRect(bounds());
            // With the panel's 420 this is 380, the width `heightFor` wraps at; another width
            // could wrap the text into more lines than the panel has room for.
            const double width = bounds().size.width - 2 * Margin;
            AttributedString title = header(m_header);
            title.drawInRect(makeRect(Margin, Margin, width, title.sizeWithWidth(width).height));
            const double top = Margin + title.sizeWithWidth(width).height + 8;
            AttributedString text = message(m_message);
            text.drawInRect(makeRect(Margin, top, width, text.sizeWithWidth(width).height));
            double right = bounds().size.width - Margin;
            const double y = bounds().size.height - Margin - ButtonHeight;
            for (std::size_t i = 0; i < m_buttons.size(); ++i) {
                AttributedString label(
                    m_buttons[i], { Font::systemFontOfSize(13), i == 0 ? Color::sRGB(1, 1, 1) : nullptr });
                // Short titles share a minimum width: a label 30.4 wide needs 31 + 24 = 55 and
                // gets 80, one 70 wide gets 94.
                const double w = std::max(80.0, std::ceil(label.size().width) + 24);
                const Rect button = makeRect(right - w, y, w, ButtonHeight);
                context->setFillColor(*(i == 0 ? Color::sRGB(0.2, 0.45, 0.85) : Color::sRGB(1, 1, 1)));
                context->fillRect(button);
                context->setFillColor(*Color::sRGB(0.6, 0.6, 0.6));
                context->frameRect(button, 1);
                label.drawAtPoint(
                    { button.origin.x + (w - label.size().width) / 2, y + (ButtonHeight - label.size().height) / 2 });
                // Moves the right edge for the next button. Two buttons of width 80 in a 420 panel
                // span 320 to 400 and 228 to 308.
                right -= w + ButtonGap;
            }
        }

    protected:
        AlertView(const Rect& frame, std::string header, std::string message, std::vector<std::string> buttons)
            : View(frame)
            , m_header(std::move(header))
            , m_message(std::move(message))
            , m_buttons(std::move(buttons))
        {
        }

    private:
        static AttributedString header(const std::string& text)
        {
            return AttributedString(text, { Font::boldSystemFontOfSize(13), nullptr });
        }
        static AttributedString message(const std::string& text)
        {
            return AttributedString(text, { Font::systemFontOfSize(11), nullptr });
        }

        std::string m_header;
        std::string m_message;
        std::vector<std::string> m_buttons;
    };
    PLAT_DEFINE_CLASS(AlertView)

} // namespace

Ref<Alert> Alert::alertWithError(const Error& error)
{
    Ref<Alert> alert = create();
    alert->setMessageText(error.localizedDescription());
    alert->setInformativeText(error.localizedFailureReason());
    // Takes the first position, so it answers `FirstButton`; the caller can still add two more.
    alert->addButtonWithTitle("OK");
    return alert;
}

bool Alert::addButtonWithTitle(std::string title)
{
    // `AlertResponse` has codes for three positions, so a fourth button would have none.
    if (m_buttons.size() >= 3)
        return false;
    m_buttons.push_back(std::move(title));
    // The panel's view keeps its own copy of the titles and a height fixed when it was made, so
    // the next `window()` has to build a new one.
    m_panel = nullptr;
    return true;
}

// Reached through `window()`, which is why both ways of running call that before `request()` reads
// the titles.
void Alert::ensureButton()
{
    if (m_buttons.empty())
        addButtonWithTitle("OK");
}

Ref<Panel> Alert::window()
{
    if (!m_panel) {
        ensureButton();
        const double height = std::ceil(AlertView::heightFor(*this));
        m_panel = Panel::create(makeRect(0, 0, PanelWidth, height), WindowStyleMask::Titled);
        m_panel->setContentView(AlertView::create(makeRect(0, 0, PanelWidth, height), *this));
        m_panel->center();
    }
    return m_panel;
}

// A `sheetParent` of 0 stands for no parent window, as `runModal` passes it.
AlertRequest Alert::request(std::int64_t sheetParent) const
{
    AlertRequest request;
    request.kind = AlertRequest::Kind::Application;
    request.header = m_messageText;
    request.message = m_informativeText;
    request.buttons = m_buttons;
    request.level = static_cast<int>(m_style);
    request.sheetParentWindowNumber = sheetParent;
    return request;
}

// Anything but a pressed button, a time-out included, becomes `Abort`. Buttons count from 0, so
// the third gives 1000 + 2 = 1002.
std::int64_t Alert::codeFor(const AlertAnswer& answer)
{
    if (answer.kind != AlertAnswer::Kind::Button)
        return ModalResponse::Abort;
    return AlertResponse::FirstButton + static_cast<std::int64_t>(answer.button);
}

std::int64_t Alert::runModal()
{
    // Holds the alert until the session is over, even if code run meanwhile drops the last outside
    // reference.
    Ref<Alert> keep = selfAs<Alert>();
    Ref<Application> app = Application::shared();
    Ref<Panel> panel = window();
    // The panel runs its own session; the user's answer ends it on its first turn.
    std::int64_t code = ModalResponse::Abort;
    Ref<Timer> answer = Timer::create(0, Repeats::No, [&](Timer&) {
        code = codeFor(WindowServer::shared().presentAlert(request(0)));
        app->stopModalWithCode(code);
    });
    // Registered for the modal mode alone, so a turn of the loop in the default mode does not fire
    // it.
    RunLoop::main().addTimer(answer, { ModalPanelRunLoopMode });
    const std::int64_t response = app->runModalForWindow(panel);
    // The block refers to local variables of this call. If something else ended the session first,
    // the timer must not fire after the return.
    answer->invalidate();
    panel->orderOut(nullptr);
    // `code` is still `Abort` if the session was ended by other means before the timer fired, so a
    // foreign stop code is not passed off as a button.
    return response == ModalResponse::Abort ? ModalResponse::Abort : code;
}

void Alert::beginSheetModalForWindow(const Ref<Window>& window, std::function<void(std::int64_t)> completion)
{
    // Without a window nothing is shown and the handler is not called.
    if (!window)
        return;
    Ref<Alert> keep = selfAs<Alert>();
    Ref<Panel> panel = this->window();
    window->beginSheet(panel, std::move(completion));
    // The block owns the alert and its panel but not the host window, so a pending answer does not
    // keep a closed window alive. If the host is gone, the request goes out with parent 0 and
    // there is no sheet to end.
    Weak<Window> parent = window;
    Ref<Timer> answer = Timer::create(0, Repeats::No, [keep, panel, parent](Timer&) {
        Ref<Window> host = parent.lock();
        const std::int64_t code
            = codeFor(WindowServer::shared().presentAlert(keep->request(host ? host->windowNumber() : 0)));
        if (host)
            host->endSheet(panel, code);
    });
    // The modal mode is included so the sheet is also answered while a modal session is running.
    RunLoop::main().addTimer(answer, { DefaultRunLoopMode, ModalPanelRunLoopMode });
}

std::optional<SystemAlertResponse> SystemAlert::show() const
{
    AlertRequest request;
    request.kind = AlertRequest::Kind::System;
    request.header = header;
    request.message = message;
    // The default button is always present and first, which is what lets position 0 mean `Default`
    // below.
    request.buttons.push_back(defaultButton.empty() ? "OK" : defaultButton);
    if (!alternateButton.empty())
        request.buttons.push_back(alternateButton);
    if (!otherButton.empty())
        request.buttons.push_back(otherButton);
    request.timeout = timeout;
    request.level = static_cast<int>(level);
    request.iconURL = iconURL;
    const AlertAnswer answer = WindowServer::shared().presentAlert(request);
    // Not shown and timed out stay apart: the first gives no answer at all, the second counts as
    // cancelled.
    switch (answer.kind) {
    case AlertAnswer::Kind::NotShown:
        return std::nullopt;
    case AlertAnswer::Kind::TimedOut:
        return SystemAlertResponse::Cancel;
    case AlertAnswer::Kind::Button:
        break;
    }
    if (answer.button == 0)
        return SystemAlertResponse::Default;
    // The buttons asked for are numbered in order, so a missing alternate makes "other" the second.
    if (answer.button == 1 && !alternateButton.empty())
        return SystemAlertResponse::Alternate;
    // Reached by position 2 when all three buttons exist, or by position 1 when there is no
    // alternate.
    return SystemAlertResponse::Other;
}

} // namespace plat
