#pragma once

#include "Platform/UI/ScrollView.h"

#include <cstdint>

/// The framework's scroll view. It can put overlay `HCScroller`s in place of its scrollers, which
/// keep the overlay style whatever the user prefers, and it paints the corner where its two
/// scrollers meet in the framework's colours with a thin border (none in the consumer look),
/// again whenever a scroller's frame changes. The corner values are fixed by the look when the
/// scroll view is made. The base of the command editor's key detail scroll view.
class HCScrollView : public plat::ScrollView {
    PLAT_OBJECT(HCScrollView, plat::ScrollView)
public:
    static plat::Ref<HCScrollView> create(const plat::Rect& frame);
    ~HCScrollView() override;

    const plat::Ref<plat::Color>& cornerBackgroundColor() const { return m_cornerBackgroundColor; }
    const plat::Ref<plat::Color>& cornerBorderColor() const { return m_cornerBorderColor; }
    std::uint64_t cornerBorderWidth() const { return m_cornerBorderWidth; }
    bool isOverlayScrollView() const { return m_isOverlayScrollView; }

    /// Once: becomes an overlay scroll view, replaces each scroller it has (vertical first) by an
    /// overlay `HCScroller` of the same frame, then `setupOverlayScrollers`.
    void setupWithOverlayScrollers();
    /// No background, small scrollers, the overlay style.
    void setupOverlayScrollers();
    /// An overlay scroll view stays in the overlay style and gives `style` to its scrollers; any
    /// other takes it as the platform does. Both redisplay.
    void setScrollerStyle(plat::ScrollerStyle style) override;

    /// The platform's drawing, then the corner between two shown scrollers.
    void drawRect(const plat::Rect& dirtyRect) override;
    /// A scroller's frame change redisplays the whole scroll view.
    void observeValueForKeyPath(
        const std::string& keyPath, plat::Object* object, const plat::KeyValueChange& change, void* context) override;

protected:
    explicit HCScrollView(const plat::Rect& frame)
        : ScrollView(frame)
    {
    }
    void _commonInit();

private:
    plat::Ref<plat::Color> m_cornerBackgroundColor;
    plat::Ref<plat::Color> m_cornerBorderColor;
    std::uint64_t m_cornerBorderWidth {};
    bool m_isOverlayScrollView {};
};
