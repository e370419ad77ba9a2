#pragma once

#include "Platform/UI/Window.h"

namespace plat {

/// An auxiliary window: it never becomes main, hides when the application deactivates (unless
/// told otherwise), may float above documents and may become key only when a view needs it.
/// Borderless panels refuse key unless a subclass agrees.
class Panel : public Window {
    PLAT_OBJECT(Panel, Window)
public:
    static Ref<Panel> create(const Rect& contentRect, std::uint64_t styleMask,
        BackingStoreType backing = BackingStoreType::Buffered, Defer defer = Defer::Yes,
        const Ref<Screen>& screen = nullptr);
    /// As a window is made from an archive; the panel's own settings follow the window's.
    static Ref<Panel> createWithCoder(Coder& coder);
    void encodeWithCoder(Coder& coder) const override;

    bool isFloatingPanel() const { return m_floating; }
    /// Floating panels sit at the floating level.
    void setFloatingPanel(bool floating);
    bool becomesKeyOnlyIfNeeded() const { return m_keyOnlyIfNeeded; }
    void setBecomesKeyOnlyIfNeeded(bool onlyIfNeeded) { m_keyOnlyIfNeeded = onlyIfNeeded; }
    bool worksWhenModal() const { return m_worksWhenModal; }
    void setWorksWhenModal(bool works) { m_worksWhenModal = works; }

    bool canBecomeKeyWindow() const override;
    bool canBecomeMainWindow() const override { return false; }

protected:
    /// A panel that becomes key only if needed does so for clicks on views that take the keyboard.
    bool becomesKeyOnClick(const View* hit) const override;
    Panel(const Rect& contentRect, std::uint64_t styleMask, BackingStoreType backing, Defer defer,
        const Ref<Screen>& screen);
    bool initWithCoder(Coder& coder) override;

private:
    bool m_floating {};
    bool m_keyOnlyIfNeeded {};
    bool m_worksWhenModal {};
};

} // namespace plat
