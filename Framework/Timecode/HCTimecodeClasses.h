#pragma once

/// Registers the timecode classes with the class registry, under their own names and under the
/// names archives know them by ("NSQorVideoTimecode", "NSQorTimecode", "NSQorExtendedTimecode").
/// The custom-mode record's archived name ("_NSQorCustomVideoModeInfo") is mapped by each
/// timecode on the decoder that reads it, not process-wide. Called once at start-up; repeating it
/// is harmless.
void registerTimecodeClasses();
