#pragma once

/// Registers the tile view's classes (and the controls they build on), their bindings and
/// key-value properties; safe to call more than once.
void registerTileViewClasses();
