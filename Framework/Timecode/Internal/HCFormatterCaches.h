#pragma once

// The process-wide caches of the timecode formatters, each forgotten by the file that keeps it;
// `resetFormatDeputyCachesForTesting` calls them all.

void resetSharedDeputyNumberFormatters();
void resetFormatDeputyDecimalSeparator();
void resetScrubbableNumberFormatterLegalCharacters();
