// The window's archive: what a nib's window is made from. The initialiser's arguments come first,
// so a sequential archive can be read in the order the window is made.
#include "Platform/Foundation/Coder.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/Internal/ArchivedGeometry.h"
#include "Platform/UI/Window.h"

namespace plat {

namespace {

    // The keys are names written into keyed archives, shared by the encoder and both decoding
    // methods below. Changing a string leaves archives already written under the old one
    // unreadable for that entry. Sequential archives hold no keys and depend on order alone.
    constexpr std::string_view ContentRectKey = "WindowContentRect";
    constexpr std::string_view StyleMaskKey = "WindowStyleMask";
    constexpr std::string_view TitleKey = "WindowTitle";
    constexpr std::string_view LevelKey = "WindowLevel";
    constexpr std::string_view MinSizeKey = "WindowMinSize";
    constexpr std::string_view MaxSizeKey = "WindowMaxSize";
    constexpr std::string_view AlphaKey = "WindowAlpha";
    constexpr std::string_view FlagsKey = "WindowFlags";
    constexpr std::string_view BackgroundColorKey = "WindowBackgroundColor";
    constexpr std::string_view AppearanceKey = "WindowAppearance";
    constexpr std::string_view ContentViewKey = "WindowContentView";

    namespace Flag {
        // Each bit is part of the archive format, so existing values must stay put and a new flag
        // takes the next free bit, 1 << 6 being the last in use.
        constexpr std::int64_t TitleHidden = 1 << 0;
        // This flag and NoShadow are stored inverted, so a flags word of 0 stands for an opaque
        // window with a shadow and a visible title.
        constexpr std::int64_t NotOpaque = 1 << 1;
        constexpr std::int64_t NoShadow = 1 << 2;
        constexpr std::int64_t MovableByBackground = 1 << 3;
        constexpr std::int64_t HidesOnDeactivate = 1 << 4;
        constexpr std::int64_t AcceptsMouseMoved = 1 << 5;
        constexpr std::int64_t IgnoresMouseEvents = 1 << 6;
    } // namespace Flag

    Error damaged(std::string reason)
    {
        return Error::make("ArchiveErrorDomain", 4864,
            "The data couldn\u2019t be read because it isn\u2019t in the correct format.", std::move(reason));
    }

} // namespace

// Gathers the values once, then writes them by key or in sequence. A sequential archive has three
// groups: "@Q" is read back by decodeShape, and "@@@@@@" and "qdq" by initWithCoder. Order and
// type codes must match on both sides, or every later value is read from the wrong place.
void Window::encodeWithCoder(Coder& coder) const
{
    const Value contentRect(stringFromRect(contentRectForFrameRect(m_frame)));
    // Copied to a 64-bit local because encodeValues reads through a pointer, and "Q" takes eight
    // unsigned bytes.
    const std::uint64_t mask = m_styleMask;
    std::int64_t flags = 0;
    // For example, a hidden title and no shadow on an otherwise plain opaque window give 1 | 4 =
    // 5.
    flags |= m_titleVisibility == TitleVisibility::Hidden ? Flag::TitleHidden : 0;
    flags |= m_opaque ? 0 : Flag::NotOpaque;
    flags |= m_hasShadow ? 0 : Flag::NoShadow;
    flags |= m_movableByBackground ? Flag::MovableByBackground : 0;
    flags |= m_hidesOnDeactivate ? Flag::HidesOnDeactivate : 0;
    flags |= m_acceptsMouseMoved ? Flag::AcceptsMouseMoved : 0;
    flags |= m_ignoresMouseEvents ? Flag::IgnoresMouseEvents : 0;
    const Value title(m_title);
    const Value minSize(stringFromSize(m_minSize));
    const Value maxSize(stringFromSize(m_maxSize));
    const Value background = m_backgroundColor ? Value(m_backgroundColor) : Value();
    // Only the appearance's name is archived; decoding looks the appearance up again by that name.
    const Value appearance = m_appearance ? Value(m_appearance->name()) : Value();
    const Value content = contentView() ? Value(contentView()) : Value();
    if (coder.allowsKeyedCoding()) {
        coder.encodeObject(contentRect, ContentRectKey);
        coder.encodeInt64(static_cast<std::int64_t>(mask), StyleMaskKey);
        coder.encodeObject(title, TitleKey);
        coder.encodeInt64(m_level, LevelKey);
        coder.encodeObject(minSize, MinSizeKey);
        coder.encodeObject(maxSize, MaxSizeKey);
        coder.encodeDouble(m_alpha, AlphaKey);
        coder.encodeInt64(flags, FlagsKey);
        coder.encodeObject(background, BackgroundColorKey);
        coder.encodeObject(appearance, AppearanceKey);
        coder.encodeObject(content, ContentViewKey);
        return;
    }
    coder.encodeValues("@Q", &contentRect, &mask);
    coder.encodeValues("@@@@@@", &title, &minSize, &maxSize, &background, &appearance, &content);
    coder.encodeValues("qdq", &m_level, &m_alpha, &flags);
}

// Reads the two values needed before a window exists. In a sequential archive it must run before
// initWithCoder, because it consumes the first group and leaves the coder at the second. On
// nullopt the coder is always in a failed state, so the caller can find the reason there.
std::optional<std::pair<Rect, std::uint64_t>> Window::decodeShape(Coder& coder)
{
    Value contentRect;
    std::uint64_t mask = 0;
    if (coder.allowsKeyedCoding()) {
        contentRect = coder.decodeObjectForKey(ContentRectKey);
        // The mask travels as a signed integer in keyed archives; casting back restores the same
        // 64 bits, the top one included.
        mask = static_cast<std::uint64_t>(coder.decodeInt64ForKey(StyleMaskKey));
    } else {
        coder.decodeValues("@Q", &contentRect, &mask);
    }
    // Returns before the rectangle is examined, so the coder's own error is not replaced by a less
    // exact one.
    if (coder.failed())
        return std::nullopt;
    std::optional<Rect> rect = detail::archivedRect(contentRect);
    if (!rect) {
        coder.failWithError(damaged("a window's content rectangle is missing or not one a screen could show"));
        return std::nullopt;
    }
    return std::pair { *rect, mask };
}

Ref<Window> Window::createWithCoder(Coder& coder)
{
    return makeWithCoder<Window>(coder);
}

// Restores everything but the shape on a window already constructed. Every failure returns before
// the first setter, so a rejected archive leaves the window's properties as they were.
bool Window::initWithCoder(Coder& coder)
{
    Value title, minSize, maxSize, background, appearance, content;
    std::int64_t level = WindowLevel::Normal;
    std::int64_t flags = 0;
    double alpha = 1;
    if (coder.allowsKeyedCoding()) {
        title = coder.decodeObjectForKey(TitleKey);
        level = coder.decodeInt64ForKey(LevelKey);
        minSize = coder.decodeObjectForKey(MinSizeKey);
        maxSize = coder.decodeObjectForKey(MaxSizeKey);
        // The key is tested first so that an archive without an alpha gives a fully visible
        // window, whatever a missing number decodes to.
        alpha = coder.containsValueForKey(AlphaKey) ? coder.decodeDoubleForKey(AlphaKey) : 1.0;
        flags = coder.decodeInt64ForKey(FlagsKey);
        background = coder.decodeObjectOfClass(Color::staticClass(), BackgroundColorKey);
        appearance = coder.decodeObjectForKey(AppearanceKey);
        content = coder.decodeObjectOfClass(View::staticClass(), ContentViewKey);
    } else {
        coder.decodeValues("@@@@@@", &title, &minSize, &maxSize, &background, &appearance, &content);
        coder.decodeValues("qdq", &level, &alpha, &flags);
    }
    if (coder.failed())
        return false;
    // Sequential archives name no expected class, so the objects are checked here.
    Ref<Color> color = objectCast<Color>(background.object());
    Ref<View> view = objectCast<View>(content.object());
    // Null is accepted, since the encoder writes it for a window with no colour or no content
    // view. Only a value that is present but fails its cast is an error.
    if ((!background.isNull() && !color) || (!content.isNull() && !view)) {
        coder.failWithError(damaged("a window's background colour or content view is of another class"));
        return false;
    }
    // A view has one superview, so installing this one would pull it out of the hierarchy the
    // archive placed it in.
    if (view && view->superview()) {
        coder.failWithError(damaged("a window's content view is inside another view of the archive"));
        return false;
    }
    // A title that is not a string is skipped, not treated as damage, and the window keeps the
    // title it has. The size limits below are handled alike when archivedSize gives nothing.
    if (const std::string* text = title.stringIf())
        setTitle(*text);
    setLevel(level);
    if (std::optional<Size> size = detail::archivedSize(minSize))
        setMinSize(*size);
    if (std::optional<Size> size = detail::archivedSize(maxSize))
        setMaxSize(*size);
    setAlphaValue(alpha);
    // Flags of 5 read back as a hidden title (5 & 1), opaque (5 & 2 is 0) and no shadow (5 & 4).
    m_titleVisibility = flags & Flag::TitleHidden ? TitleVisibility::Hidden : TitleVisibility::Visible;
    m_opaque = !(flags & Flag::NotOpaque);
    m_hasShadow = !(flags & Flag::NoShadow);
    m_movableByBackground = flags & Flag::MovableByBackground;
    m_hidesOnDeactivate = flags & Flag::HidesOnDeactivate;
    m_acceptsMouseMoved = flags & Flag::AcceptsMouseMoved;
    m_ignoresMouseEvents = flags & Flag::IgnoresMouseEvents;
    if (color)
        setBackgroundColor(color);
    if (const std::string* name = appearance.stringIf())
        setAppearance(Appearance::named(*name));
    if (view)
        setContentView(view);
    // Comes last because the title visibility above was assigned straight to its field, and the
    // layout has to see the final title and visibility.
    m_frameView->layoutTitleBar();
    return true;
}

} // namespace plat
