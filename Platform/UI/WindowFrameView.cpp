/*
 * Draws and lays out a window's frame: background, title bar, three buttons, title, toolbar strip
 * and accessories. The frame view keeps little state of its own and reads style mask, toolbar,
 * accessories and title from the window on each pass. A resize sets the content view's frame
 * first, then runs layoutTitleBar, which creates, places or drops the title bar's views, and only
 * then lets the remaining subviews resize themselves. Buttons turn a press and release into a call
 * on the window. The y axis points up, so the bar sits at the frame's height less TitleBarHeight.
 */
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Toolbar.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(WindowTitleField)
PLAT_DEFINE_CLASS(WindowButtonView)
PLAT_DEFINE_CLASS(WindowFrameView)

namespace {

    // With these values the buttons start at x = 8, 28 and 48, and the last one ends at 60.
    constexpr double ButtonSize = 12;
    constexpr double ButtonSpacing = 8;
    constexpr double ButtonInset = 8;
    constexpr double TitleFontSize = 13;
    constexpr double AccessoryGap = 8;

    // A view with no effective appearance counts as light.
    bool darkLook(const View& view)
    {
        const Ref<Appearance> appearance = view.effectiveAppearance();
        return appearance && appearance->isDark();
    }

    // The title bar's colours in each look, active (key or main) and not.
    struct TitlebarColors {
        Ref<Color> top, bottom, hairline, text;
    };

    TitlebarColors titlebarColors(bool dark, bool active)
    {
        if (dark)
            return active ? TitlebarColors { Color::sRGB(0.235, 0.235, 0.245), Color::sRGB(0.215, 0.215, 0.225),
                Color::sRGB(0.07, 0.07, 0.08), Color::sRGB(0.87, 0.87, 0.88) }
                          : TitlebarColors { Color::sRGB(0.19, 0.19, 0.2), Color::sRGB(0.185, 0.185, 0.195),
                                Color::sRGB(0.09, 0.09, 0.1), Color::sRGB(0.52, 0.52, 0.54) };
        return active ? TitlebarColors { Color::sRGB(0.925, 0.925, 0.93), Color::sRGB(0.905, 0.905, 0.91),
            Color::sRGB(0.70, 0.70, 0.71), Color::sRGB(0.15, 0.15, 0.16) }
                      : TitlebarColors { Color::sRGB(0.955, 0.955, 0.96), Color::sRGB(0.955, 0.955, 0.96),
                            Color::sRGB(0.80, 0.80, 0.81), Color::sRGB(0.62, 0.62, 0.63) };
    }

    // A view outside a window counts as inactive and gets the dimmed colours.
    bool activeControls(const View& view)
    {
        Ref<Window> w = view.window();
        return w && w->_hasActiveControls();
    }

    // The index is not checked, so callers must keep it below the list's size. They must also test
    // the result, which is null when the controller there is of another class.
    Ref<TitlebarAccessoryViewController> accessoryAt(const Window& window, std::size_t index)
    {
        return objectCast<TitlebarAccessoryViewController>(window.titlebarAccessoryViewControllers()[index]);
    }

} // namespace

// Title field --------------------------------------------------------------------------------------

void WindowTitleField::setStringValue(std::string text)
{
    // Each title bar layout sets the text again, so an unchanged title must not cause a redraw.
    if (text == m_text)
        return;
    m_text = std::move(text);
    setNeedsDisplay(true);
}

// Measures with the same font and size that drawRect uses; change one and the other must follow.
// Rounding up keeps a fractional width from being cut short.
double WindowTitleField::textWidth() const
{
    return std::ceil(AttributedString(m_text, { Font::systemFontOfSize(TitleFontSize) }).size().width);
}

void WindowTitleField::drawRect(const Rect&)
{
    if (m_text.empty())
        return;
    TextAttributes attributes { Font::systemFontOfSize(TitleFontSize),
        titlebarColors(darkLook(*this), activeControls(*this)).text };
    attributes.paragraphStyle.alignment = TextAlignment::Center;
    attributes.paragraphStyle.lineBreakMode = LineBreakMode::ByTruncatingTail;
    const AttributedString title(m_text, attributes);
    const double height = title.size().height;
    // Centres the line vertically on a whole point: a 16-point line in a 28-point field starts at
    // y = 6.
    title.drawInRect(makeRect(0, std::round((bounds().size.height - height) / 2), bounds().size.width, height));
}

// Standard buttons ---------------------------------------------------------------------------------

void WindowButtonView::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    setNeedsDisplay(true);
}

void WindowButtonView::drawRect(const Rect&)
{
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!context)
        return;
    const bool dark = darkLook(*this);
    const bool active = activeControls(*this) && m_enabled;
    // The half-point inset leaves room for the rim, which straddles the path: in a 12-point button
    // the disc spans 0.5 to 11.5, and the 0.5-wide stroke reaches a quarter point beyond it, still
    // inside the bounds.
    const Rect circle = insetRect(bounds(), 0.5, 0.5);
    Ref<Color> fill;
    Ref<Color> rim;
    Ref<Color> sign;
    // Only an active close button is red. A disabled one, or one in an inactive window, falls
    // through to the greys that the other two kinds use.
    if (m_kind == WindowButton::Close && active) {
        fill = m_pressed ? Color::sRGB(0.70, 0.25, 0.21) : Color::sRGB(0.86, 0.33, 0.28);
        rim = Color::sRGB(0.62, 0.2, 0.17);
        sign = Color::sRGB(1, 1, 1, 0.9);
    } else if (dark) {
        fill = m_pressed ? Color::sRGB(0.52, 0.52, 0.55) : Color::sRGB(0.40, 0.40, 0.43, active ? 1.0 : 0.55);
        rim = Color::sRGB(0.1, 0.1, 0.11, active ? 0.8 : 0.4);
        sign = Color::sRGB(0.9, 0.9, 0.92, 0.85);
    } else {
        fill = m_pressed ? Color::sRGB(0.62, 0.62, 0.64) : Color::sRGB(0.78, 0.78, 0.80, active ? 1.0 : 0.6);
        rim = Color::sRGB(0.55, 0.55, 0.57, active ? 1.0 : 0.5);
        sign = Color::sRGB(0.22, 0.22, 0.24, 0.85);
    }
    Ref<BezierPath> disc = BezierPath::createWithOvalInRect(circle);
    context->setFillColor(*fill);
    context->fillPath(disc->graphicsPath());
    context->setStrokeColor(*rim);
    context->setLineWidth(0.5);
    context->strokePath(disc->graphicsPath());
    // Inactive buttons are plain discs, with no sign.
    if (!active)
        return;
    // The sign: ×, − or +, in the middle 5 points of the disc.
    const double c = bounds().size.width / 2;
    // In a 12-point button c is 6, so the cross runs from 3.5 to 8.5. The straight strokes of
    // minus and plus go half a point further each way, from 3 to 9.
    const double r = 2.5;
    Ref<BezierPath> mark = BezierPath::create();
    switch (m_kind) {
    case WindowButton::Close:
        mark->moveTo({ c - r, c - r });
        mark->lineTo({ c + r, c + r });
        mark->moveTo({ c - r, c + r });
        mark->lineTo({ c + r, c - r });
        break;
    case WindowButton::Miniaturize:
        mark->moveTo({ c - r - 0.5, c });
        mark->lineTo({ c + r + 0.5, c });
        break;
    case WindowButton::Zoom:
        mark->moveTo({ c - r - 0.5, c });
        mark->lineTo({ c + r + 0.5, c });
        mark->moveTo({ c, c - r - 0.5 });
        mark->lineTo({ c, c + r + 0.5 });
        break;
    }
    context->setStrokeColor(*sign);
    context->setLineWidth(1.2);
    context->setLineCap(LineCap::Round);
    context->strokePath(mark->graphicsPath());
}

void WindowButtonView::mouseDown(const Ref<Event>&)
{
    if (!m_enabled)
        return;
    m_pressed = true;
    setNeedsDisplay(true);
}

// Completes the press that mouseDown began. A release without a press does nothing, and a release
// outside the button, or with no event, only restores its look.
void WindowButtonView::mouseUp(const Ref<Event>& event)
{
    if (!m_pressed)
        return;
    // Cleared before the click is performed, because the action can close or miniaturize the
    // window; the button's own state is settled by then.
    m_pressed = false;
    setNeedsDisplay(true);
    if (event && containsPoint(bounds(), convertPointFromView(event->locationInWindow(), nullptr)))
        performClick();
}

// Checks m_enabled again because a direct call does not pass through mouseDown. The local
// reference keeps the window alive while its action runs.
void WindowButtonView::performClick()
{
    Ref<Window> w = window();
    if (!w || !m_enabled)
        return;
    switch (m_kind) {
    case WindowButton::Close:
        w->performClose(self());
        break;
    case WindowButton::Miniaturize:
        w->miniaturize(self());
        break;
    case WindowButton::Zoom:
        w->zoom(self());
        break;
    }
}

// Frame view ---------------------------------------------------------------------------------------

Ref<View> WindowFrameView::standardButton(WindowButton button) const
{
    // Relies on the enumerators running from 0 to 2, as does layoutTitleBar, which casts the index
    // back to a WindowButton. The result is null on an untitled window and before the first
    // layout.
    return m_buttons[static_cast<int>(button)];
}

bool WindowFrameView::isOpaque() const
{
    Ref<Window> w = window();
    return w && w->isOpaque();
}

bool WindowFrameView::drawsDarkLook() const
{
    return darkLook(*this);
}

// Adds up what is stacked from the top edge down: the bar, a visible toolbar and the visible
// Bottom accessories. Left and Right accessories share the bar's own height and add nothing. The
// toolbar's height comes from the same heightFor call as in layoutTitleBar, and the two must stay
// in step.
double WindowFrameView::titlebarAreaHeight() const
{
    Ref<Window> w = window();
    if (!w || !(w->styleMask() & WindowStyleMask::Titled))
        return 0;
    double height = Window::TitleBarHeight;
    if (const Ref<Toolbar>& toolbar = w->toolbar(); toolbar && toolbar->isVisible())
        height += ToolbarView::heightFor(toolbar->displayMode(), toolbar->sizeMode());
    for (std::size_t i = 0; i < w->titlebarAccessoryViewControllers().size(); ++i) {
        Ref<TitlebarAccessoryViewController> accessory = accessoryAt(*w, i);
        if (accessory && !accessory->isHidden() && accessory->layoutAttribute() == LayoutAttribute::Bottom)
            height += accessory->view()->frame().size.height;
    }
    return height;
}

void WindowFrameView::drawRect(const Rect& dirtyRect)
{
    Ref<Window> w = window();
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!w || !context)
        return;
    // Clearing comes first because the background colour may be translucent: filling over the old
    // pixels would make it denser with every redraw. With no background colour the area stays
    // clear.
    context->clearRect(dirtyRect);
    if (Ref<Color> background = w->backgroundColor()) {
        context->setFillColor(*background);
        context->fillRect(dirtyRect);
    }
    if (!(w->styleMask() & WindowStyleMask::Titled))
        return;
    const Rect b = bounds();
    const Rect bar = makeRect(0, b.size.height - Window::TitleBarHeight, b.size.width, Window::TitleBarHeight);
    const bool hasToolbar = w->toolbar() && w->toolbar()->isVisible();
    // This branch draws its own line under the bar and returns, so the gradient and the look's
    // colours apply to opaque windows only.
    if (!w->isOpaque()) {
        // A translucent window keeps its background under a faint strip.
        context->setFillColor(*Color::sRGB(1, 1, 1, 0.05));
        context->fillRect(bar);
        context->setFillColor(*Color::sRGB(0, 0, 0, 0.35));
        context->fillRect(makeRect(0, bar.origin.y, b.size.width, 1));
        return;
    }
    const TitlebarColors colors = titlebarColors(drawsDarkLook(), w->_hasActiveControls());
    // Stop 0 is the bar's lower edge and stop 1 its upper one; swapping the points would turn the
    // shading upside down.
    context->drawLinearGradient({ { 0, colors.bottom }, { 1, colors.top } }, { 0, minY(bar) }, { 0, maxY(bar) });
    // A light edge along the top, then the hairline under the bar (the toolbar draws its own).
    context->setFillColor(*Color::sRGB(1, 1, 1, drawsDarkLook() ? 0.08 : 0.6));
    context->fillRect(makeRect(0, maxY(bar) - 1, b.size.width, 1));
    if (!hasToolbar) {
        context->setFillColor(*colors.hairline);
        context->fillRect(makeRect(0, bar.origin.y, b.size.width, 1));
    }
}

// Replaces the content view, taking the old one out first. Passing the current view changes
// nothing, and null leaves the frame without content.
void WindowFrameView::setContentView(const Ref<View>& view)
{
    if (view == m_contentView)
        return;
    if (m_contentView)
        m_contentView->removeFromSuperview();
    m_contentView = view;
    if (view) {
        Ref<Window> w = window();
        // The frame rectangle is given a zero origin, not the window's position, so that the
        // result is in this view's own coordinates.
        const Rect content
            = w ? w->contentRectForFrameRect(makeRect(0, 0, frame().size.width, frame().size.height)) : bounds();
        view->setFrame(content);
        // Placed behind its siblings so that the title bar's views stay in front of the content.
        addSubview(view, WindowOrderingMode::Below, nullptr);
    }
}

// Views placed explicitly here or in layoutTitleBar must not also be resized by their autoresizing
// rules, which would move them a second time.
void WindowFrameView::resizeSubviewsWithOldSize(Size oldSize)
{
    if (Ref<Window> w = window(); w && m_contentView)
        m_contentView->setFrame(w->contentRectForFrameRect(makeRect(0, 0, frame().size.width, frame().size.height)));
    layoutTitleBar();
    // Collected after layoutTitleBar, which can create or drop the buttons and title field. The
    // pointers serve only for comparison, so null entries do no harm.
    std::vector<View*> managed { m_contentView.get(), m_buttons[0].get(), m_buttons[1].get(), m_buttons[2].get(),
        m_titleField.get() };
    if (Ref<Window> w = window()) {
        if (w->toolbar())
            managed.push_back(w->toolbar()->_toolbarView().get());
        for (std::size_t i = 0; i < w->titlebarAccessoryViewControllers().size(); ++i) {
            if (Ref<TitlebarAccessoryViewController> accessory = accessoryAt(*w, i))
                managed.push_back(accessory->view().get());
        }
    }
    // Loops over a copy, so a subview that changes the list while resizing cannot upset the
    // iteration; the copied references also keep the views alive.
    for (const Ref<View>& sub : std::vector<Ref<View>>(subviews())) {
        if (std::find(managed.begin(), managed.end(), sub.get()) == managed.end())
            sub->resizeWithOldSuperviewSize(oldSize);
    }
}

// Can be run again at any time: missing views are created, existing ones reused, and without the
// Titled style the buttons and title field are removed. No window counts as untitled.
void WindowFrameView::layoutTitleBar()
{
    Ref<Window> w = window();
    const std::uint64_t style = w ? w->styleMask() : 0;
    const bool titled = style & WindowStyleMask::Titled;
    const double width = frame().size.width;
    const double height = frame().size.height;
    // In the order of the WindowButton values; the zoom button follows the Resizable style.
    const bool wanted[3] = { titled && (style & WindowStyleMask::Closable),
        titled && (style & WindowStyleMask::Miniaturizable), titled && (style & WindowStyleMask::Resizable) };
    // Centres the buttons in the bar. With a 28-point bar and a frame 400 high this gives 380, so
    // a button spans 380 to 392, with 8 points free above and below.
    const double buttonY = height - (Window::TitleBarHeight + ButtonSize) / 2;
    for (int i = 0; i < 3; ++i) {
        if (!titled) {
            if (m_buttons[i])
                m_buttons[i]->removeFromSuperview();
            m_buttons[i] = nullptr;
            continue;
        }
        // The three buttons always exist on a titled window; those the style lacks stay hidden.
        if (!m_buttons[i]) {
            m_buttons[i] = WindowButtonView::create(static_cast<WindowButton>(i));
            addSubview(m_buttons[i]);
        }
        m_buttons[i]->setFrame(
            makeRect(ButtonInset + i * (ButtonSize + ButtonSpacing), buttonY, ButtonSize, ButtonSize));
        m_buttons[i]->setHidden(!wanted[i]);
    }
    if (!titled) {
        if (m_titleField)
            m_titleField->removeFromSuperview();
        m_titleField = nullptr;
        return;
    }
    if (!m_titleField) {
        m_titleField = WindowTitleField::create();
        addSubview(m_titleField);
    }
    // Accessories: at the right end, at the left after the buttons, or in strips below.
    double right = width;
    // Comes to 8 + 36 + 16 + 8 = 68. Space for all three buttons is kept even when some are
    // hidden.
    double left = ButtonInset + 3 * ButtonSize + 2 * ButtonSpacing + AccessoryGap;
    double below = height - Window::TitleBarHeight;
    if (w) {
        if (const Ref<Toolbar>& toolbar = w->toolbar(); toolbar && toolbar->isVisible()) {
            const Ref<ToolbarView>& strip = toolbar->_toolbarView();
            const double stripHeight = ToolbarView::heightFor(toolbar->displayMode(), toolbar->sizeMode());
            // Lowered before the frame is set, because a frame's origin is its lower edge. From
            // 372, a 40-point strip spans 332 to 372, and a 20-point accessory below it then spans
            // 312 to 332.
            below -= stripHeight;
            if (strip->superview().get() != this)
                addSubview(strip);
            strip->setHidden(false);
            strip->setFrame(makeRect(0, below, width, stripHeight));
            strip->layoutItems();
        } else if (toolbar) {
            // A hidden toolbar takes no height, so the strips below move up into its place.
            toolbar->_toolbarView()->setHidden(true);
        }
        for (std::size_t i = 0; i < w->titlebarAccessoryViewControllers().size(); ++i) {
            Ref<TitlebarAccessoryViewController> accessory = accessoryAt(*w, i);
            if (!accessory)
                continue;
            Ref<View> view = accessory->view();
            if (view->superview().get() != this)
                addSubview(view);
            // Hidden accessories are still attached to this view, but they skip the placement
            // below and so reserve no space.
            view->setHidden(accessory->isHidden());
            if (accessory->isHidden())
                continue;
            const Size size = view->frame().size;
            switch (accessory->layoutAttribute()) {
            // The first accessory is the outermost. In a 600-point window, widths of 40 and 30
            // give x = 560 and then 530. Left ones start at 68 and run the other way. Both kinds
            // hang from the top edge and keep their size.
            case LayoutAttribute::Right:
                right -= size.width;
                view->setFrame(makeRect(right, height - size.height, size.width, size.height));
                break;
            case LayoutAttribute::Left:
                view->setFrame(makeRect(left, height - size.height, size.width, size.height));
                left += size.width;
                break;
            // Strips keep their height but are stretched to the window's width.
            default:
                below -= size.height;
                view->setFrame(makeRect(0, below, width, size.height));
                break;
            }
        }
    }
    // The title is centred on the window, and moves aside for accessories it would run under.
    const double buttonsEnd = ButtonInset + 3 * ButtonSize + 2 * ButtonSpacing + AccessoryGap;
    const double textWidth = m_titleField->textWidth() + 8;
    double x = std::round((width - textWidth) / 2);
    // Moves the title left of the right-hand accessories. At width 600 a 120-point field is
    // centred at 240; if right is 350, it moves to 350 - 8 - 120 = 222.
    x = std::min(x, right - AccessoryGap - textWidth);
    // Applied last, so the left limit wins when both cannot be met, and the title never runs under
    // the buttons.
    x = std::max(x, std::max(buttonsEnd, left));
    // Shrinks the field to the space left, and drawRect then truncates the text. At width 240 with
    // no accessories, a 200-point field moves from 20 to 68 and narrows to 240 - 8 - 68 = 164. The
    // zero prevents a negative width.
    const double fieldWidth = std::max(0.0, std::min(textWidth, right - AccessoryGap - x));
    m_titleField->setFrame(makeRect(x, height - Window::TitleBarHeight, fieldWidth, Window::TitleBarHeight));
    if (w) {
        m_titleField->setStringValue(w->title());
        m_titleField->setHidden(w->titleVisibility() == TitleVisibility::Hidden);
    }
    // The frame's own drawing depends on the style and the toolbar too, so it is redrawn along
    // with its subviews.
    setNeedsDisplay(true);
}

} // namespace plat
