/*
 * Gives step buttons their top margin and sets when they send their action.
 */
#include "Framework/Scrubbers/Internal/HCScrubberStepButtons.h"

#include "Framework/Controls/HCButtonCell.h"

double scrubberButtonVerticalMargin(plat::ControlSize size)
{
    switch (size) {
    case plat::ControlSize::Small:
        return 4.0;
    case plat::ControlSize::Mini:
        return 3.0;
    case plat::ControlSize::Regular:
        break;
    }
    return 3.5;
}

void setStepButtonRepeats(HCButtonCell& button, bool autorepeat)
{
    // The event mask and the continuous flag change together, so switching autorepeat off also
    // removes the press and periodic events.
    button.sendActionOn(autorepeat
            ? plat::eventMask(plat::EventType::LeftMouseDown) | plat::eventMask(plat::EventType::Periodic)
            : plat::eventMask(plat::EventType::LeftMouseUp));
    button.setContinuous(autorepeat);
}
