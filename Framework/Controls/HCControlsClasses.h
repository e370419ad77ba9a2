#pragma once

/// Registers the framework's controls with the class registry (after the core's classes and the
/// platform's UI classes they build on), gives `HCButton` its cell class and lets the platform's
/// cells draw with the framework's named colours. Called once at start-up; repeating it is
/// harmless.
void registerControlsClasses();
