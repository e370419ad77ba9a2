#pragma once

/// Registers the classes of workspace layouts with the class registry under their own names
/// (layouts, display names, the updater). Called once at start-up; repeating it is harmless.
void registerTesseraClasses();
