/*
 * Builds the framework's appearances on demand and decides which look they follow. A composite
 * accessor goes through its own kept slot to `buildComposite`, which loads the files through
 * `loadAppearance` and joins them with the platform's dark appearance; a single accessor calls
 * `loadAppearance` directly. Loading needs the look decision twice: `baseAppearance` picks its
 * file by it, and the `HCAppearance` constructor copies it into the object. The decision, the
 * simulator probe and the kept appearances are process-wide, and each registers its own reset on
 * first use.
 */
#include "Framework/Core/Halcyon.h"

#include "Framework/Core/HCBundle.h"
#include "Framework/Core/HCClass.h"
#include "Framework/Core/Internal/HCKept.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ProcessInfo.h"

#include <vector>

HC_DEFINE_CLASS(Halcyon)
HC_DEFINE_CLASS(HCAppearance)
HC_DEFINE_CLASS(HCThemeInfo)
HC_DEFINE_CLASS(_HalcyonBundleIdentifier)

namespace {

using plat::Ref;

// The consumer-look decision and the simulator probe are plain flags: their first calls come
// from the main thread.
struct LookState {
    // Tells a decision not yet taken from a decided `false`. Without it, a host outside the
    // consumer look would read the main bundle's identifier on every call.
    bool tested {};
    bool consumer {};
};

LookState& lookState()
{
    // The reset is registered inside the initializer because a function-local static runs that
    // exactly once, however often the function is called. The registered lambda calls
    // `lookState()` again only when a reset runs, after the static is complete, and then clears
    // both flags so that the next question reads the main bundle anew.
    static LookState s_state = [] {
        hccore::addStateReset([] { lookState() = {}; });
        return LookState {};
    }();
    return s_state;
}

// Three values are needed because "No" is an answer worth keeping: only `Untested` leads to a read
// of the environment.
enum class Simulator { Untested, No, Yes };

Simulator& simulatorState()
{
    // Follows the pattern of `lookState`: one registration with the first use, and a reset that
    // puts the probe back to `Untested`.
    static Simulator s_state = [] {
        hccore::addStateReset([] { simulatorState() = Simulator::Untested; });
        return Simulator::Untested;
    }();
    return s_state;
}

// A null framework bundle and a file that fails to load end in the same null and the same warning.
// `accessor` and `consequence` serve only that text: a missing "ZYXHud" ends with "HUDAppearance
// leaves it out". No error object is passed down, so the warning does not say why the load failed.
Ref<HCAppearance> loadAppearance(std::string_view name, std::string_view accessor, std::string_view consequence)
{
    Ref<plat::Bundle> bundle = HCBundle();
    Ref<HCAppearance> appearance = bundle ? HCAppearance::createNamed(name, *bundle) : nullptr;
    if (!appearance)
        plat::log("WARNING: Halcyon: the appearance \"" + std::string(name)
            + "\" cannot be loaded from the framework bundle; " + std::string(accessor) + " "
            + std::string(consequence));
    return appearance;
}

// Asks for the look before loading, so the decision is already settled when the appearance's
// constructor asks again.
Ref<HCAppearance> baseAppearance(std::string_view accessor)
{
    return loadAppearance(Halcyon::_wantsConsumerLook() ? "ZYXConsumer" : "ZYX", accessor, "leaves it out");
}

// specific (when named), base, vibrant dark: the composite the class registry makes under the
// platform's name, so a platform without it answers null.
Ref<plat::Appearance> buildComposite(std::string_view specific, std::string_view accessor)
{
    // A file that fails is not pushed, so the later entries move up. If "ZYXHud" cannot be loaded,
    // `HUDAppearance` lists just the base and the vibrant dark appearance, the same kinds of entry
    // as `mainAppearance`.
    std::vector<Ref<plat::Appearance>> list;
    if (!specific.empty()) {
        if (Ref<HCAppearance> own = loadAppearance(specific, accessor, "leaves it out"))
            list.push_back(own);
    }
    Ref<plat::Appearance> vibrantDark = plat::Appearance::named(plat::Appearance::NameVibrantDark);
    if (Ref<HCAppearance> base = baseAppearance(accessor))
        list.push_back(base);
    if (vibrantDark)
        list.push_back(vibrantDark);
    // The class is looked up by name at run time, so the result has to be tested before use. By
    // then the files have been read, and their warnings logged, even if the answer is null.
    Ref<plat::CompositeAppearance> composite
        = plat::ClassRegistry::createNamed<plat::CompositeAppearance>("NSCompositeAppearance");
    if (!composite || list.empty())
        return nullptr;
    composite->setAppearances(std::move(list));
    return composite;
}

} // namespace

// Each expansion has its own static slot, so the accessors neither share a value nor wait for each
// other's lock. The slot marks itself made whatever the builder returns: a null is kept too, the
// files are not tried again, and an accessor's warnings appear once until a reset.
#define HC_COMPOSITE_ACCESSOR(accessor, specific)                                                                      \
    Ref<plat::Appearance> Halcyon::accessor()                                                                          \
    {                                                                                                                  \
        static hccore::Kept<Ref<plat::Appearance>> s_kept;                                                             \
        return s_kept.get([] { return buildComposite(specific, #accessor); });                                         \
    }

// An empty file name makes `buildComposite` skip the specific entry without a warning.
HC_COMPOSITE_ACCESSOR(mainAppearance, "")
HC_COMPOSITE_ACCESSOR(HUDAppearance, "ZYXHud")
HC_COMPOSITE_ACCESSOR(_KORVANHUDAppearance, "ZYXHud_KORVAN")
HC_COMPOSITE_ACCESSOR(qorInspectorAppearance, "ZYXInspector")
HC_COMPOSITE_ACCESSOR(qorTokenAppearance, "ZYXToken")
HC_COMPOSITE_ACCESSOR(viewerAppearance, "ZYXViewer")

#define HC_SINGLE_ACCESSOR(accessor, file)                                                                             \
    Ref<HCAppearance> Halcyon::accessor()                                                                              \
    {                                                                                                                  \
        static hccore::Kept<Ref<HCAppearance>> s_kept;                                                                 \
        return s_kept.get([] { return loadAppearance(file, #accessor, "answers null"); });                             \
    }

HC_SINGLE_ACCESSOR(qorToolbarAppearance, "ZYXToolbar")
HC_SINGLE_ACCESSOR(HUDRevealedAppearance, "ZYXHudRevealed")
HC_SINGLE_ACCESSOR(headerAppearanceLight, "ZYXHeaderLight")

bool Halcyon::_wantsConsumerLook()
{
    // The reference leads to the shared state itself, so the assignments below last beyond this
    // call; a copy would repeat the test every time.
    LookState& state = lookState();
    if (!state.tested) {
        Ref<plat::Bundle> main = plat::Bundle::mainBundle();
        std::string identifier = main ? main->bundleIdentifier() : std::string();
        // A process without a main bundle or without an identifier gets an empty string here. The
        // explicit test keeps that from ever matching, even against an empty configured
        // identifier.
        state.consumer = !identifier.empty() && identifier == hccore::consumerHostBundleIdentifier();
        state.tested = true;
    }
    return state.consumer;
}

std::uint32_t Halcyon::smoothingStyleIsUsed(bool* isUsed, const Ref<plat::Font>&)
{
    if (isUsed)
        *isUsed = false;
    return 0;
}

bool Halcyon::_isInVeskCocoaSimulator()
{
    // Only the environment lookup is cached. The block for `Yes` stands outside that test and so
    // runs on each call, not just the first.
    Simulator& state = simulatorState();
    if (state == Simulator::Untested)
        state = plat::ProcessInfo::processInfo()->environmentVariable("IN_COCOA_SIMULATOR") ? Simulator::Yes
                                                                                            : Simulator::No;
    if (state == Simulator::Yes) {
        plat::log("+++++++++++++++++++++++++++ inSimulator = YES");
        if (Ref<plat::Bundle> corvex = plat::Bundle::bundleWithPath(std::string(CorvexBundlePath)))
            corvex->load();
    }
    return state == Simulator::Yes;
}

// The flag is a copy taken at construction. A later reset of the look decision does not reach
// existing objects, and `setConsumer` changes one object only.
HCAppearance::HCAppearance()
    : m_consumer(Halcyon::_wantsConsumerLook())
{
}

Ref<HCAppearance> HCAppearance::create()
{
    return plat::makeObject<HCAppearance>();
}

Ref<HCAppearance> HCAppearance::createNamed(std::string_view name, const plat::Bundle& bundle, plat::Error* error)
{
    // The object is made first and `loadNamed` then fills it. On failure the only reference held
    // here is dropped, so a caller never receives a half-loaded appearance; `error` is passed
    // through as given and may be null.
    Ref<HCAppearance> appearance = create();
    if (!appearance->loadNamed(name, bundle, error))
        return nullptr;
    return appearance;
}

// Reads the object's own flag rather than the process's look, so a call to `setConsumer` shows in
// the next answer.
std::int64_t HCAppearance::_internalVisualEffectMaterialForBlendingMode(std::int64_t) const
{
    return m_consumer ? 1 : 5;
}
