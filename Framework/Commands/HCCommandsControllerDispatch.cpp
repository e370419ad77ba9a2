// Key-equivalent dispatch: from a key event to its command, target, validation and action.
#include "Framework/Commands/HCCommand.h"
#include "Framework/Commands/HCCommandSet.h"
#include "Framework/Commands/HCCommandsController.h"
#include "Framework/Commands/HCKeyMap.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Window.h"

namespace {

namespace Flag = plat::ModifierFlag;

constexpr plat::ModifierFlags DispatchedModifiers
    = Flag::CapsLock | Flag::Shift | Flag::Control | Flag::Option | Flag::Command;

// commandForEvent checks this before it reads characters or key code, so other kinds of event
// match no command.
bool isKeyEvent(const plat::Event& event)
{
    return event.type() == plat::EventType::KeyDown || event.type() == plat::EventType::KeyUp;
}

// Holds the event in the command for the length of one dispatch, whatever leaves the scope.
class CurrentEventScope {
public:
    CurrentEventScope(HCCommand& command, const plat::Ref<const plat::Event>& event)
        : m_command(command)
    {
        m_command._setCurrentEvent(event);
    }
    ~CurrentEventScope() { m_command._setCurrentEvent(nullptr); }
    CurrentEventScope(const CurrentEventScope&) = delete;
    CurrentEventScope& operator=(const CurrentEventScope&) = delete;

private:
    HCCommand& m_command;
};

} // namespace

bool HCCommandsController::_handleKeyEquivalent(const plat::Event& event)
{
    return performKeyEquivalent(event, nullptr);
}

plat::Ref<HCCommand> HCCommandsController::commandForEvent(const plat::Event& event) const
{
    if (!isKeyEvent(event))
        return nullptr;
    const std::string characters = charactersIgnoringAllModifiers(event);
    // The lookup takes a single UTF-16 unit, so a key that yields no text, or a character that
    // needs a surrogate pair, matches no command.
    if (plat::utf16Length(characters) != 1)
        return nullptr;
    // Caps lock is dropped, so Command+S finds the same command with caps lock on or off. The key
    // code adjusts the mask afterwards; done earlier, its changes could be cut away by the
    // masking.
    plat::ModifierFlags mask = event.modifierFlags() & DispatchedModifiers & ~Flag::CapsLock;
    mask = _updateModifiersForKeyCode(event.keyCode(), mask);
    return commandWithCharacter(plat::characterAt(characters, 0), mask);
}

plat::Ref<HCCommand> HCCommandsController::commandWithCharacter(
    char16_t character, plat::ModifierFlags modifierMask) const
{
    plat::Ref<HCCommandSet> active = _activeCommandSet();
    return active ? active->commandWithCharacter(character, modifierMask) : nullptr;
}

// Returns true when the event is used up, which includes a suppressed repeat; false lets the
// caller pass the event on.
bool HCCommandsController::performKeyEquivalent(const plat::Event& event, const plat::Ref<plat::Object>& target)
{
    plat::Ref<HCCommand> command = commandForEvent(event);
    if (!command || command->wantAppKit_handleKeyEquivalent())
        return false;
    // A held key for a command that doesn't repeat is still consumed, but it only flashes the menu
    // and sends no action.
    if (!command->downRepeats() && event.isARepeat()) {
        _flashMenuItemForCommand(command);
        return true;
    }
    // Updated before dispatch, so the action already sees the new count: a press with two repeats
    // raises it twice, and the release resets it.
    if (event.isARepeat())
        command->_incrementRepeatCount();
    else if (event.type() == plat::EventType::KeyUp)
        command->_resetRepeatCount();
    bool performed = false;
    {
        // The event has to be in place before performCommand, which reads it back through
        // _currentEvent() to tell key down, key up and direct calls apart.
        CurrentEventScope scope(*command, event.selfAs<plat::Event>());
        performed = performCommand(command, target);
    }
    if (!performed)
        return false;
    _flashMenuItemForCommand(command);
    return true;
}

bool HCCommandsController::performCommand(const plat::Ref<HCCommand>& command)
{
    return performCommand(command, nullptr);
}

// A passed target wins over the one targetForCommand finds. Each check that fails returns false
// before anything is sent.
bool HCCommandsController::performCommand(const plat::Ref<HCCommand>& command, const plat::Ref<plat::Object>& target)
{
    if (!command)
        return false;
    const plat::Selector action = command->action();
    if (!action)
        return false;
    plat::Ref<plat::Object> receiver = target ? target : targetForCommand(command);
    if (!receiver || !receiver->respondsToSelector(action))
        return false;
    plat::Ref<const plat::Event> event = command->_currentEvent();
    const bool keyUp = event && event->type() == plat::EventType::KeyUp;
    // For a command with a down selector, a release counts only after a press that was performed;
    // the permission is set at the end of this method.
    if (keyUp && command->downSelector() && !command->_canPerformKeyUp())
        return false;
    // No answer from validation counts as consent; only an explicit false stops the action.
    if (!plat::validateUserInterfaceItemOfTarget(receiver, command).value_or(true))
        return false;
    // Through the application, so what watches every action sent sees this one too.
    plat::Application::shared()->sendAction(action, receiver, command);
    // A performed key down grants one key up: the release that follows sets this back to false, as
    // does a call without an event.
    command->_setCanPerformKeyUp(event && event->type() == plat::EventType::KeyDown);
    return true;
}

plat::Ref<plat::Object> HCCommandsController::targetForCommand(const plat::Ref<HCCommand>& command) const
{
    if (!command)
        return nullptr;
    const plat::Selector action = command->action();
    plat::Ref<plat::Object> target = plat::Application::shared()->targetForAction(action, nullptr, command);
    // The controller is the last resort, used when the application finds no target and the
    // controller itself responds to the action.
    if (!target && action && respondsToSelector(action))
        target = std::const_pointer_cast<plat::Object>(self());
    return target;
}

plat::Ref<plat::MenuItem> HCCommandsController::menuItemForCommand(const plat::Ref<HCCommand>& command) const
{
    if (!command || !m_menuItems)
        return nullptr;
    auto found = m_menuItems->find(command.get());
    // The link to the item is weak, so an item destroyed since the scan gives null.
    return found != m_menuItems->end() ? found->second.item.lock() : nullptr;
}

void HCCommandsController::_flashMenuItemForCommand(const plat::Ref<HCCommand>& command)
{
    plat::Ref<plat::MenuItem> item = menuItemForCommand(command);
    plat::Ref<plat::Menu> menu = item ? item->menu() : nullptr;
    if (!menu)
        return;
    const std::size_t index = menu->indexOfItem(*item);
    if (index == static_cast<std::size_t>(plat::NotFound))
        return;
    // Performing the item is what flashes its menu's title; the item's own action must not run
    // a second time, so it sends a no-op meanwhile.
    const plat::Selector action = item->action();
    // Action and target are both saved before the swap and put back only after the perform call,
    // or the next click on the item would reach the no-op.
    plat::Ref<plat::Object> target = item->target();
    item->setAction(plat::Selector("_dummyNoOp:"));
    item->setTarget(self());
    menu->performActionForItemAtIndex(index);
    item->setAction(action);
    item->setTarget(target);
}

void HCCommandsController::_dummyNoOp(const plat::Ref<plat::Object>&)
{
}

void keyUp(plat::Window& window, const plat::Ref<plat::Event>& event)
{
    if (!event)
        return;
    if (HCCommandsController::_canUseCommands()) {
        plat::Ref<HCCommandsController> registry = HCCommandsController::sharedController();
        if (registry && registry->_handleKeyEquivalent(*event))
            return;
    }
    // The qualified call runs the base window's handling without virtual dispatch, so an override
    // that leads here isn't entered again.
    window.plat::Window::keyUp(event);
}
