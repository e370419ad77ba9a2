#pragma once

#include "Platform/UI/Box.h"

/// The framework's box: enabled as its title cell is, a border colour that cannot be changed, a
/// background colour kept for subclasses and hosts (the box's drawing does not read it), and
/// separators drawn by the subclass's own `drawRect`. It reads older archives whose title cell was
/// archived under the framework's old title-cell class name. The base of the about panel's
/// separator.
class HCBox : public plat::Box {
    PLAT_OBJECT(HCBox, plat::Box)
public:
    static plat::Ref<HCBox> create(const plat::Rect& frame);
    /// Reads the title cell archived as "_NSQorBoxTitleCell" as the platform's text field cell
    /// ("NSTextFieldCell"), for the rest of that archive; a coder that can map neither way reads
    /// without the mapping.
    static plat::Ref<HCBox> createWithCoder(plat::Coder& coder);

    /// The title cell's enabled state.
    bool isEnabled() const { return titleCell()->isEnabled(); }
    /// Changes the title cell's state and redisplays, only when it differs.
    void setEnabled(bool enabled);
    /// Ignored: the border keeps its colour.
    void setBorderColor(plat::Ref<plat::Color> color) override;
    const plat::Ref<plat::Color>& backgroundColor() const { return m_backgroundColor; }
    /// Keeps its own copy of the colour.
    void setBackgroundColor(const plat::Ref<plat::Color>& color);

protected:
    explicit HCBox(const plat::Rect& frame)
        : Box(frame)
    {
    }
    /// Hands the separator's rectangle to `drawRect`, where a subclass draws it.
    void drawSeparator(const plat::Rect& rect) override;

private:
    plat::Ref<plat::Color> m_backgroundColor;
};
