/*
 * Builds an argument list for the framework's diagnostics script, launches it as a separate
 * process and, on request, polls for its end. Open documents contribute their paths through
 * documentPaths. A false result covers a missing script, a failed launch and a wait that ran out;
 * in the last case the process is not stopped.
 */
#include "Framework/Controls/HCApplicationMain.h"

#include "Framework/Core/HCBundle.h"
#include "Framework/Core/HCServices.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Path.h"

#include <string>
#include <vector>

using namespace plat;

namespace {

constexpr double CheckInterval = 0.25;
constexpr int Checks = 40;

std::vector<std::string> documentPaths()
{
    std::vector<std::string> paths;
    for (const Ref<Object>& document : HCServices::documents()) {
        // Documents without the file interface, or whose URL gives no path, are left out rather
        // than passed as empty arguments.
        auto* file = dynamic_cast<const HCDocumentFileInterface*>(document.get());
        if (!file)
            continue;
        if (std::optional<std::string> path = pathFromFileURL(file->fileURL()))
            paths.push_back(std::move(*path));
    }
    return paths;
}

} // namespace

bool HCApplicationGatherDiagnostics(bool includeDocuments, bool wait, bool reveal)
{
    // Only the framework's own copy is ever run.
    Ref<Bundle> framework = HCBundle();
    const std::string script = framework ? framework->pathForResource("viddiagnose", "pl") : std::string();
    if (script.empty()) {
        log("could not locate viddiagnostics script");
        return false;
    }
    std::vector<std::string> arguments { "--fromapp" };
    if (includeDocuments) {
        for (std::string& path : documentPaths()) {
            arguments.emplace_back("--document");
            arguments.push_back(std::move(path));
        }
    }
    arguments.emplace_back("--app");
    Ref<Bundle> main = Bundle::mainBundle();
    arguments.push_back(main ? main->bundlePath() : std::string());
    if (!reveal)
        arguments.emplace_back("--no-reveal");

    std::shared_ptr<HCLaunchedProcess> process = HCServices::launch(script, arguments);
    if (!process) {
        log("could not launch viddiagnostics script");
        return false;
    }
    // True here means launched, or already ended; the exit status is not looked at.
    if (!wait || !process->isRunning())
        return true;
    // Each sleep comes before its check: the 40th check falls after 40 × 0.25 = 10 seconds, and
    // the 41st sleep ends in false without another check.
    for (int sleeps = 1;; ++sleeps) {
        Clock::current().sleep(CheckInterval);
        if (sleeps > Checks)
            return false;
        if (!process->isRunning())
            return true;
    }
}
