#pragma once

/// Registers the command system's classes with the class registry, their actions and key-value
/// properties, and the commands service (the shared controller and the editor, as far as it
/// stands) with `HCServices`, after the core's classes. Called once at start-up; repeating it is
/// harmless.
void registerCommandsClasses();
