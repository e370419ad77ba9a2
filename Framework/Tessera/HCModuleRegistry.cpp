/*
 * Keeps modules alive under the contexts they are registered in and finds them again by
 * identifier. Two tables are kept in step: a list of entries, each a context with its modules in
 * order of registration, and an index of the registered modules by object ID. A context can
 * outlive its object; lookups pass over such entries, and the registering and unregistering
 * methods remove them. Where modules are released in bulk, both tables are updated before the
 * references go.
 */
#include "Framework/Tessera/HCModuleRegistry.h"

#include "Framework/Core/HCClass.h"
#include "Framework/Core/Internal/HCCoreState.h"
#include "Framework/Tessera/HCViewModule.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Format.h"

#include <algorithm>

HC_DEFINE_CLASS(HCModuleRegistry)

using plat::Ref;

// The ID is stored beside the reference, which has to be locked before use, so it can still be
// read once the object is gone. A null object gets the ID 0.
HCModuleRegistryContext::HCModuleRegistryContext(const Ref<plat::Object>& object)
    : m_object(object)
    , m_objectID(object ? object->objectID() : 0)
{
}

std::string HCModuleRegistryContext::description() const
{
    if (m_class)
        return m_class->name();
    Ref<plat::Object> object = m_object.lock();
    return object ? object->description() : "(null)";
}

// The class counts only while there is no shared registry: the first call fixes the kind, and
// later calls get that same object whatever class they pass. A class that is unrelated or cannot
// be created falls back to the plain registry.
Ref<HCModuleRegistry> HCModuleRegistry::sharedInstance(const plat::Class& cls)
{
    // Never destroyed: modules it still holds at exit must not be torn down after the queues and
    // tables their tear-down uses.
    static Ref<HCModuleRegistry>* s_shared = [] {
        auto* shared = new Ref<HCModuleRegistry>;
        // Tests start each case from a fresh registry; the framework itself never lets it go.
        hccore::addStateReset([shared] { *shared = nullptr; });
        return shared;
    }();
    if (!*s_shared) {
        if (cls.isSubclassOf(staticClass()) && cls.canCreate())
            *s_shared = plat::objectCast<HCModuleRegistry>(cls.createInstance());
        if (!*s_shared)
            *s_shared = plat::makeObject<HCModuleRegistry>();
    }
    return *s_shared;
}

// A gone context finds nothing even while its entry is still in the list, so callers never get
// modules of a dead context from here.
const HCModuleRegistry::Entry* HCModuleRegistry::find(const Context& context) const
{
    if (context.isNone() || context.isGone())
        return nullptr;
    auto found = std::find_if(m_contextModuleMap.begin(), m_contextModuleMap.end(),
        [&context](const Entry& entry) { return entry.context.isSame(context); });
    return found == m_contextModuleMap.end() ? nullptr : &*found;
}

HCModuleRegistry::Entry* HCModuleRegistry::find(const Context& context)
{
    return const_cast<Entry*>(std::as_const(*this).find(context));
}

void HCModuleRegistry::dropGoneContexts()
{
    std::vector<Ref<HCViewModule>> released;
    std::erase_if(m_contextModuleMap, [&](Entry& entry) {
        if (!entry.context.isGone())
            return false;
        for (Ref<HCViewModule>& module : entry.modules) {
            // The ID must be read before the move on the next line, which empties the reference.
            m_registeredObjects.erase(module->objectID());
            released.push_back(std::move(module));
        }
        return true;
    });
    // The modules go only now, so their tear-down finds the registry consistent.
}

void HCModuleRegistry::registerModule(const Ref<HCViewModule>& module, const Context& context)
{
    dropGoneContexts();
    if (!module || context.isNone() || context.isGone())
        return;
    Entry* entry = find(context);
    // Registering a module twice in the same context does nothing. This test comes before the one
    // below, so a registration found there belongs to another context.
    if (entry && std::find(entry->modules.begin(), entry->modules.end(), module) != entry->modules.end())
        return;
    if (isModuleRegistered(module)) {
        plat::assertionFailureInMethod("registerModule:inContext:", this, HCModuleRegistrySourcePath, __LINE__,
            plat::format("Cannot register module \"%@\" in context \"%@\". The module is already registered in some "
                         "other context.",
                module->description(), context.description()));
    }
    // The first module of a context creates its entry. The pointer is taken afresh because adding
    // to the list can move the entries.
    if (!entry)
        entry = &m_contextModuleMap.emplace_back(Entry { context, {} });
    entry->modules.push_back(module);
    m_registeredObjects.insert_or_assign(module->objectID(), module);
}

void HCModuleRegistry::unregisterModule(const Ref<HCViewModule>& module, const Context& context)
{
    if (!module)
        return;
    // Holds the module until the method returns, so that dropping the registry's references cannot
    // destroy it while its ID is still needed.
    Ref<HCViewModule> keep = module;
    // No context means all of them: the module is taken out of each entry. An entry left without
    // modules stays in the list.
    if (context.isNone()) {
        if (m_registeredObjects.contains(module->objectID())) {
            for (Entry& entry : m_contextModuleMap)
                std::erase(entry.modules, module);
        }
    } else if (Entry* entry = find(context)) {
        std::erase(entry->modules, module);
    }
    m_registeredObjects.erase(module->objectID());
    dropGoneContexts();
}

void HCModuleRegistry::unregisterModulesInContext(const Context& context)
{
    // Searches without `find`, which answers null for a gone context, so the entry of such a
    // context can still be matched here.
    auto found = std::find_if(m_contextModuleMap.begin(), m_contextModuleMap.end(),
        [&context](const Entry& entry) { return !context.isNone() && entry.context.isSame(context); });
    if (found != m_contextModuleMap.end()) {
        // Moved out so that the modules are released at the end of this block, when the entry and
        // the index no longer mention them.
        std::vector<Ref<HCViewModule>> released = std::move(found->modules);
        m_contextModuleMap.erase(found);
        for (const Ref<HCViewModule>& module : released)
            m_registeredObjects.erase(module->objectID());
    }
    dropGoneContexts();
}

namespace {

Ref<HCViewModule> firstWithIdentifier(const std::vector<Ref<HCViewModule>>& modules, const plat::Value& identifier)
{
    for (const Ref<HCViewModule>& module : modules) {
        // Modules without an identifier never match. If two share one, the module registered first
        // wins.
        const plat::Value theirs = module->identifier();
        if (!theirs.isNull() && theirs == identifier)
            return module;
    }
    return nullptr;
}

} // namespace

Ref<HCViewModule> HCModuleRegistry::moduleWithIdentifier(const plat::Value& identifier, const Context& context) const
{
    const Entry* entry = identifier.isNull() ? nullptr : find(context);
    return entry ? firstWithIdentifier(entry->modules, identifier) : nullptr;
}

Ref<HCViewModule> HCModuleRegistry::moduleInAnyContextWithIdentifier(const plat::Value& identifier) const
{
    if (identifier.isNull())
        return nullptr;
    for (const Entry& entry : m_contextModuleMap) {
        // This lookup is const and cannot remove entries of gone contexts, so it has to step over
        // them.
        if (entry.context.isGone())
            continue;
        if (Ref<HCViewModule> module = firstWithIdentifier(entry.modules, identifier))
            return module;
    }
    return nullptr;
}

// The answers differ: no context gives an empty list, an unknown or gone context gives none, and a
// known context whose modules were all unregistered gives an empty list again. The list is a copy,
// so later registrations do not change it.
std::optional<std::vector<Ref<HCViewModule>>> HCModuleRegistry::registeredModulesInContext(const Context& context) const
{
    if (context.isNone())
        return std::vector<Ref<HCViewModule>> {};
    const Entry* entry = find(context);
    if (!entry)
        return std::nullopt;
    return entry->modules;
}

bool HCModuleRegistry::isModuleRegistered(const Ref<HCViewModule>& module) const
{
    if (!module || !m_registeredObjects.contains(module->objectID()))
        return false;
    // The index alone is not enough, since it can still name modules whose context is gone but has
    // not been dropped yet.
    return std::any_of(m_contextModuleMap.begin(), m_contextModuleMap.end(), [&module](const Entry& entry) {
        return !entry.context.isGone()
            && std::find(entry.modules.begin(), entry.modules.end(), module) != entry.modules.end();
    });
}
