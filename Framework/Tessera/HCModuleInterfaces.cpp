/*
 * Holds one process-wide document context that callers read and replace through static accessors.
 */
#include "Framework/Tessera/HCModuleInterfaces.h"

#include <utility>

namespace {

std::shared_ptr<HCModuleDocumentContext>& currentContext()
{
    // Built on first use, so it does not depend on static initialisation order.
    static std::shared_ptr<HCModuleDocumentContext> s_context;
    return s_context;
}

} // namespace

const std::shared_ptr<HCModuleDocumentContext>& HCModuleDocumentContext::current()
{
    return currentContext();
}

void HCModuleDocumentContext::setCurrent(std::shared_ptr<HCModuleDocumentContext> context)
{
    currentContext() = std::move(context);
}
