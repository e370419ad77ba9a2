#pragma once

/// Registers the module system's classes (modules, the registry, workspace layouts, their display
/// names and the updater) with the class registry under their own names and declares the module
/// base's actions and key-value properties, after the core's and the platform's UI classes. Called
/// once at start-up; repeating it is harmless.
void registerTesseraClasses();
