/*
 * Asks for file paths through a replaceable presenter and turns the answer into OK or Cancel. Both
 * runModal and beginSheetModalForWindow end in present, which builds a request, hands it to the
 * shared presenter and lets takeAnswer check and store the paths. Open panels change only request
 * and takeAnswer. The installed presenter is state shared by all panels.
 */
#include "Platform/UI/SavePanel.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <filesystem>

namespace plat {

PLAT_DEFINE_CLASS(SavePanel)
PLAT_DEFINE_CLASS(OpenPanel)

namespace {

    std::shared_ptr<FilePanelPresenter>& installedPresenter()
    {
        // Starts out null and is handed out by reference, so shared and setShared work on the same
        // slot.
        static std::shared_ptr<FilePanelPresenter> s_presenter;
        return s_presenter;
    }

} // namespace

FilePanelPresenter& FilePanelPresenter::shared()
{
    std::shared_ptr<FilePanelPresenter>& presenter = installedPresenter();
    if (!presenter)
        presenter = std::make_shared<HeadlessFilePanelPresenter>();
    // The reference lasts only as long as the presenter is owned; replacing it through setShared
    // can end that.
    return *presenter;
}

std::shared_ptr<FilePanelPresenter> FilePanelPresenter::setShared(std::shared_ptr<FilePanelPresenter> presenter)
{
    // The old presenter is moved out before the slot is refilled, so the caller can hold it and
    // install it again later.
    std::shared_ptr<FilePanelPresenter> previous = std::move(installedPresenter());
    installedPresenter() = std::move(presenter);
    return previous;
}

FilePanelAnswer HeadlessFilePanelPresenter::presentFilePanel(const FilePanelRequest& request)
{
    // Recorded before the script is looked at, so a request that ends as cancelled for want of an
    // answer is listed too.
    m_presented.push_back(request);
    if (m_script.empty())
        return FilePanelAnswer::cancelled();
    FilePanelAnswer answer = std::move(m_script.front());
    m_script.pop_front();
    return answer;
}

void HeadlessFilePanelPresenter::scriptAnswers(const std::vector<FilePanelAnswer>& answers)
{
    m_script.insert(m_script.end(), answers.begin(), answers.end());
}

FilePanelRequest SavePanel::request() const
{
    FilePanelRequest request;
    request.kind = FilePanelRequest::Kind::Save;
    request.directory = m_directory;
    request.nameFieldStringValue = m_nameFieldStringValue;
    request.allowedFileTypes = m_allowedFileTypes;
    return request;
}

bool SavePanel::takeAnswer(const FilePanelAnswer& answer)
{
    // One non-empty path is required, and nothing is stored before this check passes.
    if (answer.paths.size() != 1 || answer.paths.front().empty())
        return false;
    std::string path = answer.paths.front();
    // A save panel gives the name an allowed extension, as the user would see it done.
    if (!m_allowedFileTypes.empty()) {
        // With types "txt" and "md", "/a/note.md" stays, "/a/note" becomes "/a/note.txt" and
        // "/a/note.pdf" becomes "/a/note.pdf.txt": the extension is appended, not replaced.
        const std::string extension = std::filesystem::path(path).extension().string();
        const bool allowed = std::any_of(m_allowedFileTypes.begin(), m_allowedFileTypes.end(),
            [&](const std::string& type) { return extension == "." + type; });
        if (!allowed)
            path += "." + m_allowedFileTypes.front();
    }
    m_paths = { std::move(path) };
    return true;
}

FilePanelRequest OpenPanel::request() const
{
    FilePanelRequest request = SavePanel::request();
    request.kind = FilePanelRequest::Kind::Open;
    request.nameFieldStringValue.clear();
    request.allowsMultipleSelection = m_allowsMultipleSelection;
    request.canChooseFiles = m_canChooseFiles;
    request.canChooseDirectories = m_canChooseDirectories;
    return request;
}

bool OpenPanel::takeAnswer(const FilePanelAnswer& answer)
{
    if (answer.paths.empty() || (answer.paths.size() > 1 && !m_allowsMultipleSelection))
        return false;
    // One empty path rejects the whole answer, so a partial selection is not kept.
    if (std::any_of(answer.paths.begin(), answer.paths.end(), [](const std::string& p) { return p.empty(); }))
        return false;
    m_paths = answer.paths;
    return true;
}

std::int64_t SavePanel::present(std::int64_t sheetParentWindowNumber)
{
    // The virtual call lets an open panel describe itself; the parent window's number is added
    // afterwards because only the caller knows it.
    FilePanelRequest asked = request();
    asked.sheetParentWindowNumber = sheetParentWindowNumber;
    const FilePanelAnswer answer = FilePanelPresenter::shared().presentFilePanel(asked);
    m_paths.clear();
    // An answer the panel could not have given (two files for one, none at all) counts as cancelled.
    if (!answer.confirmed || !takeAnswer(answer)) {
        // Clears again in case an override of takeAnswer stored paths before refusing.
        m_paths.clear();
        return FileHandlingPanelResponse::Cancel;
    }
    return FileHandlingPanelResponse::OK;
}

std::int64_t SavePanel::runModal()
{
    Ref<SavePanel> keep = selfAs<SavePanel>();
    return present(0);
}

void SavePanel::beginSheetModalForWindow(const Ref<Window>& window, std::function<void(std::int64_t)> completion)
{
    Ref<SavePanel> keep = selfAs<SavePanel>();
    Weak<Window> parent = window;
    // The timer's closure owns the panel, so the caller may drop it at once. The window is held
    // weakly: if it is gone when the timer fires, the panel runs with parent number 0. Panel
    // settings are read then too, so changes made after this call still count.
    Ref<Timer> answer = Timer::create(0, Repeats::No, [keep, parent, completion = std::move(completion)](Timer&) {
        Ref<Window> host = parent.lock();
        const std::int64_t code = keep->present(host ? host->windowNumber() : 0);
        if (completion)
            completion(code);
    });
    // A timer fires only in the modes it is added to; the second one lets the panel appear while a
    // modal loop is running.
    RunLoop::main().addTimer(answer, { DefaultRunLoopMode, ModalPanelRunLoopMode });
}

} // namespace plat
