/*
 * Stands in for the application's layout manager in tests. RecordingLayoutManager answers the
 * queries from public fields that a test sets, and appends each reported change to a list.
 * ScopedLayoutManager makes one manager and installs it as the provider of HCModuleLayoutManaging,
 * then puts the previous provider back when it goes out of scope. Tests reach the fields through
 * the arrow and star operators of the scope, so a field changed in the middle of a test counts
 * from the next query on.
 */
#pragma once

#include "Framework/Tessera/HCModuleLayout.h"
#include "Framework/Tessera/HCModuleLayoutManaging.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UI/Responder.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace test {

/// A layout manager for tests: answers paths by display name, a settable layout version, document
/// and registry context, the layouts it is given by identifier, and records every report.
/// Installed as the provider for its lifetime.
class RecordingLayoutManager : public HCModuleLayoutManaging {
public:
    std::string pathForLayout(const HCModuleLayout& layout) override
    {
        auto found = paths.find(layout.displayName()->stringValue());
        return found == paths.end() ? std::string() : found->second;
    }
    std::uint64_t compatibleAppLayoutVersion() override { return version; }
    void moduleLayoutDidChange(HCModuleLayout& layout) override
    {
        changed.push_back(layout.displayName()->stringValue());
    }
    void moduleLayoutDidChangeName(HCModuleLayout& layout, const HCModuleLayoutDisplayName& original) override
    {
        // The new name is read from the layout itself, so the entry is right when the report comes
        // after the layout has taken its new name: "A" renamed to "B" gives "A -> B".
        renamed.push_back(original.stringValue() + " -> " + layout.displayName()->stringValue());
    }
    plat::Ref<plat::Object> layoutDocument() override { return document; }
    HCModuleRegistryContext moduleRegistryContext() override { return context; }
    std::string customLayoutExtension() override { return extension; }
    plat::Ref<HCModuleLayout> moduleLayoutWithIdentifier(const plat::UUID& identifier) override
    {
        for (const plat::Ref<HCModuleLayout>& layout : layouts) {
            if (layout->identifier() == identifier)
                return layout;
        }
        return nullptr;
    }

    std::map<std::string, std::string> paths;
    std::uint64_t version {};
    std::vector<std::string> changed;
    std::vector<std::string> renamed;
    plat::Ref<plat::Object> document;
    /// The manager's own registry context; a plain object stands for the manager.
    plat::Ref<plat::Object> context = plat::Responder::create();
    std::string extension = std::string(HCLayoutExtension);
    std::vector<plat::Ref<HCModuleLayout>> layouts;
};

class ScopedLayoutManager {
public:
    ScopedLayoutManager()
        : m_manager(std::make_shared<RecordingLayoutManager>())
    {
        // The lambda captures this local copy instead of the scope's this pointer, so the
        // installed provider owns a share of the manager.
        std::shared_ptr<RecordingLayoutManager> manager = m_manager;
        m_previous = HCModuleLayoutManaging::setProvider([manager] { return manager; });
    }
    // Each scope puts back the provider it found, so nested scopes must end in the reverse order
    // of their making.
    ~ScopedLayoutManager() { HCModuleLayoutManaging::setProvider(std::move(m_previous)); }
    // A copy would put the previous provider back a second time.
    ScopedLayoutManager(const ScopedLayoutManager&) = delete;
    ScopedLayoutManager& operator=(const ScopedLayoutManager&) = delete;

    RecordingLayoutManager* operator->() const { return m_manager.get(); }
    RecordingLayoutManager& operator*() const { return *m_manager; }

private:
    std::shared_ptr<RecordingLayoutManager> m_manager;
    HCModuleLayoutManaging::Provider m_previous;
};

} // namespace test
