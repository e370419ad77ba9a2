#include "Framework/Tessera/HCModuleLayoutManaging.h"

#include <utility>

namespace {

HCModuleLayoutManaging::Provider& provider()
{
    static HCModuleLayoutManaging::Provider s_provider;
    return s_provider;
}

} // namespace

HCModuleLayoutManaging::Provider HCModuleLayoutManaging::setProvider(Provider replacement)
{
    return std::exchange(provider(), std::move(replacement));
}

plat::Ref<HCModuleLayoutManaging> HCModuleLayoutManaging::current()
{
    // A copy, so a provider that replaces itself while answering stays alive for the call.
    Provider answer = provider();
    return answer ? answer() : nullptr;
}
