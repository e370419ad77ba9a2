#pragma once

#include "Platform/Foundation/Forward.h"
#include "Platform/Foundation/Object.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// Opens URLs, files and folders with the user's preferred applications, through `xdg-open`
/// launched as a task by argument vector. Only http, https, mailto and file URLs are opened;
/// anything else is refused with a log line, so text from documents or the network can never
/// start arbitrary handlers. One shared instance; tests replace its opener with a recorder.
class Workspace : public Object {
    PLAT_OBJECT(Workspace, Object)
public:
    static Ref<Workspace> sharedWorkspace();

    /// Hands one checked URL to the desktop and answers whether that worked.
    using Opener = std::function<bool(const std::string& url)>;
    /// Replaces how checked URLs are opened; an empty opener restores `xdg-open`. Answers the
    /// previous one (empty for the default).
    Opener setOpener(Opener opener);

    /// Opens a URL whose scheme (case-insensitive) is http, https, mailto or file. False, with a
    /// log line, for other schemes, text that is not a URL (no scheme, blanks or control
    /// characters) and URLs the opener could not hand over.
    bool openURL(std::string_view url);
    /// Opens a file or folder by its file URL; relative paths start at the current folder. False,
    /// with a log line, when nothing exists at the path.
    bool openFile(const std::string& path);

protected:
    Workspace() = default;

private:
    bool openWithXdgOpen(const std::string& url);

    Opener m_opener;
    // Openers still running; ended ones are reaped on the next open so none lingers as a zombie.
    std::vector<Ref<Task>> m_running;
};

} // namespace plat
