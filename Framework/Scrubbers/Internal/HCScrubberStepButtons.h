#pragma once

#include "Platform/Graphics/Font.h"

class HCButtonCell;

// What both scrubbers' step buttons share.

/// The distance of a step button from the top of the cell: 3.5, 4 and 3 points for regular,
/// small and mini controls.
double scrubberButtonVerticalMargin(plat::ControlSize size);
/// With autorepeat the button sends on the press and periodically while held, and is continuous;
/// without, it sends on the release.
void setStepButtonRepeats(HCButtonCell& button, bool autorepeat);
