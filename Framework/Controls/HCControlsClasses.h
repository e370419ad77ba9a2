#pragma once

/// Registers the classes of the controls, windows and application with the class registry under
/// their own names (a host's "NSPrincipalClass" finds the application class by name), after the
/// core's and the platform's UI classes; installs the menus' looks, gives `HCButton` its cell class
/// and lets the platform's cells draw with the framework's named colours. Called once at start-up;
/// repeating it is harmless.
void registerControlsClasses();
