/*
 * Lays out and draws an open menu and gives it a window. The view's size, its row rectangles and
 * its hit test each come from the same downward walk over the menu's items, which starts below the
 * top padding, skips hidden items and adds one row height per shown item; the walks must agree, or
 * clicks and highlights land on the wrong row. The window takes its size from the view. After that
 * it just notes changes to the menu, and refitIfNeeded has to be called for them to take effect.
 */
#include "Platform/UI/MenuView.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Internal/CellDrawing.h"
#include "Platform/UI/Menu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace plat {

PLAT_DEFINE_CLASS(MenuView)
PLAT_DEFINE_CLASS(MenuWindow)

// Palette -----------------------------------------------------------------------------------------

namespace {

    MenuPalette::Provider& paletteProvider()
    {
        static MenuPalette::Provider s_provider;
        return s_provider;
    }

    // Goes through the colours by member pointer. A colour added to MenuPalette has to be added to
    // this list too, or a provider that leaves it out yields a null one, which the drawing code
    // dereferences.
    void fillGaps(MenuPalette& palette, const MenuPalette& from)
    {
        for (auto member :
            { &MenuPalette::background, &MenuPalette::outline, &MenuPalette::text, &MenuPalette::disabledText,
                &MenuPalette::separator, &MenuPalette::highlight, &MenuPalette::highlightText }) {
            if (!(palette.*member))
                palette.*member = from.*member;
        }
    }

} // namespace

MenuPalette MenuPalette::standard()
{
    return { Color::sRGB(0.96, 0.96, 0.96), Color::sRGB(0.70, 0.70, 0.70), Color::sRGB(0.10, 0.10, 0.10),
        Color::sRGB(0.60, 0.60, 0.60), Color::sRGB(0.82, 0.82, 0.82), Color::sRGB(0.20, 0.45, 0.85),
        Color::sRGB(1, 1, 1) };
}

void MenuPalette::setProvider(Provider provider)
{
    paletteProvider() = std::move(provider);
}

MenuPalette MenuPalette::current()
{
    MenuPalette palette = paletteProvider() ? paletteProvider()() : standard();
    fillGaps(palette, standard());
    return palette;
}

// Key equivalents ---------------------------------------------------------------------------------

namespace {

    // Named keys and the signs menus show for them.
    struct KeySign {
        std::string_view key;
        std::string_view sign;
    };
    constexpr auto keySigns = std::to_array<KeySign>({
        { "\r", "\u21A9" },
        { "\x03", "\u2324" },
        { "\t", "\u21E5" },
        { "\x1B", "\u238B" },
        { "\x7F", "\u232B" },
        { " ", "Space" },
        { "\uF700", "\u2191" },
        { "\uF701", "\u2193" },
        { "\uF702", "\u2190" },
        { "\uF703", "\u2192" },
    });
    static_assert(keySigns.size() == 10);

    bool isLowerAscii(const std::string& text)
    {
        return text.size() == 1 && text[0] >= 'a' && text[0] <= 'z';
    }
    bool isUpperAscii(const std::string& text)
    {
        return text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z';
    }

} // namespace

std::string keyEquivalentDisplayText(const MenuItem& item)
{
    const std::string& key = item.keyEquivalent();
    if (key.empty())
        return {};
    const ModifierFlags mask = item.keyEquivalentModifierMask();
    std::string text;
    if (mask & ModifierFlag::Control)
        text += "\u2303";
    if (mask & ModifierFlag::Option)
        text += "\u2325";
    // An upper-case letter implies Shift even when the mask lacks it: "S" with Command shows the
    // Shift sign, the Command sign and S, while "s" with Command shows the Command sign and S.
    // With both the flag and the capital, the sign still appears once.
    if ((mask & ModifierFlag::Shift) || isUpperAscii(key))
        text += "\u21E7";
    if (mask & ModifierFlag::Command)
        text += "\u2318";
    auto sign = std::find_if(keySigns.begin(), keySigns.end(), [&](const KeySign& s) { return s.key == key; });
    if (sign != keySigns.end())
        text += sign->sign;
    else if (isLowerAscii(key))
        text += static_cast<char>(key[0] - 'a' + 'A');
    else
        text += key;
    return text;
}

// View --------------------------------------------------------------------------------------------

namespace {

    Ref<Font> menuFont()
    {
        return Font::menuFontOfSize(MenuView::FontSize);
    }

    double rowHeight(const MenuItem& item)
    {
        return item.isSeparatorItem() ? MenuView::SeparatorHeight : MenuView::ItemHeight;
    }

    // Measures with the font drawItem uses, so that the widths reserved in fittingSize match what
    // is drawn. Colour has no bearing on the width and is left null.
    double textWidth(const std::string& text)
    {
        return text.empty() ? 0 : AttributedString(text, { menuFont(), nullptr }).size().width;
    }

} // namespace

Ref<MenuView> MenuView::create(Ref<Menu> menu, MenuPalette palette)
{
    Ref<MenuView> view = makeObject<MenuView>(std::move(menu), std::move(palette));
    view->sizeToFit();
    return view;
}

MenuView::MenuView(Ref<Menu> menu, MenuPalette palette)
    : View(makeRect(0, 0, MinimumWidth, 2 * VerticalPadding))
    , m_menu(std::move(menu))
    , m_palette(std::move(palette))
    , m_highlighted(static_cast<std::size_t>(NotFound))
{
}

double MenuView::imageRoom(const MenuItem& item)
{
    return item.image() ? item.image()->size().width + ImageTitleGap : 0;
}

// Adds up the columns of each shown item and keeps the widest. A title 60 wide with a key text 20
// wide, no image and no submenu needs 22 + 60 + 28 + 20 + 12 = 142, which beats MinimumWidth. Two
// plain items and a separator are 10 + 20 + 20 + 11 = 61 high. drawItem places things by the same
// constants, so the two have to change together.
Size MenuView::fittingSize() const
{
    double width = std::max(MinimumWidth, m_menu->minimumWidth());
    double height = 2 * VerticalPadding;
    for (const Ref<MenuItem>& item : m_menu->items()) {
        if (item->isHidden())
            continue;
        height += rowHeight(*item);
        if (item->isSeparatorItem())
            continue;
        const std::string key = keyEquivalentDisplayText(*item);
        const double needed = MarkColumnWidth + imageRoom(*item) + textWidth(item->title())
            + (key.empty() ? 0 : KeyEquivalentGap + textWidth(key)) + (item->hasSubmenu() ? ArrowColumnWidth : 0)
            + RightInset;
        width = std::max(width, std::ceil(needed));
    }
    return { width, height };
}

void MenuView::sizeToFit()
{
    setFrameSize(fittingSize());
    setNeedsDisplay(true);
}

// Hidden items are passed over before the index is compared, so asking for one ends the loop and
// gives the zero rect. With an item, a separator and an item, index 2 starts at 5 + 20 + 11 = 36.
Rect MenuView::rectOfItemAtIndex(std::size_t index) const
{
    double y = VerticalPadding;
    const auto& items = m_menu->items();
    for (std::size_t i = 0; i < items.size() && i <= index; ++i) {
        if (items[i]->isHidden())
            continue;
        const double height = rowHeight(*items[i]);
        if (i == index)
            return makeRect(0, y, bounds().size.width, height);
        y += height;
    }
    return {};
}

std::size_t MenuView::indexOfItemAtPoint(Point point) const
{
    if (point.x < 0 || point.x >= bounds().size.width)
        return static_cast<std::size_t>(NotFound);
    double y = VerticalPadding;
    const auto& items = m_menu->items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i]->isHidden())
            continue;
        const double height = rowHeight(*items[i]);
        // Rows are half-open: with two plain items, y = 25 belongs to the second alone, and y = 45
        // to none.
        if (point.y >= y && point.y < y + height)
            return i;
        y += height;
    }
    return static_cast<std::size_t>(NotFound);
}

void MenuView::setHighlightedIndex(std::size_t index)
{
    if (index == m_highlighted)
        return;
    m_highlighted = index;
    setNeedsDisplay(true);
}

// Ignores the dirty rectangle and repaints everything: background first, then the rows, and the
// outline last so that no row fill covers it. The palette's colours are dereferenced unchecked, so
// the palette must be complete, as the one from MenuPalette::current is.
void MenuView::drawRect(const Rect&)
{
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!context)
        return;
    context->setFillColor(*m_palette.background);
    context->fillRect(bounds());
    const auto& items = m_menu->items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i]->isHidden())
            drawItem(*items[i], rectOfItemAtIndex(i), i == m_highlighted);
    }
    context->setFillColor(*m_palette.outline);
    context->frameRect(bounds(), 1);
}

void MenuView::drawItem(const MenuItem& item, const Rect& row, bool highlighted) const
{
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (item.isSeparatorItem()) {
        context->setFillColor(*m_palette.separator);
        context->fillRect(makeRect(10, row.origin.y + std::floor(row.size.height / 2), row.size.width - 20, 1));
        return;
    }
    // A disabled item can be the highlighted one, yet it gets neither the bar nor the highlighted
    // text colour.
    const bool lit = highlighted && item.isEnabled();
    if (lit) {
        context->setFillColor(*m_palette.highlight);
        context->fillRect(makeRect(4, row.origin.y, row.size.width - 8, row.size.height));
    }
    const Ref<Color>& color = !item.isEnabled() ? m_palette.disabledText
        : lit                                   ? m_palette.highlightText
                                                : m_palette.text;
    const TextAttributes attributes { menuFont(), color };
    auto drawText = [&](const std::string& text, double x) {
        AttributedString string(text, attributes);
        const double y = row.origin.y + std::floor((row.size.height - string.size().height) / 2);
        string.drawAtPoint({ x, y });
        return string.size().width;
    };
    if (item.state() == ControlStateValue::On)
        drawText("\u2713", 7);
    else if (item.state() == ControlStateValue::Mixed)
        drawText("\u2013", 8);
    if (const Ref<Image>& image = item.image()) {
        const Size size = image->size();
        const Rect place = makeRect(
            MarkColumnWidth, row.origin.y + std::floor((row.size.height - size.height) / 2), size.width, size.height);
        detail::drawImage(*image, place, item.isEnabled() ? 1.0 : 0.5);
    }
    drawText(item.title(), MarkColumnWidth + imageRoom(item));
    const double right = row.size.width - RightInset;
    // The key text is right-aligned, and moves left by the arrow column when there is a submenu.
    // In a row 160 wide, right is 148, so a key text 20 wide starts at 128, or at 110 beside an
    // arrow.
    if (const std::string key = keyEquivalentDisplayText(item); !key.empty())
        drawText(key, right - (item.hasSubmenu() ? ArrowColumnWidth : 0) - textWidth(key));
    if (item.hasSubmenu()) {
        const double mid = row.origin.y + row.size.height / 2;
        Ref<BezierPath> arrow = BezierPath::create();
        arrow->moveTo({ right - 6, mid - 4.5 });
        arrow->lineTo({ right, mid });
        arrow->lineTo({ right - 6, mid + 4.5 });
        arrow->closePath();
        context->setFillColor(*color);
        arrow->fill();
    }
}

// Window ------------------------------------------------------------------------------------------

Ref<MenuWindow> MenuWindow::create(Ref<Menu> menu, Point topLeft, MenuPalette palette)
{
    Ref<MenuView> view = MenuView::create(std::move(menu), std::move(palette));
    const Size size = view->frame().size;
    // Screen coordinates run upwards and a frame starts at its bottom left, so the height is taken
    // off: a top edge at 500 and a height of 61 give an origin of 439.
    Ref<MenuWindow> window
        = makeObject<MenuWindow>(makeRect(topLeft.x, topLeft.y - size.height, size.width, size.height), view);
    window->init(Defer::Yes);
    window->setLevel(WindowLevel::PopUpMenu);
    window->setHasShadow(true);
    window->setHidesOnDeactivate(false);
    window->setBackgroundColor(view->palette().background);
    // refitIfNeeded sets the window's frame alone and relies on this mask to resize the view with
    // it.
    view->setAutoresizingMask(AutoresizingMask::WidthSizable | AutoresizingMask::HeightSizable);
    window->setContentView(view);
    // The window owns the observer's token, so a strong reference in the callback would have the
    // window keep itself alive.
    Weak<MenuWindow> weak = window;
    window->m_changes = NotificationCenter::defaultCenter()->addObserver(
        {}, window->menu(), [weak](const Notification& notification) {
            const std::string& name = notification.name();
            if (name == MenuDidChangeItemNotification || name == MenuDidAddItemNotification
                || name == MenuDidRemoveItemNotification) {
                // Layout waits for refitIfNeeded, so a run of changes costs one refit.
                if (Ref<MenuWindow> w = weak.lock())
                    w->m_needsRefit = true;
            }
        });
    return window;
}

MenuWindow::MenuWindow(const Rect& contentRect, Ref<MenuView> view)
    : Panel(contentRect, WindowStyleMask::Borderless, BackingStoreType::Buffered, Defer::Yes, nullptr)
    , m_menuView(std::move(view))
{
}

const Ref<Menu>& MenuWindow::menu() const
{
    return m_menuView->menu();
}

void MenuWindow::refitIfNeeded()
{
    // The flag is cleared before the work, so a change reported during the refit is kept for the
    // next call.
    if (!std::exchange(m_needsRefit, false))
        return;
    const Rect old = frame();
    const Size size = m_menuView->fittingSize();
    // With an old origin of 439 and height of 61, a new height of 81 gives 439 + 61 - 81 = 419,
    // and the top edge stays at 500.
    setFrame(makeRect(old.origin.x, old.origin.y + old.size.height - size.height, size.width, size.height), false);
    m_menuView->setNeedsDisplay(true);
}

} // namespace plat
