/*
 * Connects the command classes to the rest of the program at start-up. `registerCommandsClasses`
 * lets the core and UI classes register first, then installs the state reset, the controller's
 * actions, the classes themselves, one key-value property of `HCCommand` and the functions through
 * which `HCServices` reaches the commands. The two helpers stand apart because the controller
 * calls them as well.
 */
#include "Framework/Commands/HCCommandsClasses.h"

#include "Framework/Commands/HCCommand.h"
#include "Framework/Commands/HCCommandGroup.h"
#include "Framework/Commands/HCCommandSet.h"
#include "Framework/Commands/HCCommandsController.h"
#include "Framework/Commands/HCLocalizedCommandSet.h"
#include "Framework/Commands/HCMenuDelegateDispatcher.h"
#include "Framework/Commands/Internal/HCCommandEditorLink.h"
#include "Framework/Commands/Internal/HCCommandsState.h"
#include "Framework/Core/HCCoreClasses.h"
#include "Framework/Core/Internal/HCCoreState.h"
#include "Platform/Foundation/Class.h"
#include "Platform/UI/Forward.h"

void hccommands::registerStateReset()
{
    // The initialiser of a function-local static runs once per process, so the reset is added a
    // single time however many callers come through here.
    static const bool s_registered = [] {
        hccore::addStateReset(forgetControllerState);
        return true;
    }();
    (void)s_registered;
}

void hccommands::registerControllerActions()
{
    const plat::Class& cls = HCCommandsController::staticClass();
    cls.initializeOnce([&cls] {
        using C = HCCommandsController;
        cls.addAction(plat::Selector("_dummyNoOp:"), &C::_dummyNoOp);
        cls.addAction(plat::Selector("_changeCommandSets:"), &C::_changeCommandSets);
        cls.addAction(plat::Selector("importCommandSet:"), &C::importCommandSet);
        cls.addAction(plat::Selector("exportCurrentCommandSet:"), &C::exportCurrentCommandSet);
        cls.addAction(plat::Selector("orderFrontCommandCustomizationPanel:"), &C::orderFrontCommandCustomizationPanel);
    });
}

void registerCommandsClasses()
{
    registerCoreClasses();
    plat::registerUIClasses();
    hccommands::registerStateReset();
    hccommands::registerControllerActions();
    for (const plat::Class* cls : { &HCCommand::staticClass(), &HCCommandGroup::staticClass(),
             &HCCommandSet::staticClass(), &HCLocalizedCommandSet::staticClass(), &HCCommandsController::staticClass(),
             &HCMenuDelegateDispatcher::staticClass() })
        plat::ClassRegistry::registerClass(*cls);
    HCCommand::staticClass().initializeOnce([] {
        // The cast is unchecked. It holds because the property is added to `HCCommand`, so the
        // getter must not be reused for an unrelated class.
        HCCommand::staticClass().addProperty("keyEquivalents", [](const plat::Object& object) {
            plat::Array texts;
            for (std::string& text : static_cast<const HCCommand&>(object).keyEquivalents())
                texts.push_back(std::move(text));
            return plat::Value(std::move(texts));
        });
    });
    // The functions capture nothing and look things up on each call, so a new controller after a
    // reset, or an editor linked later, is found without registering again.
    HCServices::setCommandsService({
        .canUseCommands = [] { return HCCommandsController::_canUseCommands(); },
        .sharedController = [] { return plat::Ref<plat::Object>(HCCommandsController::sharedController()); },
        .editorIsLoaded = [] { return HCCommandEditorLink::editorIsLoaded(); },
        .sharedEditor = []() -> plat::Ref<plat::Object> {
            const HCCommandEditorLink& link = HCCommandEditorLink::current();
            return link.sharedController ? link.sharedController() : nullptr;
        },
    });
}
