#pragma once

#include "Platform/Graphics/Forward.h"
#include "Platform/UI/Panel.h"

#include <functional>
#include <string>

namespace plat {

/// The colours menus draw with. The platform's own are a plain light look; the toolkit above
/// installs a provider with its looks, asked each time a menu opens.
struct MenuPalette {
    Ref<Color> background;
    Ref<Color> outline;
    Ref<Color> text;
    Ref<Color> disabledText;
    Ref<Color> separator;
    Ref<Color> highlight;
    Ref<Color> highlightText;

    static MenuPalette standard();
    using Provider = std::function<MenuPalette()>;
    /// An empty provider restores the standard palette.
    static void setProvider(Provider provider);
    /// The provider's palette, with the standard colour for any it leaves out.
    static MenuPalette current();
};

/// What a menu item shows for its key equivalent: the modifier signs in the order Control,
/// Option, Shift, Command, then the key (letters upper case, named keys as their signs); empty
/// without a key equivalent.
std::string keyEquivalentDisplayText(const MenuItem& item);

/// Draws one menu's visible items top to bottom: state marks, images before the titles, titles,
/// key equivalents, separators and submenu arrows, disabled and highlighted items. A flipped view sized to fit its
/// menu; it holds the menu. Items are numbered as in the menu (hidden ones take no room).
class MenuView : public View {
    PLAT_OBJECT(MenuView, View)
public:
    static Ref<MenuView> create(Ref<Menu> menu, MenuPalette palette);

    // Metrics, in points.
    static constexpr double ItemHeight = 20;
    static constexpr double SeparatorHeight = 11;
    static constexpr double VerticalPadding = 5;
    static constexpr double MarkColumnWidth = 22;
    static constexpr double KeyEquivalentGap = 28;
    static constexpr double ArrowColumnWidth = 18;
    static constexpr double RightInset = 12;
    static constexpr double MinimumWidth = 120;
    static constexpr double FontSize = 13;
    /// Between an item's image and its title.
    static constexpr double ImageTitleGap = 4;

    const Ref<Menu>& menu() const { return m_menu; }
    const MenuPalette& palette() const { return m_palette; }
    /// The size the visible items need.
    Size fittingSize() const;
    /// Resizes to `fittingSize`, keeping the top edge where it is on screen; after the menu's
    /// items changed.
    void sizeToFit();

    /// The index of the visible item whose row holds the point (view coordinates), separators
    /// included; `NotFound` outside every row.
    std::size_t indexOfItemAtPoint(Point point) const;
    /// The row of the item at `index`; the zero rect for hidden items and bad indexes.
    Rect rectOfItemAtIndex(std::size_t index) const;

    /// `NotFound` when nothing is highlighted.
    std::size_t highlightedIndex() const { return m_highlighted; }
    void setHighlightedIndex(std::size_t index);

    bool isFlipped() const override { return true; }
    bool isOpaque() const override { return true; }
    void drawRect(const Rect& dirtyRect) override;

protected:
    MenuView(Ref<Menu> menu, MenuPalette palette);

private:
    void drawItem(const MenuItem& item, const Rect& row, bool highlighted) const;
    /// The room an item's image takes before its title; none without one.
    static double imageRoom(const MenuItem& item);

    Ref<Menu> m_menu;
    MenuPalette m_palette;
    std::size_t m_highlighted;
};

/// The window that shows a menu while it is tracked: borderless, at the pop-up menu level, never
/// key or main, its content a `MenuView`. It resizes itself, top edge fixed, when the menu's items
/// change while it is open (items shown or hidden as modifiers change).
class MenuWindow : public Panel {
    PLAT_OBJECT(MenuWindow, Panel)
public:
    /// A window for the menu whose top-left corner is at the screen point (y up).
    static Ref<MenuWindow> create(Ref<Menu> menu, Point topLeft, MenuPalette palette);

    const Ref<MenuView>& menuView() const { return m_menuView; }
    const Ref<Menu>& menu() const;
    /// Refits the window to its menu when the menu changed since the last call.
    void refitIfNeeded();

    bool canBecomeKeyWindow() const override { return false; }
    bool canBecomeMainWindow() const override { return false; }

protected:
    MenuWindow(const Rect& contentRect, Ref<MenuView> view);

private:
    Ref<MenuView> m_menuView;
    ObserverToken m_changes;
    bool m_needsRefit {};
};

} // namespace plat
