#pragma once

#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class HCViewModule;

/// Source path text of the registry's checks.
inline constexpr std::string_view HCModuleRegistrySourcePath = "Framework/Tessera/HCModuleRegistry";

/// A context of the module registry: a class or an object (known by its process-unique identity
/// and held weakly); the default is none.
class HCModuleRegistryContext {
public:
    HCModuleRegistryContext() = default;
    HCModuleRegistryContext(std::nullptr_t) { }
    HCModuleRegistryContext(const plat::Class& cls)
        : m_class(&cls)
    {
    }
    template <class T>
    requires std::is_base_of_v<plat::Object, T> HCModuleRegistryContext(const plat::Ref<T>& object)
        : HCModuleRegistryContext(plat::Ref<plat::Object>(object))
    {
    }
    HCModuleRegistryContext(const plat::Ref<plat::Object>& object);

    bool isNone() const { return !m_class && m_objectID == 0; }
    /// A context object that has gone away.
    bool isGone() const { return !m_class && m_objectID != 0 && m_object.expired(); }
    /// The class's name, or the object's description ("(null)" once gone or for none).
    std::string description() const;
    bool isSame(const HCModuleRegistryContext& other) const
    {
        return m_class == other.m_class && m_objectID == other.m_objectID;
    }

private:
    const plat::Class* m_class {};
    plat::Weak<plat::Object> m_object;
    std::uint64_t m_objectID {};
};

/// The process-wide map from a context (a module class for shared instances, a document, the
/// layout manager) to the modules registered in it, so modules that outlive a window are found
/// again by identifier. A module lives in at most one context. The registry holds its modules; it
/// knows a context object by its process-unique identity, never by its address, and holds it
/// weakly: once the object is gone its context answers nothing and its modules are let go at the
/// next registration or unregistration. Made on first use and never released; main thread only.
class HCModuleRegistry : public plat::Object {
    PLAT_OBJECT(HCModuleRegistry, plat::Object)
public:
    using Context = HCModuleRegistryContext;

    /// The shared registry, made on the first request from `cls` (a subclass of this class, so
    /// a host's subclass asked first becomes the registry); later requests answer it whatever they name.
    static plat::Ref<HCModuleRegistry> sharedInstance(const plat::Class& cls = staticClass());

    /// Appends the module to the context's modules; nothing for none or when it is there already.
    /// A module of another context is a programming error; when the handler returns it is added
    /// to this context too.
    void registerModule(const plat::Ref<HCViewModule>& module, const Context& context);
    /// Removes the module from the context, or with none from every context; either way it is no
    /// longer registered.
    void unregisterModule(const plat::Ref<HCViewModule>& module, const Context& context = {});
    void unregisterModulesInContext(const Context& context);
    /// The earliest registered module of the context whose identifier equals `identifier`; null for
    /// none, a null identifier or no match.
    plat::Ref<HCViewModule> moduleWithIdentifier(const plat::Value& identifier, const Context& context) const;
    /// The same over every context, in no defined order of contexts.
    plat::Ref<HCViewModule> moduleInAnyContextWithIdentifier(const plat::Value& identifier) const;
    /// The context's modules in registration order: empty for none, nullopt for a context
    /// without modules.
    std::optional<std::vector<plat::Ref<HCViewModule>>> registeredModulesInContext(const Context& context) const;
    bool isModuleRegistered(const plat::Ref<HCViewModule>& module) const;

protected:
    HCModuleRegistry() = default;

private:
    struct Entry {
        Context context;
        std::vector<plat::Ref<HCViewModule>> modules;
    };

    const Entry* find(const Context& context) const;
    Entry* find(const Context& context);
    /// Lets go of the contexts whose objects have gone away, and of their modules.
    void dropGoneContexts();

    std::vector<Entry> m_contextModuleMap;
    /// Every registered module, by object identity.
    std::map<std::uint64_t, plat::Ref<HCViewModule>> m_registeredObjects;
};
