/*
 * Keeps the process-wide workspace in a function-local static, built on first use, so callers need
 * not depend on the initialisation order of other files.
 */
#include "Framework/Shell/HCCoachTipWorkspace.h"

#include <utility>

namespace {

std::shared_ptr<HCCoachTipWorkspace>& currentWorkspace()
{
    static std::shared_ptr<HCCoachTipWorkspace> s_workspace;
    return s_workspace;
}

} // namespace

const std::shared_ptr<HCCoachTipWorkspace>& HCCoachTipWorkspace::current()
{
    return currentWorkspace();
}

void HCCoachTipWorkspace::setCurrent(std::shared_ptr<HCCoachTipWorkspace> workspace)
{
    currentWorkspace() = std::move(workspace);
}
