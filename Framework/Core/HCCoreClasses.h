#pragma once

/// Registers the core's classes with the class registry under their own names (bindings find the
/// value transformer by name), after the platform's graphics and foundation classes they build on
/// (the composite appearance among them). Called once at start-up; repeating it is harmless.
void registerCoreClasses();
