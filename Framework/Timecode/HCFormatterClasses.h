#pragma once

/// Registers the formatter classes of the timecode area with the class registry, under their own
/// names and the names older archives know them by ("NSQorScrubbableNumberFormatter",
/// "NSQorOneDVideoTimecodeFormatDeputy" ...), and sets their archive versions. Registers the foundation classes first.
/// Repeating it is harmless.
void registerTimecodeFormatterClasses();
