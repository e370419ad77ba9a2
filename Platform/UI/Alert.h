#pragma once

#include "Platform/Display/WindowServer.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UI/Forward.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plat {

/// Answers of an alert's buttons, first to third.
namespace AlertResponse {
    inline constexpr std::int64_t FirstButton = 1000;
    inline constexpr std::int64_t SecondButton = 1001;
    inline constexpr std::int64_t ThirdButton = 1002;
} // namespace AlertResponse

enum class AlertStyle : int { Warning = 0, Informational = 1, Critical = 2 };

/// An application's alert: a message, informative text and one to three buttons, run modally or
/// as a sheet on a window. The window server shows it (the headless one answers from its script)
/// in a panel of its own, which the alert owns.
class Alert : public Object {
    PLAT_OBJECT(Alert, Object)
public:
    static Ref<Alert> create() { return makeObject<Alert>(); }
    /// The error's description as the message, its failure reason as the informative text, and
    /// one "OK" button.
    static Ref<Alert> alertWithError(const Error& error);

    const std::string& messageText() const { return m_messageText; }
    void setMessageText(std::string text) { m_messageText = std::move(text); }
    const std::string& informativeText() const { return m_informativeText; }
    void setInformativeText(std::string text) { m_informativeText = std::move(text); }
    AlertStyle alertStyle() const { return m_style; }
    void setAlertStyle(AlertStyle style) { m_style = style; }
    /// Adds a button on the left of the others (the first is the default); a fourth is refused.
    /// Answers whether it was added.
    bool addButtonWithTitle(std::string title);
    const std::vector<std::string>& buttonTitles() const { return m_buttons; }

    /// Shows the alert in a modal session and answers the button's code (`AlertResponse`), or
    /// `ModalResponse::Abort` when the alert could not be shown. Without buttons an "OK" one is added.
    std::int64_t runModal();
    /// Hangs the alert from the window as a sheet and returns at once; the handler gets the code
    /// when the user answers (on a later turn of the run loop).
    void beginSheetModalForWindow(const Ref<Window>& window, std::function<void(std::int64_t)> completion);
    /// The panel the alert shows in; made on first use.
    Ref<Panel> window();

protected:
    Alert() = default;

private:
    AlertRequest request(std::int64_t sheetParent) const;
    static std::int64_t codeFor(const AlertAnswer& answer);
    void ensureButton();

    std::string m_messageText;
    std::string m_informativeText;
    AlertStyle m_style { AlertStyle::Warning };
    std::vector<std::string> m_buttons;
    Ref<Panel> m_panel;
};

/// Levels of a system alert.
enum class SystemAlertLevel : int { Stop = 0, Note = 1, Caution = 2, Plain = 3 };
/// How a system alert was answered; the time-out answers as cancelled.
enum class SystemAlertResponse : int { Default = 0, Alternate = 1, Other = 2, Cancel = 3 };

/// An alert shown by the system itself, so it needs no application object and works at the very
/// start of `main`.
struct SystemAlert {
    /// Seconds until it gives up and answers cancelled; 0 waits for ever.
    double timeout {};
    SystemAlertLevel level { SystemAlertLevel::Note };
    /// A file URL; empty for the standard icon.
    std::string iconURL;
    bool playsSound {};
    std::string header;
    std::string message;
    /// Empty: "OK".
    std::string defaultButton;
    /// Empty: no such button.
    std::string alternateButton;
    std::string otherButton;

    /// Blocks until the alert is answered; nullopt when it could not be shown.
    std::optional<SystemAlertResponse> show() const;
};

} // namespace plat
