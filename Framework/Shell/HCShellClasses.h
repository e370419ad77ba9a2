#pragma once

/// Registers the shell panels' classes with the class registry and the shell's services (the
/// coach-tip states of each applied layout) with `HCServices`, after the core's classes. Called
/// once at start-up; repeating it is harmless.
void registerShellClasses();
