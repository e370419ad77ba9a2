#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/UI/Forward.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

/// Answers of open and save panels.
namespace FileHandlingPanelResponse {
    inline constexpr std::int64_t Cancel = 0;
    inline constexpr std::int64_t OK = 1;
} // namespace FileHandlingPanelResponse

/// A file chooser the user is asked to answer: choosing files to open, or a place to save one.
struct FilePanelRequest {
    enum class Kind { Open, Save };
    Kind kind { Kind::Open };
    /// The folder shown first; empty: the chooser's own choice.
    std::string directory;
    /// Save panels: the file name proposed.
    std::string nameFieldStringValue;
    /// Extensions without the dot that may be chosen (save: that the file gets); empty: any.
    std::vector<std::string> allowedFileTypes;
    /// Open panels: whether several files may be chosen at once, and what may be chosen.
    bool allowsMultipleSelection {};
    bool canChooseFiles { true };
    bool canChooseDirectories {};
    /// Shown as a sheet: the number of the window it hangs from; else 0.
    std::int64_t sheetParentWindowNumber {};
};

/// How the user answered a file chooser: confirmed with the chosen paths, or cancelled.
struct FilePanelAnswer {
    bool confirmed {};
    std::vector<std::string> paths;

    static FilePanelAnswer chose(std::vector<std::string> paths) { return { true, std::move(paths) }; }
    static FilePanelAnswer cancelled() { return {}; }
};

/// Puts file choosers in front of the user. The desktop's chooser serves a display that has one;
/// the headless one (installed until another is) answers from a script. Main thread only.
class FilePanelPresenter {
public:
    virtual ~FilePanelPresenter() = default;

    /// The installed presenter; a headless one is made and installed on first use.
    static FilePanelPresenter& shared();
    /// Installs a presenter (null: a fresh headless one on next use); answers the previous one.
    static std::shared_ptr<FilePanelPresenter> setShared(std::shared_ptr<FilePanelPresenter> presenter);

    /// Shows the chooser and blocks until it is answered.
    virtual FilePanelAnswer presentFilePanel(const FilePanelRequest& request) = 0;
};

/// The presenter without a screen: answers from its script in order and records each request;
/// with the script used up the user is taken to have cancelled.
class HeadlessFilePanelPresenter final : public FilePanelPresenter {
public:
    FilePanelAnswer presentFilePanel(const FilePanelRequest& request) override;
    /// Appends answers for the panels to come.
    void scriptAnswers(const std::vector<FilePanelAnswer>& answers);
    const std::vector<FilePanelRequest>& presentedPanels() const { return m_presented; }
    std::size_t scriptedAnswersLeft() const { return m_script.size(); }

private:
    std::deque<FilePanelAnswer> m_script;
    std::vector<FilePanelRequest> m_presented;
};

/// A panel that asks where to save a file, run modally or as a sheet on a window. The chooser
/// itself belongs to the presenter (the desktop's own window), so the panel holds no window.
class SavePanel : public Object {
    PLAT_OBJECT(SavePanel, Object)
public:
    static Ref<SavePanel> create() { return makeObject<SavePanel>(); }

    const std::vector<std::string>& allowedFileTypes() const { return m_allowedFileTypes; }
    /// Extensions without the dot; a chosen name without one of them gets the first.
    void setAllowedFileTypes(std::vector<std::string> types) { m_allowedFileTypes = std::move(types); }
    const std::string& nameFieldStringValue() const { return m_nameFieldStringValue; }
    void setNameFieldStringValue(std::string name) { m_nameFieldStringValue = std::move(name); }
    const std::string& directory() const { return m_directory; }
    void setDirectory(std::string directory) { m_directory = std::move(directory); }

    /// The path chosen by the last confirmed answer; empty before one and after a cancel.
    std::string path() const { return m_paths.empty() ? std::string() : m_paths.front(); }

    /// Asks the user and answers `FileHandlingPanelResponse` OK or Cancel.
    std::int64_t runModal();
    /// Asks on behalf of the window and returns at once; the handler gets the answer on a later
    /// turn of the run loop. A null window runs the panel as it would run on its own, later too.
    void beginSheetModalForWindow(const Ref<Window>& window, std::function<void(std::int64_t)> completion);

protected:
    SavePanel() = default;

    /// What the presenter is shown.
    virtual FilePanelRequest request() const;
    /// Keeps the chosen paths of a confirmed answer that fits the panel; false for one that does not.
    virtual bool takeAnswer(const FilePanelAnswer& answer);

    std::vector<std::string> m_paths;

private:
    std::int64_t present(std::int64_t sheetParentWindowNumber);

    std::vector<std::string> m_allowedFileTypes;
    std::string m_nameFieldStringValue;
    std::string m_directory;
};

/// A panel that asks for files (or folders) to open.
class OpenPanel : public SavePanel {
    PLAT_OBJECT(OpenPanel, SavePanel)
public:
    static Ref<OpenPanel> create() { return makeObject<OpenPanel>(); }

    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }
    bool canChooseFiles() const { return m_canChooseFiles; }
    void setCanChooseFiles(bool can) { m_canChooseFiles = can; }
    bool canChooseDirectories() const { return m_canChooseDirectories; }
    void setCanChooseDirectories(bool can) { m_canChooseDirectories = can; }

    /// The paths chosen by the last confirmed answer, in the user's order; empty otherwise.
    const std::vector<std::string>& paths() const { return m_paths; }

protected:
    OpenPanel() = default;

    FilePanelRequest request() const override;
    bool takeAnswer(const FilePanelAnswer& answer) override;

private:
    bool m_allowsMultipleSelection {};
    bool m_canChooseFiles { true };
    bool m_canChooseDirectories {};
};

} // namespace plat
