#pragma once

/// Registers the module system's classes with the class registry and declares the module base's
/// actions and key-value properties, after the core's and the platform's UI classes. Called once
/// at start-up; repeating it is harmless.
void registerTesseraClasses();
