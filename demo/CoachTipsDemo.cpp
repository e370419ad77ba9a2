// Coach tips: which set of tips fits the workspace, chosen from the states file the host ships
// for its "Editing" layout. The framework draws no tips, so this section prints its choices.
#include "DemoSections.h"
#include "Framework/Core/HCServices.h"
#include "Framework/Shell/HCCoachTipManager.h"
#include "Framework/Shell/HCCoachTipWorkspace.h"
#include "Framework/Shell/HCCoachTips.h"
#include "Framework/Shell/HCShellClasses.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Window.h"

#include <map>

namespace {

// A module as a host's module tree would offer it: an identifier and keys the conditions read.
class DemoModule : public plat::Object {
    PLAT_OBJECT(DemoModule, plat::Object)
public:
    static plat::Ref<DemoModule> create(std::string identifier)
    {
        static const bool s_keys = [] {
            for (const char* key : { "visible", "selectionCount", "tool" }) {
                staticClass().addProperty(key, [key](const plat::Object& module) {
                    return static_cast<const DemoModule&>(module).values.at(key);
                });
            }
            return true;
        }();
        (void)s_keys;
        return plat::makeObject<DemoModule>(std::move(identifier));
    }
    std::string identifier;
    std::map<std::string, plat::Value> values;

protected:
    explicit DemoModule(std::string id)
        : identifier(std::move(id))
    {
    }
};
PLAT_DEFINE_CLASS(DemoModule)

// A layout known by its display name and the layout it was copied from.
class DemoLayout : public plat::Object {
    PLAT_OBJECT(DemoLayout, plat::Object)
public:
    static plat::Ref<DemoLayout> create(std::string name, plat::Ref<DemoLayout> source = nullptr)
    {
        return plat::makeObject<DemoLayout>(std::move(name), std::move(source));
    }
    std::string name;
    plat::Ref<DemoLayout> source;

protected:
    DemoLayout(std::string n, plat::Ref<DemoLayout> s)
        : name(std::move(n))
        , source(std::move(s))
    {
    }
};
PLAT_DEFINE_CLASS(DemoLayout)

// The two modules of the demo's one-window workspace, with no nesting.
class DemoWorkspace : public HCCoachTipWorkspace {
public:
    std::vector<plat::Ref<DemoModule>> modules;

    plat::Ref<plat::Object> moduleWithIdentifier(const std::string& identifier) override
    {
        for (const auto& module : modules) {
            if (module->identifier == identifier)
                return module;
        }
        return nullptr;
    }
    plat::Ref<plat::Object> keyWindowActiveModule() override { return modules.front(); }
    std::string identifierOfModule(const plat::Object& module) override
    {
        return static_cast<const DemoModule&>(module).identifier;
    }
    plat::Ref<plat::Object> supermoduleOfModule(const plat::Object&) override { return nullptr; }
    std::string displayNameOfLayout(const plat::Object& layout) override
    {
        return static_cast<const DemoLayout&>(layout).name;
    }
    plat::Ref<plat::Object> sourceLayoutOfLayout(const plat::Object& layout) override
    {
        return static_cast<const DemoLayout&>(layout).source;
    }
};

std::string openSet(const HCCoachTipManager& manager)
{
    return manager.coachTipsAreOpen() ? "'" + manager._currentCoachTipSet() + "' open" : "closed";
}

} // namespace

void demo::coachTips()
{
    registerShellClasses();
    HCInitializeCoachTips();
    auto workspace = std::make_shared<DemoWorkspace>();
    auto viewer = workspace->modules.emplace_back(DemoModule::create("viewer"));
    auto timeline = workspace->modules.emplace_back(DemoModule::create("timeline"));
    viewer->values = { { "visible", true }, { "selectionCount", 0 }, { "tool", "select" } };
    timeline->values = { { "visible", true }, { "selectionCount", 0 }, { "tool", "select" } };
    HCCoachTipWorkspace::setCurrent(workspace);

    // The layout manager hands over each layout it applies; a user's copy finds the factory's file.
    auto editing = DemoLayout::create("Editing");
    HCServices::configureCoachTipStatesWithLayout(DemoLayout::create("My Editing", editing));
    const auto& manager = HCCoachTipManager::sharedInstance();
    auto window = plat::Window::create(plat::makeRect(0, 0, 400, 300), plat::WindowStyleMask::Titled);

    manager->toggleCoachTips(window);
    print("toggled with the select tool:    " + openSet(*manager));
    timeline->values["selectionCount"] = 2;
    plat::NotificationCenter::defaultCenter()->post(plat::WindowDidUpdateNotification, window);
    print("two clips selected, same state:  " + openSet(*manager));
    timeline->values["tool"] = "Trim Edge";
    plat::NotificationCenter::defaultCenter()->post(plat::WindowDidUpdateNotification, window);
    print("trim tool taken, another fits:   " + openSet(*manager));
    manager->toggleCoachTips(window);
    print("toggled again:                   " + openSet(*manager));
    viewer->values["visible"] = false;
    timeline->values["selectionCount"] = 0;
    plat::NotificationCenter::defaultCenter()->post(plat::WindowDidBecomeKeyNotification, window);
    print("viewer hidden, nothing selected: " + openSet(*manager));
    manager->toggleCoachTips(window);
    print("toggled:                         " + openSet(*manager));
    manager->toggleCoachTips(window);

    // A layout without a states file leaves no states: toggling shows nothing.
    HCServices::configureCoachTipStatesWithLayout(DemoLayout::create("Colour"));
    manager->toggleCoachTips(window);
    print("layout without states, toggled:  " + openSet(*manager));
    HCCoachTipWorkspace::setCurrent(nullptr);
}
