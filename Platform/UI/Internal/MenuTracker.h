#pragma once

#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/MenuView.h"

#include <vector>

namespace plat {

/// One tracking session: the menu opened by a pop-up call and the submenus it opens, each in a
/// `MenuWindow`, and the nested event-tracking loop that ends with a chosen item or a cancel.
/// Made on the stack by `Menu`'s pop-up calls; sessions stack when a pop-up opens inside another.
class MenuTracker {
public:
    MenuTracker(const MenuTracker&) = delete;
    MenuTracker& operator=(const MenuTracker&) = delete;

    /// Opens `menu` with its top-left at the screen point (y up), or, with `positioning`, that
    /// item's top-left there; tracks until done, closes every menu, then performs the chosen
    /// item's action. Answers whether an item was chosen.
    static bool track(const Ref<Menu>& menu, Point topLeft, const Ref<MenuItem>& positioning);
    /// The same without performing anything: answers the chosen item (null when none was), for
    /// the caller to act on (a pop-up button selects it first).
    static Ref<MenuItem> trackForChoice(const Ref<Menu>& menu, Point topLeft, const Ref<MenuItem>& positioning);
    /// A platform-defined event subtype (ours) that wakes a session so it sees a cancel asked for
    /// from a timer or perform.
    static constexpr std::int16_t WakeSubtype = 0x4D54;

private:
    struct Level {
        Ref<Menu> menu;
        Ref<MenuWindow> window;
    };
    struct Hit {
        std::size_t level;
        std::size_t index;
    };

    MenuTracker();
    ~MenuTracker();
    /// Runs a session to its end; the menu and index chosen, if any.
    bool runSession(const Ref<Menu>& menu, Point topLeft, const Ref<MenuItem>& positioning);

    void open(const Ref<Menu>& menu, Point topLeft);
    void openSubmenuOf(std::size_t level);
    void closeFrom(std::size_t level);
    void confine(MenuWindow& window) const;
    void run();
    void handle(const Ref<Event>& event);
    void handleKey(const Event& event);
    void hover(Point screenPoint);
    void highlight(std::size_t level, std::size_t index);
    void enterSubmenuOf(std::size_t level);
    void step(int direction);
    void choose(std::size_t level, std::size_t index);
    void finish();
    /// The deepest open menu whose window holds the point, and the row there (`NotFound` for
    /// none); null when no menu window holds it.
    std::optional<Hit> hitAt(Point screenPoint) const;
    MenuView& viewOf(std::size_t level) const { return *m_levels[level].window->menuView(); }

    MenuPalette m_palette;
    std::vector<Level> m_levels;
    Ref<Menu> m_chosenMenu;
    std::size_t m_chosenIndex {};
    bool m_done {};
    // The pointer has highlighted an item since the menu opened, so a release outside the menus
    // ends it; the release of the click that opened it does not.
    bool m_pointerHighlighted {};
    // A press has come since the menu opened, so a release belongs to a click in the menu.
    bool m_pressSeen {};
};

} // namespace plat
