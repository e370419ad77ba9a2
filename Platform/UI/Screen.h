#pragma once

#include "Platform/Display/WindowServer.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UI/BackingAlignment.h"

#include <vector>

namespace plat {

/// One screen of the window server, as it was when asked; `screens()` answers fresh objects after
/// the configuration changes. Frames are in global screen coordinates (points, y up).
class Screen : public Object {
    PLAT_OBJECT(Screen, Object)
public:
    static Ref<Screen> create(ScreenConfiguration configuration, std::size_t index)
    {
        return makeObject<Screen>(std::move(configuration), index);
    }

    /// The screens, the one with the menu bar first.
    static std::vector<Ref<Screen>> screens();
    /// The screen of the key window, else the first.
    static Ref<Screen> mainScreen();
    /// The screen holding most of the rectangle; null when it touches none.
    static Ref<Screen> screenForRect(const Rect& rect);
    /// The first screen's frame with y going down from its top, for pointer warps.
    static Rect mainDisplayBounds();

    const Rect& frame() const { return m_configuration.frame; }
    const Rect& visibleFrame() const { return m_configuration.visibleFrame; }
    double backingScaleFactor() const { return m_configuration.backingScaleFactor; }
    const std::string& localizedName() const { return m_configuration.name; }
    /// The position in `screens()`.
    std::size_t index() const { return m_index; }
    Rect convertRectToBacking(const Rect& rect) const;
    Rect convertRectFromBacking(const Rect& rect) const;
    Rect backingAlignedRect(const Rect& rect, AlignmentOptions options) const;
    bool isEqual(const Object& other) const override;

protected:
    Screen(ScreenConfiguration configuration, std::size_t index)
        : m_configuration(std::move(configuration))
        , m_index(index)
    {
    }

private:
    ScreenConfiguration m_configuration;
    std::size_t m_index {};
};

} // namespace plat
