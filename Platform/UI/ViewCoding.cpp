// The view's archive, the base of every control's and of the framework's views' archives.
#include "Platform/Foundation/Coder.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/UI/Internal/ArchivedGeometry.h"
#include "Platform/UI/View.h"

namespace plat {

namespace {

    constexpr std::string_view VersionKey = "ViewVersion";
    constexpr std::string_view FrameKey = "ViewFrame";
    constexpr std::string_view BoundsKey = "ViewBounds";
    constexpr std::string_view SubviewsKey = "ViewSubviews";
    constexpr std::string_view FlagsKey = "ViewFlags";
    constexpr std::string_view AlphaKey = "ViewAlpha";
    constexpr std::string_view AutoresizingMaskKey = "ViewAutoresizingMask";
    constexpr std::string_view ToolTipKey = "ViewToolTip";
    constexpr std::string_view AppearanceKey = "ViewAppearance";

    namespace Flag {
        // The bits are chosen so that a word of 0 describes a visible view that resizes its
        // subviews, translates its mask and posts both notifications. These values are stored in
        // archives, so changing one changes how existing archives read.
        constexpr std::int64_t Hidden = 1 << 0;
        constexpr std::int64_t DoesNotAutoresizeSubviews = 1 << 1;
        constexpr std::int64_t WantsLayer = 1 << 2;
        constexpr std::int64_t DoesNotTranslateAutoresizingMask = 1 << 3;
        constexpr std::int64_t DoesNotPostFrameChanges = 1 << 4;
        constexpr std::int64_t DoesNotPostBoundsChanges = 1 << 5;
    } // namespace Flag

    // The low six bits. Reading masks with this, so higher bits in an archive are dropped.
    constexpr std::uint64_t AllAutoresizingBits = 63;

    Rect rectFromValue(const Value& value, Rect fallback)
    {
        // Anything that does not hold a readable rectangle gives the fallback instead of failing
        // the decoding.
        return detail::archivedRect(value).value_or(fallback);
    }

} // namespace

void View::encodeWithCoder(Coder& coder) const
{
    // Packs the switches into one word: a hidden view that posts no frame changes gives 1 | 16 =
    // 17.
    std::int64_t flags = 0;
    flags |= m_hidden ? Flag::Hidden : 0;
    flags |= m_autoresizesSubviews ? 0 : Flag::DoesNotAutoresizeSubviews;
    flags |= m_wantsLayer ? Flag::WantsLayer : 0;
    flags |= m_translatesAutoresizing ? 0 : Flag::DoesNotTranslateAutoresizingMask;
    flags |= m_postsFrameChanged ? 0 : Flag::DoesNotPostFrameChanges;
    flags |= m_postsBoundsChanged ? 0 : Flag::DoesNotPostBoundsChanges;
    Array subviews;
    for (const Ref<View>& sub : m_subviews)
        subviews.push_back(Value(sub));
    const Value frame(stringFromRect(m_frame));
    const Value bounds(stringFromRect(m_bounds));
    const Value subviewList(std::move(subviews));
    const Value toolTip(m_toolTip);
    // Only the appearance's name is stored; reading looks it up again by that name.
    const Value appearance = m_appearance ? Value(m_appearance->name()) : Value();
    const auto mask = static_cast<std::int64_t>(m_autoresizingMask);
    if (coder.allowsKeyedCoding()) {
        coder.encodeInt32(View::staticClass().version(), VersionKey);
        coder.encodeObject(frame, FrameKey);
        coder.encodeObject(bounds, BoundsKey);
        coder.encodeObject(subviewList, SubviewsKey);
        coder.encodeInt64(flags, FlagsKey);
        coder.encodeDouble(m_alpha, AlphaKey);
        coder.encodeInt64(mask, AutoresizingMaskKey);
        coder.encodeObject(toolTip, ToolTipKey);
        coder.encodeObject(appearance, AppearanceKey);
        return;
    }
    // The sequential form has no keys, so order and types are all that identify a value.
    // initWithCoder() must read the same five objects and then the same three numbers. No view
    // version is written in this form.
    coder.encodeValues("@@@@@", &frame, &bounds, &subviewList, &toolTip, &appearance);
    coder.encodeValues("qdq", &flags, &m_alpha, &mask);
}

Ref<View> View::createWithCoder(Coder& coder)
{
    auto view = makeObject<View>(Rect {});
    // A view whose decoding fails is dropped and null is returned.
    return view->initWithCoder(coder) ? view : nullptr;
}

bool View::initWithCoder(Coder& coder)
{
    Value frame, bounds, subviews, toolTip, appearance;
    std::int64_t flags = 0, mask = 0;
    double alpha = 1;
    if (coder.allowsKeyedCoding()) {
        (void)coder.decodeInt32ForKey(VersionKey);
        frame = coder.decodeObjectForKey(FrameKey);
        bounds = coder.decodeObjectForKey(BoundsKey);
        subviews = coder.decodeObjectOfClass(View::staticClass(), SubviewsKey);
        flags = coder.decodeInt64ForKey(FlagsKey);
        // An archive without the alpha key must give an opaque view, so absence is told apart from
        // a stored 0.
        alpha = coder.containsValueForKey(AlphaKey) ? coder.decodeDoubleForKey(AlphaKey) : 1.0;
        mask = coder.decodeInt64ForKey(AutoresizingMaskKey);
        toolTip = coder.decodeObjectForKey(ToolTipKey);
        appearance = coder.decodeObjectForKey(AppearanceKey);
    } else {
        coder.decodeValues("@@@@@", &frame, &bounds, &subviews, &toolTip, &appearance);
        coder.decodeValues("qdq", &flags, &alpha, &mask);
    }
    // Tested before any member is assigned, so a failed read does not leave the view with half of
    // its fields replaced.
    if (coder.failed())
        return false;
    m_frame = rectFromValue(frame, {});
    // Without stored bounds, the view gets a zero origin and its frame's size: a 100 by 50 frame
    // gives bounds of 0, 0, 100, 50.
    m_bounds = rectFromValue(bounds, { { 0, 0 }, m_frame.size });
    m_hidden = flags & Flag::Hidden;
    m_autoresizesSubviews = !(flags & Flag::DoesNotAutoresizeSubviews);
    m_translatesAutoresizing = !(flags & Flag::DoesNotTranslateAutoresizingMask);
    m_postsFrameChanged = !(flags & Flag::DoesNotPostFrameChanges);
    m_postsBoundsChanged = !(flags & Flag::DoesNotPostBoundsChanges);
    setAlphaValue(alpha);
    m_autoresizingMask = static_cast<std::uint64_t>(mask) & AllAutoresizingBits;
    // A tool tip that is missing or not a string becomes empty.
    m_toolTip = toolTip.stringIf() ? *toolTip.stringIf() : std::string();
    if (const std::string* name = appearance.stringIf())
        m_appearance = Appearance::named(*name);
    if (flags & Flag::WantsLayer)
        setWantsLayer(true);
    if (const Array* list = subviews.arrayIf()) {
        // Elements that are not views are skipped, as is a view that already has a superview, so
        // one listed twice is added only once. The last test keeps the view from becoming its own
        // subview.
        for (const Value& element : *list) {
            // Each slot holds a view (the sequential form is not checked by kind on reading).
            if (Ref<View> sub = objectCast<View>(element.object()); sub && !sub->superview() && sub.get() != this)
                addSubview(sub);
        }
    }
    return true;
}

} // namespace plat
