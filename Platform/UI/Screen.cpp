/*
 * Wraps the window server's screen configurations in objects and answers which screen a rectangle
 * or the key window is on. Each lookup asks the server again, so results are snapshots, compared
 * with isEqual rather than by identity.
 */
#include "Platform/UI/Screen.h"

#include "Platform/Graphics/AffineTransform.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Window.h"

namespace plat {

PLAT_DEFINE_CLASS(Screen)

std::vector<Ref<Screen>> Screen::screens()
{
    std::vector<Ref<Screen>> screens;
    const std::vector<ScreenConfiguration> configurations = WindowServer::shared().screens();
    for (std::size_t i = 0; i < configurations.size(); ++i)
        screens.push_back(create(configurations[i], i));
    return screens;
}

Ref<Screen> Screen::mainScreen()
{
    if (Ref<Application> app = Application::sharedIfExists()) {
        if (Ref<Window> key = app->keyWindow()) {
            // A key window that overlaps no screen falls through to the first screen; with no
            // screens at all the result is null.
            if (Ref<Screen> s = screenForRect(key->frame()))
                return s;
        }
    }
    std::vector<Ref<Screen>> all = screens();
    return all.empty() ? nullptr : all.front();
}

Ref<Screen> Screen::screenForRect(const Rect& rect)
{
    Ref<Screen> best;
    double bestArea = 0;
    for (const Ref<Screen>& s : screens()) {
        const Rect common = intersectionRect(rect, s->frame());
        const double area = common.size.width * common.size.height;
        // The strict comparison keeps the earlier screen on a tie and leaves null for a rectangle
        // without area. A 100 by 100 window with 30 columns on one screen and 70 on the next gives
        // 3000 against 7000, so the second wins.
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    return best;
}

Rect Screen::mainDisplayBounds()
{
    std::vector<Ref<Screen>> all = screens();
    return all.empty() ? Rect {} : Rect { {}, all.front()->frame().size };
}

Rect Screen::convertRectToBacking(const Rect& rect) const
{
    const double scale = backingScaleFactor();
    return AffineTransform::scaling(scale, scale).apply(rect);
}

Rect Screen::convertRectFromBacking(const Rect& rect) const
{
    const double scale = backingScaleFactor();
    return AffineTransform::scaling(1 / scale, 1 / scale).apply(rect);
}

Rect Screen::backingAlignedRect(const Rect& rect, AlignmentOptions options) const
{
    // Alignment happens in pixels: at scale 2, x = 10.3 becomes 20.6, and if the options round it
    // to 21 the result is 10.5.
    return convertRectFromBacking(alignRectToPixels(convertRectToBacking(rect), options));
}

bool Screen::isEqual(const Object& other) const
{
    const auto* screen = dynamic_cast<const Screen*>(&other);
    return screen && screen->m_index == m_index && screen->frame() == frame()
        && screen->backingScaleFactor() == backingScaleFactor();
}

} // namespace plat
