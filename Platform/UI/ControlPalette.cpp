/*
 * Supplies the colours and a few measures that controls are drawn with, worked out from an
 * appearance. A fixed table gives each role a settings key and fallback colours for the light and
 * the dark look. Making a palette walks that table once, resolves the colour names the appearance
 * gives and falls back where there is none. `forAppearance` keeps finished palettes in a cache
 * shared by all callers and makes one anew when its appearance has changed parts. Replacing the
 * provider of named colours empties that cache.
 */
#include "Platform/UI/ControlPalette.h"

#include "Platform/Graphics/Appearance.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

namespace plat {

namespace {

    using Role = ControlPalette::Role;

    // One row of the fallback table: the key is looked up in the appearance, and the numbers are
    // used when that yields no colour.
    struct RoleEntry {
        Role role;
        std::string_view key;
        // Built-in values, sRGB with alpha, for the light and the dark look.
        std::array<double, 4> light;
        std::array<double, 4> dark;
    };

    // Rows must stand in the order of the `Role` values, because `settingKey` uses the role as an
    // index. A new role needs its row at the same position, which the two assertions below check
    // at compile time.
    constexpr auto roleTable = std::to_array<RoleEntry>({
        { Role::Text, "ControlTextColor", { 0.1, 0.1, 0.1, 1 }, { 0.87, 0.87, 0.87, 1 } },
        { Role::DisabledText, "DisabledControlTextColor", { 0.1, 0.1, 0.1, 0.4 }, { 0.87, 0.87, 0.87, 0.4 } },
        { Role::PressedText, "PressedControlTextColor", { 0, 0, 0, 1 }, { 1, 1, 1, 1 } },
        { Role::SelectedText, "SelectedControlTextColor", { 1, 1, 1, 1 }, { 1, 1, 1, 1 } },
        { Role::SecondaryText, "SecondaryTextColor", { 0.45, 0.45, 0.45, 1 }, { 0.63, 0.63, 0.63, 1 } },
        { Role::RolloverText, "RolloverTextColor", { 0, 0, 0, 1 }, { 1, 1, 1, 1 } },
        { Role::Accent, "AccentColor", { 0.2, 0.47, 0.84, 1 }, { 0.2, 0.47, 0.84, 1 } },
        { Role::AccentTop, "AccentTopColor", { 0.27, 0.54, 0.9, 1 }, { 0.24, 0.51, 0.88, 1 } },
        { Role::AccentBottom, "AccentBottomColor", { 0.17, 0.43, 0.8, 1 }, { 0.16, 0.43, 0.8, 1 } },
        { Role::FocusRing, "FocusRingColor", { 0.2, 0.47, 0.84, 0.55 }, { 0.2, 0.47, 0.84, 0.6 } },
        { Role::BezelFillTop, "BezelFillTopColor", { 1, 1, 1, 1 }, { 0.31, 0.31, 0.31, 1 } },
        { Role::BezelFillBottom, "BezelFillBottomColor", { 0.95, 0.95, 0.95, 1 }, { 0.24, 0.24, 0.24, 1 } },
        { Role::BezelPressedFill, "BezelPressedFillColor", { 0.82, 0.82, 0.82, 1 }, { 0.15, 0.15, 0.15, 1 } },
        { Role::BezelDisabledFill, "BezelDisabledFillColor", { 0.96, 0.96, 0.96, 1 }, { 0.19, 0.19, 0.19, 1 } },
        { Role::BezelEdge, "BezelEdgeColor", { 0.68, 0.68, 0.68, 1 }, { 0.09, 0.09, 0.09, 1 } },
        { Role::BezelDisabledEdge, "BezelDisabledEdgeColor", { 0.8, 0.8, 0.8, 1 }, { 0.14, 0.14, 0.14, 1 } },
        { Role::BezelHighlight, "BezelHighlightColor", { 1, 1, 1, 0.8 }, { 1, 1, 1, 0.08 } },
        { Role::Separator, "SeparatorColor", { 0.8, 0.8, 0.8, 1 }, { 0.09, 0.09, 0.09, 1 } },
        { Role::BoxFill, "BoxFillColor", { 0, 0, 0, 0.04 }, { 0, 0, 0, 0.15 } },
        { Role::BoxBorder, "BoxBorderColor", { 0, 0, 0, 0.15 }, { 0.09, 0.09, 0.09, 1 } },
        { Role::LevelBackground, "LevelIndicatorBackgroundColor", { 0.9, 0.9, 0.9, 1 }, { 0.18, 0.18, 0.18, 1 } },
        { Role::LevelNormal, "LevelIndicatorNormalColor", { 0.34, 0.75, 0.36, 1 }, { 0.34, 0.75, 0.36, 1 } },
        { Role::LevelWarning, "LevelIndicatorWarningColor", { 0.91, 0.7, 0.17, 1 }, { 0.91, 0.7, 0.17, 1 } },
        { Role::LevelCritical, "LevelIndicatorCriticalColor", { 0.84, 0.25, 0.2, 1 }, { 0.84, 0.25, 0.2, 1 } },
        { Role::TickMark, "TickMarkColor", { 0.55, 0.55, 0.55, 1 }, { 0.47, 0.47, 0.47, 1 } },
        { Role::TextBackground, "TextBackgroundColor", { 1, 1, 1, 1 }, { 0.12, 0.12, 0.12, 1 } },
        { Role::TextSelection, "SelectedTextBackgroundColor", { 0.7, 0.82, 0.98, 1 }, { 0.2, 0.36, 0.6, 1 } },
        { Role::TokenBackground, "TokenBackgroundColor", { 0.85, 0.9, 0.98, 1 }, { 0.3, 0.33, 0.38, 1 } },
        { Role::TokenEdge, "TokenEdgeColor", { 0.58, 0.69, 0.87, 1 }, { 0.45, 0.48, 0.53, 1 } },
        { Role::TokenText, "TokenTextColor", { 0, 0, 0, 1 }, { 0.9, 0.9, 0.9, 1 } },
        { Role::ScrollerKnob, "ScrollerKnobColor", { 0, 0, 0, 0.5 }, { 1, 1, 1, 0.45 } },
        { Role::ScrollerSlot, "ScrollerSlotColor", { 0.98, 0.98, 0.98, 1 }, { 0.16, 0.16, 0.16, 1 } },
        { Role::ListBackground, "ListBackgroundColor", { 1, 1, 1, 1 }, { 0.18, 0.18, 0.18, 1 } },
        { Role::ListAlternateRow, "ListAlternateRowColor", { 0.96, 0.96, 0.96, 1 }, { 0.21, 0.21, 0.21, 1 } },
        { Role::ListSelection, "ListSelectionColor", { 0.2, 0.47, 0.84, 1 }, { 0.2, 0.47, 0.84, 1 } },
        { Role::ListInactiveSelection, "ListInactiveSelectionColor", { 0.86, 0.86, 0.86, 1 }, { 0.3, 0.3, 0.3, 1 } },
        { Role::ListGrid, "ListGridColor", { 0.8, 0.8, 0.8, 1 }, { 0.09, 0.09, 0.09, 1 } },
        { Role::SourceListBackground, "SourceListBackgroundColor", { 0.91, 0.92, 0.93, 1 }, { 0.15, 0.15, 0.15, 1 } },
        { Role::HeaderFill, "HeaderFillColor", { 0.97, 0.97, 0.97, 1 }, { 0.2, 0.2, 0.2, 1 } },
        { Role::HeaderText, "HeaderTextColor", { 0.25, 0.25, 0.25, 1 }, { 0.8, 0.8, 0.8, 1 } },
    });
    // `to_array` takes its size from the rows, so a forgotten row would otherwise go unnoticed.
    static_assert(roleTable.size() == static_cast<std::size_t>(Role::Count));

    constexpr bool tableInRoleOrder()
    {
        // For example, the row at index 1 must hold the role whose value is 1. Two swapped rows
        // keep the right count and are caught only here.
        for (std::size_t i = 0; i < roleTable.size(); ++i) {
            if (static_cast<std::size_t>(roleTable[i].role) != i)
                return false;
        }
        return true;
    }
    static_assert(tableInRoleOrder(), "the role table lists the roles in their order");

    ControlPalette::NamedColorProvider& provider()
    {
        // Starts out empty, and colour names then go straight to the system colours.
        static ControlPalette::NamedColorProvider s_provider;
        return s_provider;
    }

    // Palettes by appearance. A composite appearance answers for its parts, which it may be given
    // anew, so its entry also remembers which parts it was made from.
    struct CacheEntry {
        // Weak, so that the cache does not keep an appearance alive.
        Weak<Appearance> appearance;
        // These pointers are only compared, never followed. The list stays empty for a plain
        // appearance.
        std::vector<const Appearance*> parts;
        std::unique_ptr<ControlPalette> palette;
    };

    std::unordered_map<const Appearance*, CacheEntry>& cache()
    {
        static std::unordered_map<const Appearance*, CacheEntry> s_cache;
        return s_cache;
    }

    // The parts of a composite appearance; none for a plain one.
    const std::vector<Ref<Appearance>>* partsOf(const Appearance& appearance)
    {
        // Null means a plain appearance, which differs from a composite that has an empty list.
        const auto* composite = dynamic_cast<const CompositeAppearance*>(&appearance);
        return composite ? &composite->appearances() : nullptr;
    }

    bool sameParts(const std::vector<const Appearance*>& kept, const std::vector<Ref<Appearance>>* parts)
    {
        if (!parts)
            return kept.empty();
        // Order and length both count: parts kept as A, B do not match B, A or A alone, as a
        // different order may give different settings.
        return std::equal(kept.begin(), kept.end(), parts->begin(), parts->end(),
            [](const Appearance* a, const Ref<Appearance>& b) { return a == b.get(); });
    }

    Ref<Color> namedColor(std::string_view name, ColorLook look)
    {
        if (name.empty())
            return nullptr;
        // The provider is asked first, so it can override a system colour of the same name. If it
        // returns null, the system colours are tried.
        if (const auto& resolve = provider()) {
            if (Ref<Color> color = resolve(name))
                return color;
        }
        return Color::systemColorNamed(name, look);
    }

} // namespace

std::string_view ControlPalette::settingKey(Role role)
{
    const auto index = static_cast<std::size_t>(role);
    // An out-of-range role, `Role::Count` included, gives an empty key.
    return index < roleTable.size() ? roleTable[index].key : std::string_view();
}

ControlPalette::ControlPalette(const Appearance& appearance)
    : m_dark(appearance.isDark())
{
    // Counts up from 1 for the whole process, so a palette made anew for the same appearance can
    // be told from the one before.
    static std::uint64_t s_made = 0;
    m_identity = ++s_made;
    const ColorLook look = appearance.look();
    for (const RoleEntry& entry : roleTable) {
        Ref<Color> color;
        const Value setting = appearance.setting(entry.key);
        // Only a string setting is taken as a colour name. Any other type leaves `color` null and
        // leads to the fallback.
        if (const std::string* name = setting.stringIf())
            color = namedColor(*name, look);
        if (!color) {
            // In a dark appearance without a usable "BezelFillTopColor", for example, the bezel
            // top becomes grey 0.31; in a light one it is white.
            const auto& c = m_dark ? entry.dark : entry.light;
            color = Color::sRGB(c[0], c[1], c[2], c[3]);
        }
        m_colors[static_cast<std::size_t>(entry.role)] = std::move(color);
    }
    // Only sensible numbers are taken: an appearance file is outside input.
    const Value radius = appearance.setting("ControlCornerRadius");
    // A value out of range is ignored, not clamped: 20 is taken, while 25 leaves the radius at its
    // initial value. The finite check also keeps out NaN.
    if (radius.isNumber() && std::isfinite(radius.doubleValue()) && radius.doubleValue() >= 0
        && radius.doubleValue() <= 20)
        m_cornerRadius = radius.doubleValue();
    const Value ring = appearance.setting("FocusRingWidth");
    // Zero is refused here, unlike for the corner radius, so a setting cannot make the focus ring
    // vanish.
    if (ring.isNumber() && std::isfinite(ring.doubleValue()) && ring.doubleValue() > 0 && ring.doubleValue() <= 10)
        m_focusRingWidth = ring.doubleValue();
    const Value knobAlpha = appearance.setting("ScrollerKnobAlpha");
    if (knobAlpha.isNumber() && std::isfinite(knobAlpha.doubleValue()) && knobAlpha.doubleValue() >= 0
        && knobAlpha.doubleValue() <= 1)
        m_scrollerKnobAlpha = knobAlpha.doubleValue();
}

const ControlPalette& ControlPalette::forAppearance(const Ref<Appearance>& appearance)
{
    // A null appearance stands for the current one. The local reference also keeps it alive while
    // its palette is made.
    const Ref<Appearance> source = appearance ? appearance : Appearance::current();
    auto& entries = cache();
    CacheEntry& entry = entries[source.get()];
    const std::vector<Ref<Appearance>>* parts = partsOf(*source);
    // The map is keyed by address, and a new appearance may get the address of one that is gone.
    // The weak reference exposes that case, because it no longer locks to `source`.
    if (!entry.palette || entry.appearance.lock() != source || !sameParts(entry.parts, parts)) {
        entry.appearance = source;
        entry.parts.clear();
        if (parts) {
            for (const Ref<Appearance>& part : *parts)
                entry.parts.push_back(part.get());
        }
        // This replaces the old palette, so references handed out earlier for this appearance end
        // here. Callers should ask again for each use and not store the result.
        entry.palette = std::make_unique<ControlPalette>(*source);
        // Entries of appearances that are gone go with the next one made.
        std::erase_if(entries, [](const auto& item) { return item.second.appearance.expired(); });
    }
    // Looked up again after the erasing. The entry is certain to be there, since `source` still
    // holds its appearance.
    return *entries.at(source.get()).palette;
}

void ControlPalette::setNamedColorProvider(NamedColorProvider newProvider)
{
    provider() = std::move(newProvider);
    // Finished palettes hold colours resolved through the old provider, so all of them must go.
    // References to them end with this call.
    cache().clear();
}

} // namespace plat
