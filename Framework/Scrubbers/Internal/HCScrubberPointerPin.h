#pragma once

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/Forward.h"

#include <functional>

/// The pointer held still while a scrubber is dragged: hidden, unassociated from the mouse (whose
/// movement keeps coming in the events' deltas) and put back at the press. It is given back exactly
/// once, by the first of `restore`, the window resigning key (after `onResignKey` ran) and the
/// guard going out of scope, which an exception leaving the drag does.
///
/// The window server's deltas never count a warp of the pointer, so the first event after the pin
/// carries no jump to take away.
class HCScrubberPointerPin {
public:
    HCScrubberPointerPin() = default;
    ~HCScrubberPointerPin() { restore(); }
    HCScrubberPointerPin(const HCScrubberPointerPin&) = delete;
    HCScrubberPointerPin& operator=(const HCScrubberPointerPin&) = delete;

    /// Hides the pointer, unassociates it and moves it to `screenPoint` (screen coordinates, y up;
    /// the display space runs down from the main display's top). While pinned, `window` resigning
    /// key calls `onResignKey`, which is to restore the pointer. Nothing when already pinned.
    void pin(plat::Point screenPoint, const plat::Ref<plat::Window>& window, std::function<void()> onResignKey);
    /// Shows the pointer and associates it again; nothing unless pinned.
    void restore();
    bool isPinned() const { return m_pinned; }

private:
    bool m_pinned {};
    plat::ObserverToken m_resignKey {};
};
