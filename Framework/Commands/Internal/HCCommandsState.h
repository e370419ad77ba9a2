#pragma once

// The command system's process-wide state, and how tests forget it.
namespace hccommands {

/// Registers the command system's state reset with the core's `resetStateForTesting`; once.
void registerStateReset();
/// Forgets the shared controller, the answer of `_canUseCommands`, the fixed-item count of the
/// command-set submenu and the icon sheet.
void forgetControllerState();
void forgetIconSheet();
/// Adds the controller's actions (the command-set submenu's and `_dummyNoOp:`) to its class; once.
void registerControllerActions();

} // namespace hccommands
