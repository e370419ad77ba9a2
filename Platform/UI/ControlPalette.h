#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Forward.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace plat {

/// The colours and metrics the platform's cells draw with under one appearance.
///
/// An appearance names them in its settings, each role under its own key with a colour name as
/// value ("ControlTextColor" = "globalText"). A name is resolved by the installed named-colour
/// provider (the framework installs its catalogue), else by the platform's system colours;
/// a role the appearance leaves out, or names nothing known, takes the built-in value of the
/// appearance's look. "ControlCornerRadius", "FocusRingWidth" and "ScrollerKnobAlpha" are numbers.
///
/// Palettes are made once per appearance object and kept while it lives; an appearance does not
/// change after it is made.
class ControlPalette {
public:
    enum class Role : std::size_t {
        Text,
        DisabledText,
        PressedText,
        SelectedText,
        SecondaryText,
        /// Text under the pointer, in controls that show what the pointer is over.
        RolloverText,
        Accent,
        AccentTop,
        AccentBottom,
        FocusRing,
        BezelFillTop,
        BezelFillBottom,
        BezelPressedFill,
        BezelDisabledFill,
        BezelEdge,
        BezelDisabledEdge,
        BezelHighlight,
        Separator,
        BoxFill,
        BoxBorder,
        LevelBackground,
        LevelNormal,
        LevelWarning,
        LevelCritical,
        TickMark,
        TextBackground,
        TextSelection,
        TokenBackground,
        TokenEdge,
        TokenText,
        ScrollerKnob,
        ScrollerSlot,
        ListBackground,
        ListAlternateRow,
        ListSelection,
        ListInactiveSelection,
        ListGrid,
        SourceListBackground,
        HeaderFill,
        HeaderText,
        Count,
    };

    /// The setting key a role is named under ("BezelFillTopColor", …).
    static std::string_view settingKey(Role role);

    /// The palette of the appearance (null: the current appearance).
    static const ControlPalette& forAppearance(const Ref<Appearance>& appearance);

    using NamedColorProvider = std::function<Ref<Color>(std::string_view name)>;
    /// Installs the resolver of colour names (null: system colours only) and forgets the made
    /// palettes.
    static void setNamedColorProvider(NamedColorProvider provider);

    const Ref<Color>& color(Role role) const { return m_colors[static_cast<std::size_t>(role)]; }
    /// Different for every palette made in the process, so pictures drawn with one name it.
    std::uint64_t identity() const { return m_identity; }
    bool isDark() const { return m_dark; }
    double cornerRadius() const { return m_cornerRadius; }
    double focusRingWidth() const { return m_focusRingWidth; }
    /// What scroller knobs multiply their colour's alpha by ("ScrollerKnobAlpha"); 1 unless set.
    double scrollerKnobAlpha() const { return m_scrollerKnobAlpha; }

    /// Resolves the roles of `appearance` as described above.
    explicit ControlPalette(const Appearance& appearance);

private:
    std::array<Ref<Color>, static_cast<std::size_t>(Role::Count)> m_colors;
    double m_cornerRadius { 4 };
    double m_focusRingWidth { 3 };
    double m_scrollerKnobAlpha { 1 };
    std::uint64_t m_identity {};
    bool m_dark {};
};

} // namespace plat
