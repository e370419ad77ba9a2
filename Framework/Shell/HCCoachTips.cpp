/*
 * Keeps the two tracing flags and the looked-up Corvex class in function-local statics, which the
 * functions below share without locking. The flags are set from defaults and environment or by the
 * public setter, and only the reset for tests clears them. Writing a message does not consult the
 * flags; that check belongs to the callers. The key operations added to a view class forward to
 * the two free functions at the end.
 */
#include "Framework/Shell/HCCoachTips.h"

#include "Framework/Shell/Internal/HCCoachTipTrace.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/View.h"

#include <optional>

namespace {

struct Switches {
    bool debugging {};
    bool updates {};
};

Switches& switches()
{
    static Switches s_switches;
    return s_switches;
}

// The Corvex class is looked up once; main thread only, like everything here.
std::optional<const plat::Class*>& keptCorvexClass()
{
    // The optional tells "not looked up yet" from a lookup that found nothing, which is kept as a
    // null pointer.
    static std::optional<const plat::Class*> s_class;
    return s_class;
}

const plat::Selector& coachTipKeySelector()
{
    static const plat::Selector s_selector("coachTipKey");
    return s_selector;
}

const plat::Selector& setCoachTipKeySelector()
{
    static const plat::Selector s_selector("setCoachTipKey:");
    return s_selector;
}

} // namespace

namespace hccoachtips {

void write(std::string_view message)
{
    plat::trace(message);
}

void readDebuggingSwitches(
    const plat::UserDefaults& defaults, const std::function<std::optional<std::string>(std::string_view)>& environment)
{
    // A default that reads true settles the matter without asking the environment. A variable that
    // is set still counts as off when its text does not read as true.
    auto isOn = [&](std::string_view key) {
        if (defaults.boolForKey(key))
            return true;
        std::optional<std::string> value = environment(key);
        return value && plat::boolValueOfString(*value);
    };
    // The updates switch is tested first and implies debugging, so with both switches on only the
    // updates banner is written. With neither on, flags set earlier stay as they are.
    if (isOn("HC_DEBUG_COACH_TIP_UPDATES")) {
        switches().updates = true;
        write("*** Coach Tip Debugging Updates Enabled\n");
        switches().debugging = true;
    } else if (isOn("HC_DEBUG_COACH_TIPS")) {
        switches().debugging = true;
        write("*** Coach Tip Debugging On\n");
    }
}

std::string_view unavailableMessage(bool corvexClassPresent)
{
    return corvexClassPresent ? "*** Coach tips unavailable - not built with embedded Corvex\n"
                              : "*** Coach tips unavailable - not built or running with embedded Corvex\n";
}

void addCoachTipKeyOperations(const plat::Class& viewClass)
{
    // One answered selector is enough to add neither, so a getter from elsewhere is not paired
    // with this setter. The same test makes a second call do nothing.
    if (viewClass.instancesRespondToSelector(coachTipKeySelector())
        || viewClass.instancesRespondToSelector(setCoachTipKeySelector()))
        return;
    viewClass.addAction(coachTipKeySelector(), [](plat::Object& receiver, const plat::Ref<plat::Object>&) {
        auto* view = dynamic_cast<plat::View*>(&receiver);
        return view ? HCCoachTipKey(*view) : nullptr;
    });
    viewClass.addAction(setCoachTipKeySelector(),
        [](plat::Object& receiver, const plat::Ref<plat::Object>& key) -> plat::Ref<plat::Object> {
            if (auto* view = dynamic_cast<plat::View*>(&receiver))
                HCSetCoachTipKey(*view, key);
            return nullptr;
        });
}

void resetForTesting()
{
    switches() = {};
    keptCorvexClass().reset();
}

} // namespace hccoachtips

void HCInitializeCoachTips()
{
    hccoachtips::addCoachTipKeyOperations(plat::View::staticClass());
}

bool HCCoachTipDebuggingOn()
{
    return switches().debugging;
}

bool HCCoachTipDebuggingUpdatesEnabled()
{
    return switches().updates;
}

void HCCoachTipSetDebuggingUpdatesEnabled(bool enabled)
{
    hccoachtips::write(plat::format("*** Coach Tip Debugging Updates %s\n", enabled ? "Enabled" : "Disabled"));
    switches().updates = enabled;
    if (enabled)
        switches().debugging = true;
}

const plat::Class* HCCoachTipManagerCorvexClass()
{
    auto& kept = keptCorvexClass();
    // Tests the optional, not the pointer inside: after a failed lookup the registry is not asked
    // again, even if the class is registered later.
    if (!kept)
        kept = plat::ClassRegistry::classNamed("NSQorCoachTipManager");
    return *kept;
}

plat::Ref<plat::Object> HCCoachTipKey(const plat::View&)
{
    return nullptr;
}

void HCSetCoachTipKey(plat::View&, const plat::Ref<plat::Object>&)
{
}
