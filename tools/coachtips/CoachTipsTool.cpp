/*
 * Runs the coach-tip checks as a function that takes its arguments and streams, so it can be
 * called without a process. The states file is validated first; with a layout, a module tree is
 * built from it and wrapped in a workspace that is made current while the set is inferred.
 * Debugging has to be on before the manager is first used, and the current workspace is put back
 * on every way out.
 */
#include "CoachTipsTool.h"

#include "Framework/Shell/HCCoachTipManager.h"
#include "Framework/Shell/HCCoachTipStates.h"
#include "Framework/Shell/HCCoachTips.h"
#include "Framework/Shell/HCModuleCoachTipWorkspace.h"
#include "Framework/Shell/HCShellClasses.h"
#include "Framework/Tessera/HCModuleLayout.h"
#include "Platform/Foundation/Exception.h"
#include "tools/layout/LayoutModuleTree.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

namespace {

constexpr int usageStatus = 64;
constexpr const char* debuggingSwitch = "HC_DEBUG_COACH_TIPS";

// Modules are found as the layout manager finds them, among the registered ones, and then in the
// layout's own tree, whose modules nothing registers when no layout is applied.
class ToolWorkspace : public HCModuleCoachTipWorkspace {
public:
    explicit ToolWorkspace(plat::Ref<HCViewModule> tree)
        : m_tree(std::move(tree))
    {
    }

    plat::Ref<plat::Object> moduleWithIdentifier(const std::string& identifier) override
    {
        // Registered modules win: the layout's tree is asked only when the base class finds none.
        if (plat::Ref<plat::Object> registered = HCModuleCoachTipWorkspace::moduleWithIdentifier(identifier))
            return registered;
        return m_tree ? m_tree->submoduleWithIdentifier(identifier) : nullptr;
    }

private:
    plat::Ref<HCViewModule> m_tree;
};

// Sets the workspace the selection asks for the tool's run.
class ScopedWorkspace {
public:
    // The current workspace is saved in the initialiser, before the body replaces it.
    explicit ScopedWorkspace(std::shared_ptr<HCCoachTipWorkspace> workspace)
        : m_previous(HCCoachTipWorkspace::current())
    {
        HCCoachTipWorkspace::setCurrent(std::move(workspace));
    }
    ~ScopedWorkspace() { HCCoachTipWorkspace::setCurrent(std::move(m_previous)); }
    ScopedWorkspace(const ScopedWorkspace&) = delete;
    ScopedWorkspace& operator=(const ScopedWorkspace&) = delete;

private:
    std::shared_ptr<HCCoachTipWorkspace> m_previous;
};

// The traces are the tool's report, so debugging is switched on the way a developer switches it
// on, for the manager's first use; the environment is left as it was.
void switchDebuggingOn()
{
    if (HCCoachTipDebuggingOn())
        return;
    const char* previous = std::getenv(debuggingSwitch);
    // The value is copied before setenv, which may invalidate the pointer getenv gave. An empty
    // optional means the variable was unset, so it is removed again rather than left empty.
    const std::optional<std::string> kept = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv(debuggingSwitch, "YES", 1);
    (void)HCCoachTipManager::sharedInstance();
    if (kept)
        setenv(debuggingSwitch, kept->c_str(), 1);
    else
        unsetenv(debuggingSwitch);
}

int usage(std::ostream& err)
{
    err << "usage: hc-coachtips STATES [LAYOUT]\n";
    return usageStatus;
}

} // namespace

int runCoachTipsTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.empty() || arguments.size() > 2)
        return usage(err);
    // There are no options, so a leading dash is a usage error; a file named "-a" has to be passed
    // as "./-a".
    for (const std::string& argument : arguments) {
        if (argument.empty() || argument[0] == '-')
            return usage(err);
    }
    registerShellClasses();
    switchDebuggingOn();

    const std::string& statesPath = arguments[0];
    std::optional<plat::Array> states = HCValidatedCoachTipStatesAtPath(statesPath);
    if (!states) {
        err << statesPath << ": not a valid coach tip states file\n";
        return 1;
    }
    if (arguments.size() == 1) {
        // One state prints "valid, 1 state"; none prints "valid, 0 states", which still counts as
        // success.
        out << statesPath << ": valid, " << states->size() << (states->size() == 1 ? " state" : " states") << "\n";
        return 0;
    }

    const std::string& layoutPath = arguments[1];
    // Declared before the layout and the workspace, so it is destroyed after both.
    layouttool::ScopedToolManager manager;
    plat::Error error;
    plat::Ref<HCModuleLayout> layout = HCModuleLayout::createWithContentsOfFile(layoutPath, true, nullptr, &error);
    if (!layout) {
        err << layoutPath << ": cannot be read: " << error.localizedDescription() << "\n";
        return 1;
    }
    // Stays in place until the function returns, so the conditions evaluated during the selection
    // look modules up in this layout's tree.
    ScopedWorkspace workspace(std::make_shared<ToolWorkspace>(layouttool::buildModuleTree(layout->layoutArray())));
    try {
        // An empty set means that no state was selected. It is printed as "(none)" and the status
        // stays 0, unlike an exception during the selection, which gives 1.
        std::string set = HCInferredCoachTipSet(&*states, false);
        out << (set.empty() ? "(none)" : set) << "\n";
    } catch (const plat::Exception& exception) {
        err << statesPath << ": the selection failed: " << exception.reason() << "\n";
        return 1;
    }
    return 0;
}
