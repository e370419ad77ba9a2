#pragma once

#include "Platform/UI/ButtonCell.h"
#include "Platform/UI/Control.h"

#include <string>
#include <string_view>

namespace plat {

/// A button: a control whose cell is a `ButtonCell` (its class's cell class). Push buttons,
/// on/off buttons, check boxes and radio buttons differ by type. Radio buttons with one action in
/// one superview act as a group: the one clicked on turns the others off before its action goes
/// out. A button answers its key equivalent, and a button whose border shows only under the
/// pointer keeps a tracking area over itself.
class Button : public Control {
    PLAT_OBJECT(Button, Control)
public:
    static Ref<Button> create(const Rect& frame) { return makeControl<Button>(frame); }
    static Ref<Button> createWithCoder(Coder& coder);
    /// A push button of the size its title needs, sending `action` to `target`.
    static Ref<Button> buttonWithTitle(std::string_view title, const Ref<Object>& target, Selector action);
    static Ref<Button> checkboxWithTitle(std::string_view title, const Ref<Object>& target, Selector action);
    static Ref<Button> radioButtonWithTitle(std::string_view title, const Ref<Object>& target, Selector action);
    /// A push button showing only the image.
    static Ref<Button> buttonWithImage(Ref<Image> image, const Ref<Object>& target, Selector action);
    /// A push button with the image left of the title.
    static Ref<Button> buttonWithTitleImage(
        std::string_view title, Ref<Image> image, const Ref<Object>& target, Selector action);

    /// The cell as a button cell; null when a host gave the button another kind of cell.
    Ref<ButtonCell> buttonCell() const { return objectCast<ButtonCell>(cell()); }

    std::string title() const { return cell()->title(); }
    void setTitle(std::string_view title) { cell()->setTitle(title); }
    std::string alternateTitle() const;
    void setAlternateTitle(std::string_view title);
    const Ref<Image>& image() const { return cell()->image(); }
    void setImage(Ref<Image> image) { cell()->setImage(std::move(image)); }
    Ref<Image> alternateImage() const;
    void setAlternateImage(Ref<Image> image);
    CellImagePosition imagePosition() const;
    void setImagePosition(CellImagePosition position);
    void setButtonType(ButtonType type);
    BezelStyle bezelStyle() const;
    void setBezelStyle(BezelStyle style);
    bool isBordered() const { return cell()->isBordered(); }
    void setBordered(bool bordered) { cell()->setBordered(bordered); }
    bool isTransparent() const;
    void setTransparent(bool transparent);
    bool showsBorderOnlyWhileMouseInside() const;
    void setShowsBorderOnlyWhileMouseInside(bool shows);
    std::int64_t state() const { return cell()->state(); }
    void setState(std::int64_t state) { cell()->setState(state); }
    bool allowsMixedState() const { return cell()->allowsMixedState(); }
    void setAllowsMixedState(bool allows) { cell()->setAllowsMixedState(allows); }
    void setNextState() { cell()->setNextState(); }
    std::string keyEquivalent() const;
    void setKeyEquivalent(std::string key);
    ModifierFlags keyEquivalentModifierMask() const;
    void setKeyEquivalentModifierMask(ModifierFlags mask);
    void setPeriodicDelay(double delay, double interval);
    void getPeriodicDelay(double* delay, double* interval) const { cell()->getPeriodicDelay(delay, interval); }

    /// Clicks the button when the event is its key equivalent and it is enabled and shown.
    bool performKeyEquivalent(const Ref<Event>& event) override;
    /// A radio button turning on turns its group's other buttons off first.
    bool sendAction(Selector action, const Ref<Object>& to) override;
    void updateTrackingAreas() override;
    void mouseEntered(const Ref<Event>& event) override;
    void mouseExited(const Ref<Event>& event) override;

protected:
    explicit Button(const Rect& frame);

private:
    static Ref<Button> makeTitled(std::string_view title, ButtonType type, const Ref<Object>& target, Selector action);
    void turnOffRadioGroup();

    Ref<TrackingArea> m_hoverArea;
};

} // namespace plat
