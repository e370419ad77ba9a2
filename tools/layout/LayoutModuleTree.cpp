/*
 * Checks whether an array of module descriptions can be built, and builds it into a tree of view
 * modules under a fresh holder. Both steps register the classes first, because descriptions name
 * their classes as strings. A scoped object supplies the layout manager while it lives and then
 * puts the earlier provider back.
 */
#include "LayoutModuleTree.h"

#include "Framework/Tessera/HCModuleLayout.h"
#include "Framework/Tessera/HCModuleRegistry.h"
#include "Framework/Tessera/HCTesseraClasses.h"
#include "Platform/Foundation/Class.h"
#include "Platform/UI/Responder.h"

namespace layouttool {

ScopedToolManager::ScopedToolManager()
    : m_manager(std::make_shared<ToolLayoutManager>())
{
    registerTesseraClasses();
    m_manager->context = plat::Responder::create();
    // The provider captures its own shared reference instead of `this`, so it keeps the manager
    // alive by itself.
    std::shared_ptr<ToolLayoutManager> manager = m_manager;
    m_previous = HCModuleLayoutManaging::setProvider([manager] { return manager; });
}

ScopedToolManager::~ScopedToolManager()
{
    HCModuleRegistry::sharedInstance()->unregisterModulesInContext(m_manager->context);
    HCModuleLayoutManaging::setProvider(std::move(m_previous));
}

namespace {

    bool isBuildable(const plat::Array& modules, int depth)
    {
        // Top-level modules count as depth 1, and the limit itself is still allowed. This also
        // bounds the recursion.
        if (depth > HCModuleLayout::MaximumModuleDepth)
            return false;
        for (const plat::Value& element : modules) {
            const plat::Dictionary* module = element.dictionaryIf();
            if (!module)
                return false;
            auto name = module->find(HCClassNameKey);
            const plat::Class* cls = name != module->end() && name->second.isString()
                ? plat::ClassRegistry::classNamed(*name->second.stringIf())
                : nullptr;
            if (!cls || !cls->isSubclassOf(HCViewModule::staticClass()) || !cls->canCreate())
                return false;
            // A sublayout key is refused whatever its value, a reuse policy only for this one
            // value.
            if (module->count(std::string(HCSublayoutKey)))
                return false;
            if (auto policy = module->find(HCReusePolicyKey); policy != module->end()
                && policy->second == plat::Value(std::int64_t { HCReuseExistingModuleInDocument }))
                return false;
            // A missing or empty submodule array is accepted here, though canBuildModuleTree
            // refuses an empty top level.
            if (auto submodules = module->find(HCSubmoduleArrayKey); submodules != module->end()
                && (!submodules->second.isArray() || !isBuildable(*submodules->second.arrayIf(), depth + 1)))
                return false;
        }
        return true;
    }

} // namespace

bool canBuildModuleTree(const plat::Array& modules)
{
    registerTesseraClasses();
    return !modules.empty() && isBuildable(modules, 1);
}

plat::Ref<HCViewModule> buildModuleTree(const plat::Array& modules)
{
    registerTesseraClasses();
    plat::Ref<HCViewModule> holder = HCViewModule::create();
    holder->configureSubmodules(&modules);
    return holder;
}

} // namespace layouttool
