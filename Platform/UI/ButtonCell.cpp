/*
 * Implements a button cell that draws and measures push buttons, check boxes, radio buttons and
 * disclosure triangles from one set of fields. Two style masks drive its look: one says what
 * changes while the cell is highlighted, the other what changes while its state is on, and
 * setButtonType fills both. Drawing goes from drawWithFrame to the bezel, then to the interior,
 * where layOutContent splits the space between a mark or image and the title; the rect queries and
 * the focus ring use the same geometry, so they agree with what is drawn. Title sizes are cached
 * and must be measured again after a change of title or font. Cloning and archiving each list the
 * fields by hand, so a new field has to be added to both.
 */
#include "Platform/UI/ButtonCell.h"

#include "Platform/Foundation/Coder.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"
#include "Platform/UI/Internal/PictureCache.h"
#include "Platform/UI/View.h"

#include <algorithm>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(ButtonCell)

namespace {

    using Role = ControlPalette::Role;

    // Keyed archive.
    constexpr std::string_view TypeKey = "ButtonType";
    constexpr std::string_view TitleKey = "ButtonTitle";
    constexpr std::string_view AlternateTitleKey = "ButtonAlternateTitle";
    constexpr std::string_view ImagePositionKey = "ButtonImagePosition";
    constexpr std::string_view ImageScalingKey = "ButtonImageScaling";
    constexpr std::string_view BezelStyleKey = "ButtonBezelStyle";
    constexpr std::string_view FlagsKey = "ButtonFlags";
    constexpr std::string_view HighlightsByKey = "ButtonHighlightsBy";
    constexpr std::string_view ShowsStateByKey = "ButtonShowsStateBy";
    constexpr std::string_view KeyEquivalentKey = "ButtonKeyEquivalent";
    constexpr std::string_view KeyEquivalentMaskKey = "ButtonKeyEquivalentModifierMask";
    constexpr std::string_view PeriodicDelayKey = "ButtonPeriodicDelay";
    constexpr std::string_view PeriodicIntervalKey = "ButtonPeriodicInterval";
    constexpr std::string_view BackgroundColorKey = "ButtonBackgroundColor";

    namespace Flag {
        // These bits are written into archives, so their values must stay as they are. The dimming
        // bit is stored inverted: a flags word of 0 means a button whose image does dim when
        // disabled.
        constexpr std::int64_t Transparent = 1 << 0;
        constexpr std::int64_t ShowsBorderOnlyWhileMouseInside = 1 << 1;
        constexpr std::int64_t ImageDoesNotDimWhenDisabled = 1 << 2;
    } // namespace Flag

    // The four low bits, 1 + 2 + 4 + 8. Masks from setters and archives are cut down to these.
    constexpr CellStyleMask AllStyleBits = 15;
    // Highlight styles that give the bezel its pressed look. Contents is left out because it swaps
    // the title and image instead.
    constexpr CellStyleMask BezelHighlightBits
        = CellStyle::PushIn | CellStyle::ChangeGray | CellStyle::ChangeBackground;
    // Styles that show the state by colouring the bezel. PushIn is left out, so it has no effect
    // on how the on state looks.
    constexpr CellStyleMask LitBits = CellStyle::ChangeGray | CellStyle::ChangeBackground;
    // The only modifiers compared for a key equivalent; any other flag in an event, such as caps
    // lock, is ignored.
    constexpr ModifierFlags KeyEquivalentModifiers
        = ModifierFlag::Shift | ModifierFlag::Control | ModifierFlag::Option | ModifierFlag::Command;

    // Sizes by control size: the push button's bezel height, the room the title keeps from the
    // bezel's ends, the check box's side and the gap between a mark or image and the title.
    struct Metrics {
        double bezelHeight;
        double padding;
        double mark;
        double gap;
    };

    // The tables are static, so callers may keep the returned reference. Any size other than small
    // and mini gets the regular numbers.
    const Metrics& metricsFor(ControlSize size)
    {
        static constexpr Metrics regular { 22, 12, 14, 5 };
        static constexpr Metrics small { 19, 10, 12, 4 };
        static constexpr Metrics mini { 16, 8, 10, 3 };
        switch (size) {
        case ControlSize::Small:
            return small;
        case ControlSize::Mini:
            return mini;
        default:
            return regular;
        }
    }

    // Room around a push button's bezel for its focus ring.
    constexpr double RingRoom = 2;

    // Checks a raw archived number before it is cast to ButtonType. The range covers the eight
    // types handled in setButtonType, so it has to grow if a type is added.
    bool isKnownType(std::int64_t v)
    {
        return v >= 0 && v <= 7;
    }

    // Bezel styles are compared one by one instead of by range. A new style must be added to this
    // list, or initWithCoder will load it as Rounded.
    bool isKnownBezelStyle(std::int64_t v)
    {
        for (BezelStyle s : { BezelStyle::Rounded, BezelStyle::RegularSquare, BezelStyle::Disclosure,
                 BezelStyle::ShadowlessSquare, BezelStyle::Circular, BezelStyle::SmallSquare }) {
            if (v == static_cast<std::int64_t>(s))
                return true;
        }
        return false;
    }

    // Changes only the bytes A to Z, so the bytes of multi-byte UTF-8 characters pass through
    // untouched.
    std::string lowerASCII(std::string text)
    {
        for (char& c : text) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        return text;
    }

    // A point of `rect` given as fractions from its top-left corner, whichever way y runs.
    Point at(const Rect& rect, double fx, double fy, bool flipped)
    {
        // With y from 10 to 30 and fy = 0.25, a flipped space gives 10 + 5 = 15 and an unflipped
        // one 30 - 5 = 25; both lie a quarter of the way down on the screen.
        return { minX(rect) + fx * rect.size.width,
            flipped ? minY(rect) + fy * rect.size.height : maxY(rect) - fy * rect.size.height };
    }

    // Both ends are included. NaN and infinity fail, which matters because the values come from an
    // archive.
    bool finiteIn(double v, double low, double high)
    {
        return std::isfinite(v) && v >= low && v <= high;
    }

    // What a bezel shows; everything its picture depends on besides the palette and size.
    struct BezelLook {
        double radius {};
        bool highlightLine {};
        bool enabled {};
        bool pressed {};
        bool lit {};
        bool mixed {};
        // Null means the palette's fills are used. When set, this colour replaces the fill in
        // every state, so a pressed button then differs only by losing its highlight line.
        Ref<Color> background;
    };

    // The first matching case picks the fill: disabled, own background, lit or mixed, pressed,
    // plain. Reordering them changes the look, for instance a disabled button that is also on
    // would turn accent coloured.
    void drawBezelShape(const Rect& bezel, const BezelLook& look, const ControlPalette& palette)
    {
        // The edge is the outer shape; the fill sits one point inside it, so neither is stroked
        // across pixel boundaries.
        detail::fillPath(detail::roundedRectPath(bezel, look.radius),
            *palette.color(look.enabled ? Role::BezelEdge : Role::BezelDisabledEdge));
        const Rect inner = insetRect(bezel, 1, 1);
        // One point less radius keeps the edge's width even around the corners. Square bezels have
        // radius 0, hence the clamp.
        const GraphicsPath fill = detail::roundedRectPath(inner, std::max(0.0, look.radius - 1));
        if (!look.enabled) {
            detail::fillPath(fill, *(look.background ? look.background : palette.color(Role::BezelDisabledFill)));
            // Leaving here also keeps the highlight line off disabled buttons.
            return;
        }
        if (look.background) {
            detail::fillPath(fill, *look.background);
        } else if (look.lit || look.mixed) {
            // A lit button that is pressed gets a flat accent colour instead of the gradient, so
            // the press can still be seen.
            if (look.pressed) {
                detail::fillPath(fill, *palette.color(Role::AccentBottom));
            } else if (look.mixed) {
                // Half-way between off and on.
                const Ref<Color> top
                    = palette.color(Role::AccentTop)->blendedColor(0.5, *palette.color(Role::BezelFillTop));
                const Ref<Color> bottom
                    = palette.color(Role::AccentBottom)->blendedColor(0.5, *palette.color(Role::BezelFillBottom));
                detail::fillPathWithGradient(fill, inner, top, bottom);
            } else {
                detail::fillPathWithGradient(
                    fill, inner, palette.color(Role::AccentTop), palette.color(Role::AccentBottom));
            }
        } else if (look.pressed) {
            detail::fillPath(fill, *palette.color(Role::BezelPressedFill));
        } else {
            detail::fillPathWithGradient(
                fill, inner, palette.color(Role::BezelFillTop), palette.color(Role::BezelFillBottom));
        }
        if (!look.pressed && look.highlightLine) {
            // A one-point light along the inner top edge.
            const double y = detail::currentSpaceIsFlipped() ? minY(inner) : maxY(inner) - 1;
            // The line stops half a radius short of each end to keep clear of the rounded corners.
            // With radius 4 and an inner width of 78 it starts 2 points in and is 74 long.
            detail::fillRect(makeRect(minX(inner) + look.radius / 2, y, inner.size.width - look.radius, 1),
                *palette.color(Role::BezelHighlight));
        }
    }

} // namespace

ButtonCell::ButtonCell() = default;

Ref<ButtonCell> ButtonCell::create()
{
    return createTextCell("Button");
}

// The cell is made empty and then set up by initTextCell; makeObject alone gives no bordered,
// centred push button.
Ref<ButtonCell> ButtonCell::createTextCell(std::string_view title)
{
    auto cell = makeObject<ButtonCell>();
    cell->initTextCell(title);
    return cell;
}

Ref<ButtonCell> ButtonCell::createImageCell(Ref<Image> image)
{
    auto cell = makeObject<ButtonCell>();
    cell->initImageCell(std::move(image));
    return cell;
}

void ButtonCell::initTextCell(std::string_view title)
{
    // The title lives in m_title, not in the base class, whose value is used for the button's
    // state.
    Cell::initTextCell("");
    // Starts the value at the number 0 and goes straight to the base class, past the override that
    // would turn it into a setState call.
    Cell::setObjectValue(Value(std::int64_t { 0 }));
    setButtonType(ButtonType::MomentaryPushIn);
    setBordered(true);
    setAlignment(TextAlignment::Center);
    m_title = std::string(title);
    measureTitle();
}

// The text set-up runs first because it resets type, border and alignment; the image and its
// position are then put on top of that.
void ButtonCell::initImageCell(Ref<Image> image)
{
    initTextCell("");
    storeImage(std::move(image));
    m_imagePosition = CellImagePosition::ImageOnly;
}

// Refreshes the cached sizes that layOutContent, cellSizeForBounds and drawTitle rely on. It must
// run after each change of either title or of the font, otherwise text is laid out with the old
// width.
void ButtonCell::measureTitle()
{
    m_titleSize = detail::lineSize(m_title, font());
    m_alternateTitleSize = detail::lineSize(m_alternateTitle, font());
}

// Type and state ---------------------------------------------------------------------------------

void ButtonCell::setButtonType(ButtonType type)
{
    // The type is mostly a preset for the two masks, and choosing one overwrites earlier calls to
    // setHighlightsBy and setShowsStateBy. The current state is kept.
    m_buttonType = type;
    switch (type) {
    case ButtonType::MomentaryLight:
        m_highlightsBy = CellStyle::ChangeGray | CellStyle::ChangeBackground;
        m_showsStateBy = CellStyle::None;
        break;
    case ButtonType::PushOnPushOff:
        m_highlightsBy = CellStyle::PushIn | CellStyle::ChangeGray;
        m_showsStateBy = CellStyle::ChangeGray | CellStyle::ChangeBackground;
        break;
    case ButtonType::Toggle:
        // With Contents in both masks, the alternate title and image show while the button is held
        // down and also while it is on.
        m_highlightsBy = CellStyle::PushIn | CellStyle::Contents;
        m_showsStateBy = CellStyle::Contents;
        break;
    case ButtonType::Switch:
    case ButtonType::Radio:
        m_highlightsBy = CellStyle::Contents;
        m_showsStateBy = CellStyle::Contents;
        // Check boxes and radio buttons also change image position, alignment and border. The
        // other types do not set these back, so a cell turned from Switch into a push button stays
        // borderless until setBordered is called.
        m_imagePosition = CellImagePosition::ImageLeft;
        setAlignment(TextAlignment::Left);
        setBordered(false);
        break;
    case ButtonType::MomentaryChange:
        m_highlightsBy = CellStyle::Contents;
        m_showsStateBy = CellStyle::None;
        break;
    case ButtonType::OnOff:
        m_highlightsBy = CellStyle::ChangeGray | CellStyle::ChangeBackground;
        m_showsStateBy = CellStyle::ChangeGray | CellStyle::ChangeBackground;
        break;
    case ButtonType::MomentaryPushIn:
        m_highlightsBy = CellStyle::PushIn | CellStyle::ChangeGray | CellStyle::ChangeBackground;
        m_showsStateBy = CellStyle::None;
        break;
    }
    updateControlView();
}

// Bits above the four known ones are dropped, so 31 is stored as 15.
void ButtonCell::setHighlightsBy(CellStyleMask mask)
{
    m_highlightsBy = mask & AllStyleBits;
    updateControlView();
}

void ButtonCell::setShowsStateBy(CellStyleMask mask)
{
    m_showsStateBy = mask & AllStyleBits;
    updateControlView();
}

std::int64_t ButtonCell::nextState() const
{
    // A radio button can only be turned on by a click, never off. This test comes before the mask
    // test, so it holds even if the radio button shows no state.
    if (m_buttonType == ButtonType::Radio)
        return ControlStateValue::On;
    // A button that does not show its state keeps it when clicked; a push button at 0 stays at 0.
    if (m_showsStateBy == CellStyle::None)
        return state();
    return Cell::nextState();
}

// The value of a button is its state. Text is parsed to a number and not kept: after setting "1"
// the object value is the resulting state as a number.
void ButtonCell::setObjectValue(const Value& value)
{
    setState(value.isNumber() ? value.integerValue() : integerValueOfString(value.stringIf() ? *value.stringIf() : ""));
}

void ButtonCell::setState(std::int64_t state)
{
    // The base class may settle on another state than the one asked for, so the state is read back
    // below before it is stored as the value.
    Cell::setState(state);
    // Calls the base version on purpose, since this class's setObjectValue calls setState and the
    // two would recurse without end. The parameter hides the method state(), hence "this->".
    Cell::setObjectValue(Value(this->state()));
}

void ButtonCell::setFont(Ref<Font> font)
{
    // The base class must have the new font first, because measureTitle asks font() for it.
    Cell::setFont(std::move(font));
    measureTitle();
}

// Measures again after the base call, so the cached sizes match whatever font() returns at the new
// size.
void ButtonCell::setControlSize(ControlSize size)
{
    Cell::setControlSize(size);
    measureTitle();
}

// The names do not show which mask is meant. ChangeGray, ChangeBackground and ChangesContents read
// the state mask, while PushIn and the three LightsBy attributes read the highlight mask.
// setCellAttribute has to keep the same pairing.
std::int64_t ButtonCell::cellAttribute(CellAttribute attribute) const
{
    switch (attribute) {
    case CellAttribute::PushIn:
        return (m_highlightsBy & CellStyle::PushIn) ? 1 : 0;
    case CellAttribute::ChangeGray:
        return (m_showsStateBy & CellStyle::ChangeGray) ? 1 : 0;
    case CellAttribute::ChangeBackground:
        return (m_showsStateBy & CellStyle::ChangeBackground) ? 1 : 0;
    case CellAttribute::ChangesContents:
        return (m_showsStateBy & CellStyle::Contents) ? 1 : 0;
    case CellAttribute::LightsByContents:
        return (m_highlightsBy & CellStyle::Contents) ? 1 : 0;
    case CellAttribute::LightsByGray:
        return (m_highlightsBy & CellStyle::ChangeGray) ? 1 : 0;
    case CellAttribute::LightsByBackground:
        return (m_highlightsBy & CellStyle::ChangeBackground) ? 1 : 0;
    case CellAttribute::HasOverlappingImage:
        return m_imagePosition == CellImagePosition::ImageOverlaps ? 1 : 0;
    case CellAttribute::HasImageHorizontal:
        return m_imagePosition == CellImagePosition::ImageLeft || m_imagePosition == CellImagePosition::ImageRight ? 1
                                                                                                                   : 0;
    // Overlaps with the horizontal attribute: ImageLeft answers 1 to both, ImageRight only to the
    // horizontal one, ImageBelow only to this one, and ImageAbove to neither.
    case CellAttribute::HasImageOnLeftOrBottom:
        return m_imagePosition == CellImagePosition::ImageLeft || m_imagePosition == CellImagePosition::ImageBelow ? 1
                                                                                                                   : 0;
    default:
        return Cell::cellAttribute(attribute);
    }
}

void ButtonCell::setCellAttribute(CellAttribute attribute, std::int64_t value)
{
    // Any value other than 0 sets the bit, and 0 clears it; the other bits of the mask stay.
    auto setBit = [value](CellStyleMask& mask, CellStyleMask bit) { mask = value ? (mask | bit) : (mask & ~bit); };
    switch (attribute) {
    case CellAttribute::PushIn:
        setBit(m_highlightsBy, CellStyle::PushIn);
        break;
    case CellAttribute::ChangeGray:
        setBit(m_showsStateBy, CellStyle::ChangeGray);
        break;
    case CellAttribute::ChangeBackground:
        setBit(m_showsStateBy, CellStyle::ChangeBackground);
        break;
    case CellAttribute::ChangesContents:
        setBit(m_showsStateBy, CellStyle::Contents);
        break;
    case CellAttribute::LightsByContents:
        setBit(m_highlightsBy, CellStyle::Contents);
        break;
    case CellAttribute::LightsByGray:
        setBit(m_highlightsBy, CellStyle::ChangeGray);
        break;
    case CellAttribute::LightsByBackground:
        setBit(m_highlightsBy, CellStyle::ChangeBackground);
        break;
    // The attributes read from m_imagePosition have no case above, so they go to the base class
    // with all the rest. The position itself is changed through setImagePosition.
    default:
        Cell::setCellAttribute(attribute, value);
        return;
    }
    updateControlView();
}

// Titles, images and settings --------------------------------------------------------------------

void ButtonCell::setTitle(std::string_view title)
{
    m_title = std::string(title);
    measureTitle();
    updateControlView();
}

void ButtonCell::setAlternateTitle(std::string_view title)
{
    m_alternateTitle = std::string(title);
    measureTitle();
    updateControlView();
}

void ButtonCell::setImage(Ref<Image> image)
{
    // With NoImage a new image would stay hidden, so a position is chosen: alone if there is no
    // title, otherwise to the left of it. Any other position is kept. A title added later does not
    // change ImageOnly, so it stays undrawn until the position is set.
    if (image && m_imagePosition == CellImagePosition::NoImage)
        m_imagePosition = m_title.empty() ? CellImagePosition::ImageOnly : CellImagePosition::ImageLeft;
    storeImage(std::move(image));
}

// Unlike setImage, this leaves the image position alone, so under NoImage the alternate image is
// not drawn either.
void ButtonCell::setAlternateImage(Ref<Image> image)
{
    m_alternateImage = std::move(image);
    updateControlView();
}

void ButtonCell::setImagePosition(CellImagePosition position)
{
    m_imagePosition = position;
    updateControlView();
}

void ButtonCell::setImageScaling(ImageScaling scaling)
{
    m_imageScaling = scaling;
    updateControlView();
}

void ButtonCell::setBezelStyle(BezelStyle style)
{
    m_bezelStyle = style;
    updateControlView();
}

void ButtonCell::setTransparent(bool transparent)
{
    m_transparent = transparent;
    updateControlView();
}

void ButtonCell::setShowsBorderOnlyWhileMouseInside(bool shows)
{
    m_showsBorderOnlyWhileMouseInside = shows;
    // The flag is stored before the view updates its tracking areas, because whether the border
    // shows then depends on mouseEntered and mouseExited reaching the cell.
    if (Ref<View> view = controlView())
        view->updateTrackingAreas();
    updateControlView();
}

void ButtonCell::setBackgroundColor(Ref<Color> color)
{
    m_backgroundColor = std::move(color);
    updateControlView();
}

// The key also affects the look, since a return key makes the button lit, so the view is redrawn.
void ButtonCell::setKeyEquivalent(std::string key)
{
    m_keyEquivalent = std::move(key);
    updateControlView();
}

// Matches key presses only, and the modifiers must be exactly those wanted: an extra one held down
// is a mismatch. "s" with Command matches Command-S but not Command-Shift-S.
bool ButtonCell::matchesKeyEquivalent(const Event& event) const
{
    if (m_keyEquivalent.empty() || event.type() != EventType::KeyDown)
        return false;
    ModifierFlags wanted = m_keyEquivalentModifierMask & KeyEquivalentModifiers;
    const ModifierFlags held = event.modifierFlags() & KeyEquivalentModifiers;
    // A single capital letter means that Shift is part of the shortcut. "S" with Command wants
    // Command and Shift together.
    const bool upperCase = m_keyEquivalent.size() == 1 && m_keyEquivalent[0] >= 'A' && m_keyEquivalent[0] <= 'Z';
    if (upperCase)
        wanted |= ModifierFlag::Shift;
    // Case is removed from both sides because the Shift comparison already tells "S" from "s".
    return held == wanted && lowerASCII(event.charactersIgnoringModifiers()) == lowerASCII(m_keyEquivalent);
}

void ButtonCell::setPeriodicDelay(double delay, double interval)
{
    // Bad input never reaches the fields: a value that is not finite keeps the old delay, and a
    // negative one becomes 0. The interval must be above 0 or the old one stays, so (-1, 0) gives
    // delay 0 and an unchanged interval.
    m_periodicDelay = std::isfinite(delay) ? std::max(delay, 0.0) : m_periodicDelay;
    m_periodicInterval = std::isfinite(interval) && interval > 0 ? interval : m_periodicInterval;
}

// Either pointer may be null if the caller wants only the other value.
void ButtonCell::getPeriodicDelay(double* delay, double* interval) const
{
    if (delay)
        *delay = m_periodicDelay;
    if (interval)
        *interval = m_periodicInterval;
}

void ButtonCell::mouseEntered(const Ref<Event>&)
{
    // Kept up to date even if the border always shows; showsBezel looks at it only when the border
    // depends on the mouse.
    m_mouseInside = true;
    updateControlView();
}

void ButtonCell::mouseExited(const Ref<Event>&)
{
    m_mouseInside = false;
    updateControlView();
}

// Geometry ---------------------------------------------------------------------------------------

bool ButtonCell::drawsMark() const
{
    // A disclosure bezel draws its triangle whatever the button type is. An image of the cell's
    // own takes the place of any mark, and the cell is then laid out and drawn like an ordinary
    // image button.
    if (m_bezelStyle == BezelStyle::Disclosure)
        return !image();
    return (m_buttonType == ButtonType::Switch || m_buttonType == ButtonType::Radio) && !image();
}

Size ButtonCell::markSize() const
{
    const double side = metricsFor(controlSize()).mark;
    return { side, side };
}

// Tells whether a bezel is drawn right now. Cells with a mark have none even when bordered.
// Geometry asks isBordered() instead, so nothing moves as the bezel comes and goes with the mouse.
bool ButtonCell::showsBezel() const
{
    if (!isBordered() || m_transparent || drawsMark())
        return false;
    return !m_showsBorderOnlyWhileMouseInside || m_mouseInside;
}

Rect ButtonCell::bezelRectForFrame(const Rect& frame) const
{
    switch (m_bezelStyle) {
    case BezelStyle::Rounded: {
        // The bezel keeps its standard height and is centred; only a low frame makes it shrink. A
        // regular button in a frame of 100 by 32 at the origin gets min(22, 28) = 22, so its bezel
        // is at (2, 5) and measures 96 by 22. With a frame 20 high the height is 16.
        const double height = std::min(metricsFor(controlSize()).bezelHeight, frame.size.height - 2 * RingRoom);
        const Rect inner = insetRect(frame, RingRoom, 0);
        // A frame lower than 4 points would give a negative height, so it is held at 0.
        return { { minX(inner), std::round(midY(frame) - height / 2) }, { inner.size.width, std::max(height, 0.0) } };
    }
    case BezelStyle::Circular: {
        // The largest circle that fits, less the ring room on both sides: a frame of 30 by 40
        // gives a side of 26.
        const double side = std::min(frame.size.width, frame.size.height) - 2 * RingRoom;
        return { { std::round(midX(frame) - side / 2), std::round(midY(frame) - side / 2) }, { side, side } };
    }
    // The other styles fill the whole frame and leave no room for the ring.
    default:
        return frame;
    }
}

Rect ButtonCell::drawingRectForBounds(const Rect& bounds) const
{
    if (drawsMark())
        return insetRect(bounds, 1, 1);
    // Depends on the border setting and not on showsBezel(), so the title stays in place when the
    // border appears only under the mouse.
    if (!isBordered())
        return bounds;
    const Rect bezel = bezelRectForFrame(bounds);
    const double padding = m_bezelStyle == BezelStyle::Rounded ? metricsFor(controlSize()).padding : 4;
    // The padding is limited to half the width, so a narrow bezel cannot turn the content rect
    // inside out. A regular rounded button of 100 by 32 has its bezel at (2, 5, 96, 22) and its
    // content at (14, 6, 72, 20).
    return insetRect(bezel, std::min(padding, bezel.size.width / 2), 1);
}

// Splits the content rect between a mark or image and the title. Drawing, the rect queries and the
// focus ring all come here, so a change moves them together. Either result pointer may be null.
void ButtonCell::layOutContent(const Rect& content, Rect* imageRect, Rect* titleRect) const
{
    const Metrics& metrics = metricsFor(controlSize());
    // Without a mark or image the title keeps all of the content and the image rect stays empty.
    Rect imageOut, titleOut = content;
    if (drawsMark()) {
        const Size mark = markSize();
        const double y = std::round(midY(content) - mark.height / 2);
        // The mark goes to the left for every position except ImageRight.
        const bool right = m_imagePosition == CellImagePosition::ImageRight;
        imageOut = { { right ? maxX(content) - mark.width : minX(content), y }, mark };
        // For a regular check box in bounds 100 wide, the content runs from 1 to 99, the mark from
        // 1 to 15, and the title starts at 20 with 98 - 14 - 5 = 79 points.
        titleOut = makeRect(right ? minX(content) : maxX(imageOut) + metrics.gap, minY(content),
            std::max(0.0, content.size.width - mark.width - metrics.gap), content.size.height);
    } else if (const Ref<Image>& shown = shownImage(); shown && m_imagePosition != CellImagePosition::NoImage) {
        const Size size = detail::scaledImageRect(shown->size(), content, m_imageScaling).size;
        // Picks the cached size that belongs to the shown title. If both titles are the same text,
        // so are their sizes.
        const Size& titleSize = shownTitle() == m_title ? m_titleSize : m_alternateTitleSize;
        const bool hasTitle = !shownTitle().empty();
        switch (m_imagePosition) {
        case CellImagePosition::ImageOnly:
            imageOut = content;
            titleOut = {};
            break;
        case CellImagePosition::ImageOverlaps:
            // The title rect is left as the whole content, so the title is drawn over the image.
            imageOut = content;
            break;
        case CellImagePosition::ImageLeft:
        case CellImagePosition::ImageRight: {
            const double gap = hasTitle ? metrics.gap : 0;
            // Image, gap and title are placed as one block, never wider than the content. Take
            // content from 14 to 86, an image 16 wide, gap 5 and a title 40 wide: the block is 61
            // and, centred, starts at round(50 - 30.5) = 20. With ImageLeft the image covers 20 to
            // 36 and the title 41 to 81.
            const double block = std::min(content.size.width, size.width + gap + titleSize.width);
            // Left and Natural alignment both keep this start at the left edge.
            double start = minX(content);
            if (alignment() == TextAlignment::Center)
                start = std::round(midX(content) - block / 2);
            else if (alignment() == TextAlignment::Right)
                start = maxX(content) - block;
            const bool left = m_imagePosition == CellImagePosition::ImageLeft;
            const double imageX = left ? start : start + block - size.width;
            imageOut = makeRect(imageX, minY(content), size.width, content.size.height);
            const double titleX = left ? imageX + size.width + gap : start;
            // When space is short the title loses width, not the image. It may shrink to 0 but not
            // below.
            titleOut = makeRect(titleX, minY(content), std::max(0.0, block - size.width - gap), content.size.height);
            break;
        }
        case CellImagePosition::ImageAbove:
        case CellImagePosition::ImageBelow: {
            const double titleHeight = hasTitle ? titleSize.height : 0;
            // The title takes its line height, two points separate them, and the image gets the
            // rest: with content 40 high and a title of 14, the image has 24.
            const double imageHeight = std::max(0.0, content.size.height - titleHeight - (hasTitle ? 2 : 0));
            // Above and below are as seen on the screen: the top is the smaller y in a flipped view.
            const bool imageOnTop
                = (m_imagePosition == CellImagePosition::ImageAbove) == detail::currentSpaceIsFlipped();
            // Here imageOnTop means that the image takes the smaller y. In an unflipped space
            // ImageAbove makes it false, and the image goes to the end at maxY, which is the upper
            // one on the screen. The result thus depends on the space that is current when the
            // method is called.
            imageOut = makeRect(minX(content), imageOnTop ? minY(content) : maxY(content) - imageHeight,
                content.size.width, imageHeight);
            titleOut = makeRect(minX(content), imageOnTop ? maxY(content) - titleHeight : minY(content),
                content.size.width, titleHeight);
            break;
        }
        case CellImagePosition::NoImage:
            break;
        }
    }
    if (imageRect)
        *imageRect = imageOut;
    if (titleRect)
        *titleRect = titleOut;
}

// Takes the same path as drawInteriorWithFrame, so the rect is the one the title is drawn in for
// the current state and highlight.
Rect ButtonCell::titleRectForBounds(const Rect& bounds) const
{
    Rect title;
    layOutContent(drawingRectForBounds(bounds), nullptr, &title);
    return title;
}

Rect ButtonCell::imageRectForBounds(const Rect& bounds) const
{
    Rect imageRect;
    layOutContent(drawingRectForBounds(bounds), &imageRect, nullptr);
    return imageRect;
}

Size ButtonCell::cellSizeForBounds(const Rect& bounds) const
{
    const Metrics& metrics = metricsFor(controlSize());
    // Room is made for the wider of the two titles, so switching to the alternate one does not
    // call for a new size.
    const Size title = m_titleSize.width >= m_alternateTitleSize.width ? m_titleSize : m_alternateTitleSize;
    Size size;
    if (drawsMark()) {
        const double gap = m_title.empty() ? 0 : metrics.gap;
        // The 2 makes up for the one-point inset in drawingRectForBounds. A regular check box with
        // a title of 40 by 16 needs 14 + 5 + 40 + 2 = 61 by 18.
        size = { metrics.mark + gap + title.width + 2, std::max(metrics.mark, title.height) + 2 };
    } else {
        Size content = m_title.empty() ? Size {} : title;
        // Only the cell's main image counts towards the size; an alternate image is scaled into
        // whatever space results.
        if (const Ref<Image>& picture = image(); picture && m_imagePosition != CellImagePosition::NoImage) {
            const Size imageSize = picture->size();
            switch (m_imagePosition) {
            case CellImagePosition::ImageOnly:
                content = imageSize;
                break;
            case CellImagePosition::ImageOverlaps:
                content = { std::max(content.width, imageSize.width), std::max(content.height, imageSize.height) };
                break;
            case CellImagePosition::ImageLeft:
            case CellImagePosition::ImageRight:
                content = { content.width + imageSize.width + (m_title.empty() ? 0 : metrics.gap),
                    std::max(content.height, imageSize.height) };
                break;
            // The image is above or below the title, with the same two points between them as in
            // layOutContent.
            default:
                content = { std::max(content.width, imageSize.width), content.height + imageSize.height + 2 };
                break;
            }
        }
        if (!isBordered())
            size = content;
        else if (m_bezelStyle == BezelStyle::Rounded)
            size = { content.width + 2 * (metrics.padding + RingRoom),
                std::max(metrics.bezelHeight, content.height + 2) + 2 * RingRoom };
        else
            size = { content.width + 10, content.height + 6 };
    }
    // Rounded up, because a size rounded down could cut off the end of the title.
    size = { std::ceil(size.width), std::ceil(size.height) };
    return fittedToBounds(size, bounds);
}

// Drawing ----------------------------------------------------------------------------------------

bool ButtonCell::isLit() const
{
    // The button that answers to the return key looks lit whatever its state, but only while
    // enabled. Cells with a mark have no bezel to light.
    if (m_keyEquivalent == "\r" && isEnabled() && !drawsMark())
        return true;
    // Only On counts; the mixed state is handled apart by the callers.
    return state() == ControlStateValue::On && (m_showsStateBy & LitBits);
}

// Highlight and state are joined by "or", so pressing a button that is already on does not switch
// back to the main title. An empty alternate title falls back to the main one.
const std::string& ButtonCell::shownTitle() const
{
    const bool alternate = (isHighlighted() && (m_highlightsBy & CellStyle::Contents))
        || (state() == ControlStateValue::On && (m_showsStateBy & CellStyle::Contents));
    return alternate && !m_alternateTitle.empty() ? m_alternateTitle : m_title;
}

// Same rule as shownTitle, with the main image as the fallback when there is no alternate. The
// result refers to a stored field, not to a copy.
const Ref<Image>& ButtonCell::shownImage() const
{
    const bool alternate = (isHighlighted() && (m_highlightsBy & CellStyle::Contents))
        || (state() == ControlStateValue::On && (m_showsStateBy & CellStyle::Contents));
    return alternate && m_alternateImage ? m_alternateImage : image();
}

Ref<Color> ButtonCell::textColor(View* controlView) const
{
    const ControlPalette& palette = paletteFor(controlView);
    if (!isEnabled())
        return palette.color(Role::DisabledText);
    // SelectedText is meant for the accent fill, so it is used only if a bezel is really there. A
    // borderless button that is on keeps the ordinary text colour.
    if (showsBezel() && (isLit() || (state() == ControlStateValue::Mixed && (m_showsStateBy & LitBits))))
        return palette.color(Role::SelectedText);
    if (showsBezel() && isHighlighted() && (m_highlightsBy & BezelHighlightBits))
        return palette.color(Role::PressedText);
    return palette.color(Role::Text);
}

void ButtonCell::drawWithFrame(const Rect& cellFrame, View* controlView)
{
    // A transparent button draws nothing at all: no title, no image and no focus ring.
    if (m_transparent || isEmpty(cellFrame))
        return;
    // The order matters: the bezel's fill would cover the content if it came later, and the focus
    // ring goes on last.
    if (showsBezel())
        drawBezelWithFrame(cellFrame, controlView);
    drawInteriorWithFrame(cellFrame, controlView);
    if (_shouldDrawFocusRing(controlView))
        drawFocusRingWithFrame(cellFrame, controlView);
}

void ButtonCell::drawBezelWithFrame(const Rect& frame, View* controlView)
{
    const ControlPalette& palette = paletteFor(controlView);
    const Rect bezel = bezelRectForFrame(frame);
    if (isEmpty(bezel))
        return;
    BezelLook look;
    // Half the width turns the square circular bezel into a circle. Styles not named here have
    // square corners.
    look.radius = m_bezelStyle == BezelStyle::Rounded ? palette.cornerRadius()
        : m_bezelStyle == BezelStyle::RegularSquare   ? 2
        : m_bezelStyle == BezelStyle::Circular        ? bezel.size.width / 2
                                                      : 0;
    // The line is straight and would not follow the curve of a circle.
    look.highlightLine = m_bezelStyle != BezelStyle::Circular;
    look.enabled = isEnabled();
    look.pressed = isHighlighted() && (m_highlightsBy & BezelHighlightBits);
    look.lit = isLit();
    look.mixed = state() == ControlStateValue::Mixed && (m_showsStateBy & LitBits);
    look.background = m_backgroundColor;
    // The key stands for the picture, so it has to hold everything drawBezelShape reads. Anything
    // added to BezelLook must be added here as well, or two different looks would share one key.
    std::string key = "bezel";
    detail::appendKeyNumber(key, static_cast<double>(palette.identity()));
    detail::appendKeyNumber(key, look.radius);
    // Each flag has its own power of two, so no two combinations give the same number: highlight
    // line, enabled and lit give 1 + 2 + 8 = 11.
    detail::appendKeyNumber(
        key, look.highlightLine + 2 * look.enabled + 4 * look.pressed + 8 * look.lit + 16 * look.mixed);
    if (look.background)
        key += look.background->description();
    // The shape is drawn in the rect handed to the callback, which need not be the bezel's own
    // place.
    detail::drawPart(key, bezel, [&](const Rect& rect) { drawBezelShape(rect, look, palette); });
}

void ButtonCell::drawInteriorWithFrame(const Rect& cellFrame, View* controlView)
{
    const Rect content = drawingRectForBounds(cellFrame);
    Rect imageRect, titleRect;
    layOutContent(content, &imageRect, &titleRect);
    if (drawsMark())
        drawMark(imageRect, controlView);
    else if (const Ref<Image>& shown = shownImage(); shown && m_imagePosition != CellImagePosition::NoImage)
        drawImage(shown, imageRect, controlView);
    // ImageOnly hides the title, except beside a mark: there layOutContent has set a title rect
    // whatever the position says.
    if (m_imagePosition != CellImagePosition::ImageOnly || drawsMark())
        drawTitle(shownTitle(), titleRect, controlView);
}

void ButtonCell::drawImage(const Ref<Image>& picture, const Rect& frame, View*)
{
    if (!picture)
        return;
    const double fraction = !isEnabled() && m_imageDimsWhenDisabled ? 0.5 : 1.0;
    // The frame can be larger than the picture, as ImageOnly passes the whole content, so the
    // final scaling and placing happen here.
    detail::drawImage(*picture, detail::scaledImageRect(picture->size(), frame, m_imageScaling), fraction);
}

Rect ButtonCell::drawTitle(std::string_view shown, const Rect& frame, View* controlView)
{
    // Only the main title uses its cached size; the alternate title or any other text passed in is
    // measured on each call.
    const Size size = shown == m_title ? m_titleSize : detail::lineSize(shown, font());
    const TextAlignment align = alignment() == TextAlignment::Natural ? TextAlignment::Left : alignment();
    return detail::drawLine(shown, size, font(), textColor(controlView), frame, align);
}

void ButtonCell::drawMark(const Rect& rect, View* controlView)
{
    if (isEmpty(rect))
        return;
    const ControlPalette& palette = paletteFor(controlView);
    // The disclosure bezel is tested before the button type, in the same order as in
    // drawMarkShape, so the key always names the shape that is drawn.
    const char* kind = m_bezelStyle == BezelStyle::Disclosure ? "disclosure"
        : m_buttonType == ButtonType::Radio                   ? "radio"
                                                              : "check";
    std::string key = std::string("mark/") + kind;
    detail::appendKeyNumber(key, static_cast<double>(palette.identity()));
    detail::appendKeyNumber(key, static_cast<double>(state()));
    // Highlight and enabled packed into one number, 3 for an enabled mark being pressed.
    // drawMarkShape reads the cell directly, so any further property it uses must go into this key
    // too.
    detail::appendKeyNumber(key, isHighlighted() + 2 * isEnabled());
    detail::drawPart(key, rect, [&](const Rect& at) { drawMarkShape(at, palette); });
}

void ButtonCell::drawMarkShape(const Rect& rect, const ControlPalette& palette) const
{
    const bool flipped = detail::currentSpaceIsFlipped();
    const bool enabled = isEnabled();
    if (m_bezelStyle == BezelStyle::Disclosure) {
        // A triangle pointing right when closed (off) and down when open (on).
        const Rect box = insetRect(rect, rect.size.width * 0.2, rect.size.height * 0.2);
        // Everything but Off counts as open, so a mixed state points down as well.
        const bool open = state() != ControlStateValue::Off;
        std::vector<PathElement> elements;
        const auto point = [&](double fx, double fy) { return at(box, fx, fy, flipped); };
        if (open)
            elements
                = { { PathElementType::MoveTo, { point(0, 0.15) } }, { PathElementType::LineTo, { point(1, 0.15) } },
                      { PathElementType::LineTo, { point(0.5, 0.9) } }, { PathElementType::ClosePath, {} } };
        else
            elements
                = { { PathElementType::MoveTo, { point(0.15, 0) } }, { PathElementType::LineTo, { point(0.9, 0.5) } },
                      { PathElementType::LineTo, { point(0.15, 1) } }, { PathElementType::ClosePath, {} } };
        detail::fillPath(GraphicsPath(std::move(elements)),
            *palette.color(enabled ? (isHighlighted() ? Role::PressedText : Role::Text) : Role::DisabledText));
        return;
    }
    const bool radio = m_buttonType == ButtonType::Radio;
    const bool on = state() != ControlStateValue::Off;
    const bool pressed = isHighlighted();
    const auto shape = [&](const Rect& r) {
        // The corner radius follows the mark's size, with a floor of 2: a side of 14 gives 3.08, a
        // side of 8 gives 2. focusRingMaskPathForFrame repeats this formula, and the two must
        // match for the ring to follow the box.
        return radio ? detail::ovalPath(r) : detail::roundedRectPath(r, std::max(2.0, r.size.width * 0.22));
    };
    const double fade = enabled ? 1.0 : 0.45;
    const auto faded = [fade](const Ref<Color>& color) {
        // Multiplies the colour's own alpha instead of replacing it, so a colour that is already
        // translucent gets fainter and not stronger.
        return fade < 1 ? color->colorWithAlphaComponent(color->alphaComponent() * fade) : color;
    };
    const Rect inner = insetRect(rect, 1, 1);
    // On and mixed both get the accent fill and differ only in the glyph. When disabled they are
    // faded, while an off mark has disabled colours of its own in the palette.
    if (on) {
        detail::fillPath(shape(rect), *faded(palette.color(Role::AccentBottom)));
        if (pressed)
            detail::fillPath(shape(inner), *faded(palette.color(Role::AccentBottom)));
        else
            detail::fillPathWithGradient(
                shape(inner), inner, faded(palette.color(Role::AccentTop)), faded(palette.color(Role::AccentBottom)));
        const Ref<Color> glyph = faded(palette.color(Role::SelectedText));
        const auto point = [&](double fx, double fy) { return at(rect, fx, fy, flipped); };
        // Tested before the radio case, so a mixed radio button shows a bar and not a dot.
        if (state() == ControlStateValue::Mixed) {
            // At a side of 14 the bar is round(1.96) = 2 high and 7 wide; the floor of 2 keeps it
            // visible on small marks.
            const double h = std::max(2.0, std::round(rect.size.height * 0.14));
            detail::fillRect(
                makeRect(minX(rect) + rect.size.width * 0.25, std::round(midY(rect) - h / 2), rect.size.width * 0.5, h),
                *glyph);
        } else if (radio) {
            // The dot is 40 percent of the mark's width, 5.6 for a side of 14.
            const double d = rect.size.width * 0.4;
            detail::fillPath(detail::ovalPath(makeRect(midX(rect) - d / 2, midY(rect) - d / 2, d, d)), *glyph);
        } else {
            // An open path of two strokes, given in fractions so that it scales with the mark. It
            // is stroked and not filled.
            const GraphicsPath check({ { PathElementType::MoveTo, { point(0.24, 0.52) } },
                { PathElementType::LineTo, { point(0.43, 0.71) } },
                { PathElementType::LineTo, { point(0.77, 0.3) } } });
            if (Ref<GraphicsContext> context = GraphicsContext::current()) {
                // Cap, join, colour and line width would otherwise carry over to whatever is drawn
                // next in this context.
                context->saveGraphicsState();
                context->setLineCap(LineCap::Round);
                context->setLineJoin(LineJoin::Round);
                context->setStrokeColor(*glyph);
                // A side of 14 gives a line of 1.96; a mini mark of 10 would give 1.4 and is
                // raised to 1.5.
                context->setLineWidth(std::max(1.5, rect.size.width * 0.14));
                context->strokePath(check);
                context->restoreGraphicsState();
            }
        }
        return;
    }
    detail::fillPath(shape(rect), *palette.color(enabled ? Role::BezelEdge : Role::BezelDisabledEdge));
    if (!enabled)
        detail::fillPath(shape(inner), *palette.color(Role::BezelDisabledFill));
    else if (pressed)
        detail::fillPath(shape(inner), *palette.color(Role::BezelPressedFill));
    else
        detail::fillPathWithGradient(
            shape(inner), inner, palette.color(Role::BezelFillTop), palette.color(Role::BezelFillBottom));
}

GraphicsPath ButtonCell::focusRingMaskPathForFrame(const Rect& cellFrame, View* controlView) const
{
    // The ring goes around the mark alone and leaves the title out.
    if (drawsMark()) {
        Rect mark;
        layOutContent(drawingRectForBounds(cellFrame), &mark, nullptr);
        if (m_buttonType == ButtonType::Radio)
            return detail::ovalPath(mark);
        return detail::roundedRectPath(mark, std::max(2.0, mark.size.width * 0.22));
    }
    // Asks for the border setting and not showsBezel(), so the ring keeps the bezel's outline even
    // while the border is hidden because the mouse is outside.
    if (isBordered() && !m_transparent) {
        const Rect bezel = bezelRectForFrame(cellFrame);
        if (m_bezelStyle == BezelStyle::Circular)
            return detail::ovalPath(bezel);
        return detail::roundedRectPath(
            bezel, m_bezelStyle == BezelStyle::Rounded ? paletteFor(controlView).cornerRadius() : 0);
    }
    return Cell::focusRingMaskPathForFrame(cellFrame, controlView);
}

// Copy and archive -------------------------------------------------------------------------------

Ref<Object> ButtonCell::clone() const
{
    // The base class copies its own fields. The cast gives null if its result is not a ButtonCell,
    // and then no copy is returned.
    Ref<ButtonCell> copy = objectCast<ButtonCell>(Cell::clone());
    if (!copy)
        return nullptr;
    copy->m_buttonType = m_buttonType;
    copy->m_title = m_title;
    copy->m_alternateTitle = m_alternateTitle;
    // Copies of a Ref share the object, so both cells point to the same alternate image and
    // background colour.
    copy->m_alternateImage = m_alternateImage;
    copy->m_backgroundColor = m_backgroundColor;
    copy->m_keyEquivalent = m_keyEquivalent;
    // The sizes are copied along with the titles instead of being measured again. Whether the
    // mouse is inside is left out, as that belongs to the original's place on the screen.
    copy->m_titleSize = m_titleSize;
    copy->m_alternateTitleSize = m_alternateTitleSize;
    copy->m_keyEquivalentModifierMask = m_keyEquivalentModifierMask;
    copy->m_highlightsBy = m_highlightsBy;
    copy->m_showsStateBy = m_showsStateBy;
    copy->m_imagePosition = m_imagePosition;
    copy->m_imageScaling = m_imageScaling;
    copy->m_bezelStyle = m_bezelStyle;
    copy->m_periodicDelay = m_periodicDelay;
    copy->m_periodicInterval = m_periodicInterval;
    copy->m_transparent = m_transparent;
    copy->m_showsBorderOnlyWhileMouseInside = m_showsBorderOnlyWhileMouseInside;
    copy->m_imageDimsWhenDisabled = m_imageDimsWhenDisabled;
    return copy;
}

void ButtonCell::encodeWithCoder(Coder& coder) const
{
    // The base class writes first and must be read first in initWithCoder; the sequential form has
    // nothing but order to go by.
    Cell::encodeWithCoder(coder);
    std::int64_t flags = 0;
    flags |= m_transparent ? Flag::Transparent : 0;
    flags |= m_showsBorderOnlyWhileMouseInside ? Flag::ShowsBorderOnlyWhileMouseInside : 0;
    flags |= m_imageDimsWhenDisabled ? 0 : Flag::ImageDoesNotDimWhenDisabled;
    const Value title(m_title);
    const Value alternateTitle(m_alternateTitle);
    const Value key(m_keyEquivalent);
    const Value background(m_backgroundColor);
    // The sequential form takes addresses, so each value is put into a variable of exactly the
    // width its type letter stands for: 32 bits for "i" and 64 for "q".
    const auto type = static_cast<std::int32_t>(m_buttonType);
    const auto position = static_cast<std::int32_t>(m_imagePosition);
    const auto scaling = static_cast<std::int32_t>(m_imageScaling);
    const auto bezel = static_cast<std::int32_t>(m_bezelStyle);
    const auto highlights = static_cast<std::int64_t>(m_highlightsBy);
    const auto shows = static_cast<std::int64_t>(m_showsStateBy);
    const auto mask = static_cast<std::int64_t>(m_keyEquivalentModifierMask);
    if (coder.allowsKeyedCoding()) {
        coder.encodeInt32(type, TypeKey);
        coder.encodeObject(title, TitleKey);
        coder.encodeObject(alternateTitle, AlternateTitleKey);
        coder.encodeInt32(position, ImagePositionKey);
        coder.encodeInt32(scaling, ImageScalingKey);
        coder.encodeInt32(bezel, BezelStyleKey);
        coder.encodeInt64(flags, FlagsKey);
        coder.encodeInt64(highlights, HighlightsByKey);
        coder.encodeInt64(shows, ShowsStateByKey);
        coder.encodeObject(key, KeyEquivalentKey);
        coder.encodeInt64(mask, KeyEquivalentMaskKey);
        coder.encodeDouble(m_periodicDelay, PeriodicDelayKey);
        coder.encodeDouble(m_periodicInterval, PeriodicIntervalKey);
        coder.encodeObject(background, BackgroundColorKey);
        return;
    }
    // No names are stored in this form. Groups, type letters and order have to match the
    // decodeValues calls in initWithCoder one for one.
    coder.encodeValues("@@@@", &title, &alternateTitle, &key, &background);
    coder.encodeValues("iiiiqqqq", &type, &position, &scaling, &bezel, &flags, &highlights, &shows, &mask);
    coder.encodeValues("dd", &m_periodicDelay, &m_periodicInterval);
}

// Gives null if any part of the archive could not be read, so a half-loaded cell is never handed
// out.
Ref<ButtonCell> ButtonCell::createWithCoder(Coder& coder)
{
    auto cell = makeObject<ButtonCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

bool ButtonCell::initWithCoder(Coder& coder)
{
    if (!Cell::initWithCoder(coder))
        return false;
    Value title, alternateTitle, key, background;
    // Numbers are kept as plain integers until they have been checked, since an archive may hold
    // values that no enumerator has.
    std::int64_t type = 0, position = 0, scaling = 0, bezel = 0, flags = 0, highlights = 0, shows = 0, mask = 0;
    // These defaults stay in force for a keyed archive that lacks the two periodic keys.
    double delay = 0.4, interval = 0.075;
    if (coder.allowsKeyedCoding()) {
        type = coder.decodeInt32ForKey(TypeKey);
        title = coder.decodeObjectForKey(TitleKey);
        alternateTitle = coder.decodeObjectForKey(AlternateTitleKey);
        position = coder.decodeInt32ForKey(ImagePositionKey);
        scaling = coder.decodeInt32ForKey(ImageScalingKey);
        bezel = coder.decodeInt32ForKey(BezelStyleKey);
        flags = coder.decodeInt64ForKey(FlagsKey);
        highlights = coder.decodeInt64ForKey(HighlightsByKey);
        shows = coder.decodeInt64ForKey(ShowsStateByKey);
        key = coder.decodeObjectForKey(KeyEquivalentKey);
        mask = coder.decodeInt64ForKey(KeyEquivalentMaskKey);
        if (coder.containsValueForKey(PeriodicDelayKey))
            delay = coder.decodeDoubleForKey(PeriodicDelayKey);
        if (coder.containsValueForKey(PeriodicIntervalKey))
            interval = coder.decodeDoubleForKey(PeriodicIntervalKey);
        background = coder.decodeObjectOfClass(Color::staticClass(), BackgroundColorKey);
    } else {
        // Decoding "i" writes 32 bits through the pointer, so the 64-bit variables cannot be
        // passed; the values are widened afterwards.
        std::int32_t type32 = 0, position32 = 0, scaling32 = 0, bezel32 = 0;
        coder.decodeValues("@@@@", &title, &alternateTitle, &key, &background);
        coder.decodeValues("iiiiqqqq", &type32, &position32, &scaling32, &bezel32, &flags, &highlights, &shows, &mask);
        coder.decodeValues("dd", &delay, &interval);
        type = type32;
        position = position32;
        scaling = scaling32;
        bezel = bezel32;
    }
    // Checked once after all reads. Up to here only locals have been filled, so a failed read does
    // not put partial values into this class's fields.
    if (coder.failed())
        return false;
    // Assigned directly and not through setButtonType, which would replace the archived masks,
    // position, alignment and border with presets. An unknown number becomes a push button.
    m_buttonType = isKnownType(type) ? static_cast<ButtonType>(type) : ButtonType::MomentaryPushIn;
    m_title = title.stringIf() ? *title.stringIf() : std::string();
    m_alternateTitle = alternateTitle.stringIf() ? *alternateTitle.stringIf() : std::string();
    // Out-of-range numbers fall back to a default instead of failing the load; a position of 7,
    // for example, becomes NoImage.
    m_imagePosition
        = position >= 0 && position <= 6 ? static_cast<CellImagePosition>(position) : CellImagePosition::NoImage;
    m_imageScaling
        = scaling >= 0 && scaling <= 3 ? static_cast<ImageScaling>(scaling) : ImageScaling::ProportionallyDown;
    m_bezelStyle = isKnownBezelStyle(bezel) ? static_cast<BezelStyle>(bezel) : BezelStyle::Rounded;
    m_transparent = flags & Flag::Transparent;
    m_showsBorderOnlyWhileMouseInside = flags & Flag::ShowsBorderOnlyWhileMouseInside;
    // Undoes the inversion made when encoding.
    m_imageDimsWhenDisabled = !(flags & Flag::ImageDoesNotDimWhenDisabled);
    m_highlightsBy = static_cast<CellStyleMask>(highlights) & AllStyleBits;
    m_showsStateBy = static_cast<CellStyleMask>(shows) & AllStyleBits;
    m_keyEquivalent = key.stringIf() ? *key.stringIf() : std::string();
    m_keyEquivalentModifierMask = static_cast<ModifierFlags>(mask) & KeyEquivalentModifiers;
    // Values outside 0 to 60 seconds, or not finite, are replaced by the defaults. A delay of 0 is
    // accepted, an interval of 0 is not.
    m_periodicDelay = finiteIn(delay, 0, 60) ? delay : 0.4;
    m_periodicInterval = finiteIn(interval, 0, 60) && interval > 0 ? interval : 0.075;
    // The sequential form does not check kinds.
    m_backgroundColor = objectCast<Color>(background.object());
    // Makes the object value agree with the state the base class has loaded, as setState does.
    Cell::setObjectValue(Value(state()));
    // Comes last because it needs both titles and the font in place.
    measureTitle();
    return true;
}

} // namespace plat
