#pragma once

#include "Platform/Foundation/Value.h"

namespace plat {
class Cell;
}

// Extensions of the platform's cell for timecode entry: before a cell asks its formatter for the
// value of a typed text it hands the formatter its current value, and takes it back afterwards,
// so that a timecode formatter completes a partial entry from it.

/// The cell's value when it is valid, else none.
plat::Value qorObjectValueContents(const plat::Cell& cell);

/// Implemented by cells that change the two hooks below; the free functions find it with
/// dynamic_cast and call it instead of the default.
class HCCellTimecodeSupport {
public:
    virtual ~HCCellTimecodeSupport() = default;
    virtual void willRequestObjectValueFromFormatter() = 0;
    virtual void didRequestObjectValueFromFormatter() = 0;

protected:
    HCCellTimecodeSupport() = default;
};

/// When the cell's formatter answers `setCurrentTimecode:`, hands it a copy of
/// `qorObjectValueContents`.
void willRequestObjectValueFromFormatter(plat::Cell& cell);
/// When the cell's formatter answers `setCurrentTimecode:`, clears it.
void didRequestObjectValueFromFormatter(plat::Cell& cell);
/// The default behaviours, for cells that override the hooks and keep them.
void defaultWillRequestObjectValueFromFormatter(plat::Cell& cell);
void defaultDidRequestObjectValueFromFormatter(plat::Cell& cell);
