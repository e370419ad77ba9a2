#pragma once

/// Registers the classes of the controls, windows and application with the class registry under
/// their own names (a host's "NSPrincipalClass" finds the application class by name), after the
/// core's and the platform's UI classes, and installs the menus' looks. Called once at start-up;
/// repeating it is harmless.
void registerControlsClasses();
