#pragma once

#include "Platform/Foundation/Badge.h"
#include "Platform/UI/Control.h"

namespace plat {

class ColorPanel;

/// What a colour well takes colours from: the shared colour panel, a picker, any object with a
/// colour of its own.
class ColorSource {
public:
    virtual ~ColorSource() = default;
    /// The colour on offer; null when there is none.
    virtual Ref<Color> color() const = 0;
};

/// A control that shows a colour and edits it through the shared colour panel. A click on a
/// bordered well toggles its activation; an active well is the panel's target and takes every
/// colour the user picks there (sending its action). Activating exclusively deactivates every
/// other well. Wells are tracked weakly; the panel is made only when a well is activated.
class ColorWell : public Control {
    PLAT_OBJECT(ColorWell, Control)
public:
    /// A bordered, inactive well showing white.
    static Ref<ColorWell> create(const Rect& frame) { return makeControl<ColorWell>(frame); }
    static Ref<ColorWell> createWithCoder(Coder& coder);

    const Ref<Color>& color() const { return m_color; }
    /// Shows the colour (null is ignored); an active well gives it to the panel too.
    virtual void setColor(Ref<Color> color);
    virtual bool isBordered() const { return m_bordered; }
    virtual void setBordered(bool bordered);

    bool isActive() const { return m_active; }
    /// Makes the well the panel's target, first deactivating every other well when `exclusive`,
    /// and brings the panel forward when `_shouldOrderFront` agrees.
    virtual void activate(bool exclusive);
    /// Ends the activation; the panel loses its target when it was this well.
    virtual void deactivate();

    /// The border (when bordered), then `drawWellInside` over the inside.
    void drawRect(const Rect& dirtyRect) override;
    /// Fills `insideRect` with the colour: a colour that is not opaque over a checkerboard, so
    /// its transparency shows.
    virtual void drawWellInside(const Rect& insideRect);
    bool isOpaque() const override { return m_bordered; }
    /// Wells measure their parts from the bottom edge up.
    bool isFlipped() const override { return false; }

    /// On an enabled, bordered well: deactivates an active well; activates an inactive one,
    /// exclusively unless Shift is held.
    void mouseDown(const Ref<Event>& event) override;

    /// Takes the sender's colour (when it is a `ColorSource` with a colour) and, when asked, sends
    /// the action. Answers whether a colour was taken.
    virtual bool _takeColorFrom(const Ref<Object>& sender, bool sendAction);
    /// The panel hands the user's colours to its target well through this call.
    void takeColorFromPanel(Badge<ColorPanel>, const Ref<ColorPanel>& panel);

    void encodeWithCoder(Coder& coder) const override;

protected:
    explicit ColorWell(const Rect& frame);
    bool initWithCoder(Coder& coder);
    /// Asked on activation whether the panel comes forward; YES by default.
    virtual bool _shouldOrderFront() const { return true; }

private:
    Ref<Color> m_color;
    bool m_bordered { true };
    bool m_active {};
};

} // namespace plat
