#pragma once

/// Registers the scrubber classes (and the controls and timecode classes they build on) by name,
/// with their class versions and archived names. Safe to call more than once.
void registerScrubbersClasses();
