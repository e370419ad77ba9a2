/*
 * Starts the application from two names in the main bundle's information dictionary, the principal
 * class and the main nib, then runs it until the process exits. Class registration comes first,
 * because the application class is found by name. A missing name or a failed step logs its reason
 * and leaves through failureExit with status 1.
 */
#include "Framework/Controls/HCApplicationMain.h"

#include "Framework/Controls/HCControlsClasses.h"
#include "Framework/Controls/Internal/HCInfoDictionary.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ReleaseQueue.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Nib.h"

#include <cstdlib>
#include <vector>

using namespace plat;

namespace {

[[noreturn]] void failureExit(ReleaseQueue::Scope& pool, std::string_view text)
{
    log(text);
    // std::exit does not unwind the stack, so the pool scope's destructor would not run; the
    // shared application is dropped and the pool drained by hand first.
    Application::resetShared();
    pool.drain();
    std::exit(1);
}

} // namespace

void HCApplicationMain(int, char**)
{
    registerControlsClasses();
    ReleaseQueue::Scope pool;
    Ref<Bundle> main = Bundle::mainBundle();
    const std::string principalClass = main ? HCInfoDictionaryString(*main, "NSPrincipalClass") : std::string();
    const std::string mainNib = main ? HCInfoDictionaryString(*main, "NSMainNibFile") : std::string();
    if (principalClass.empty())
        failureExit(
            pool, "No Info.plist file in application bundle or no NSPrincipalClass in the Info.plist file, exiting");
    // Only a registered class of the application kind is ever made.
    Ref<Application> application = Application::createShared(principalClass);
    if (!application || !application->isKindOf<Application>())
        failureExit(pool, "Unable to find class: " + principalClass + ", exiting");
    // Static, so the nib's top-level objects outlive the event loop and are released during
    // std::exit.
    static std::vector<Ref<Object>> s_mainNibObjects;
    if (mainNib.empty())
        failureExit(pool, "No NSMainNibFile specified in info dictionary, exiting");
    if (!Nib::loadNibNamed(mainNib, main, application, &s_mainNibObjects))
        failureExit(pool, "Unable to load nib file: " + mainNib + ", exiting");
    pool.drain();
    application->run();
    // The local reference is given up by hand, as std::exit would not destroy it.
    application = nullptr;
    Application::resetShared();
    std::exit(0);
}
