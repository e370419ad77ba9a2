#pragma once

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Forward.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/View.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Toolbar;
class ToolbarItem;

enum class ToolbarDisplayMode : int { Default = 0, IconAndLabel = 1, IconOnly = 2, LabelOnly = 3 };
enum class ToolbarSizeMode : int { Default = 0, Regular = 1, Small = 2 };

/// Identifiers of the items every toolbar knows without its delegate.
namespace ToolbarItemIdentifier {
    inline constexpr std::string_view Space = "ToolbarSpaceItem";
    inline constexpr std::string_view FlexibleSpace = "ToolbarFlexibleSpaceItem";
    inline constexpr std::string_view Separator = "ToolbarSeparatorItem";
} // namespace ToolbarItemIdentifier

// Posted with the toolbar as object; the user info holds the item under "item".
inline constexpr std::string_view ToolbarWillAddItemNotification = "ToolbarWillAddItemNotification";
inline constexpr std::string_view ToolbarDidRemoveItemNotification = "ToolbarDidRemoveItemNotification";

/// What a toolbar asks its delegate. Every call is optional: the defaults give no items.
class ToolbarDelegate {
public:
    virtual ~ToolbarDelegate() = default;
    /// A new item for the identifier; null when the delegate has none.
    virtual Ref<ToolbarItem> toolbarItemForItemIdentifier(
        Toolbar& toolbar, const std::string& identifier, bool willBeInsertedIntoToolbar);
    virtual std::vector<std::string> toolbarDefaultItemIdentifiers(Toolbar& toolbar);
    virtual std::vector<std::string> toolbarAllowedItemIdentifiers(Toolbar& toolbar);
    /// The items that stay selected when clicked (a row of pane choices).
    virtual std::vector<std::string> toolbarSelectableItemIdentifiers(Toolbar& toolbar);
};

/// One item of a toolbar: a button (image and label, sending its action to its target, or up
/// the responder chain without one) or a view. The target is weak. A button item is a button
/// element to assistive technology.
class ToolbarItem : public Object, public AccessibilityElement {
    PLAT_OBJECT(ToolbarItem, Object)
public:
    static Ref<ToolbarItem> create(std::string identifier) { return makeObject<ToolbarItem>(std::move(identifier)); }

    const std::string& itemIdentifier() const { return m_identifier; }
    Ref<Toolbar> toolbar() const { return m_toolbar.lock(); }
    const std::string& label() const { return m_label; }
    void setLabel(std::string label);
    /// The label the customisation palette shows; the label unless set.
    const std::string& paletteLabel() const { return m_paletteLabel.empty() ? m_label : m_paletteLabel; }
    void setPaletteLabel(std::string label) { m_paletteLabel = std::move(label); }
    const std::string& toolTip() const { return m_toolTip; }
    void setToolTip(std::string toolTip) { m_toolTip = std::move(toolTip); }
    const Ref<Image>& image() const { return m_image; }
    void setImage(Ref<Image> image);
    const Ref<View>& view() const { return m_view; }
    void setView(Ref<View> view);
    /// The size a view item takes; the view's frame size unless set.
    Size minSize() const;
    void setMinSize(Size size) { m_minSize = size; }
    Size maxSize() const;
    void setMaxSize(Size size) { m_maxSize = size; }
    Ref<Object> target() const { return m_target.lock(); }
    void setTarget(const Ref<Object>& target) { m_target = target; }
    Selector action() const { return m_action; }
    void setAction(Selector action) { m_action = action; }
    std::int64_t tag() const { return m_tag; }
    void setTag(std::int64_t tag) { m_tag = tag; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    /// Whether `validate` asks the target; YES by default.
    bool autovalidates() const { return m_autovalidates; }
    void setAutovalidates(bool autovalidates) { m_autovalidates = autovalidates; }
    /// Enables the item when its action has a target that does not refuse it (the target's
    /// `validateUserInterfaceItem:` when it answers that); view items keep their state.
    virtual void validate();
    /// Sends the action as a click on the item does.
    void performAction();

    std::vector<std::string> accessibilityAttributeNames() override;
    Value accessibilityAttributeValue(std::string_view attribute) override;
    std::vector<std::string> accessibilityActionNames() override;
    void accessibilityPerformAction(std::string_view action) override;
    bool accessibilityIsIgnored() override;

protected:
    explicit ToolbarItem(std::string identifier)
        : m_identifier(std::move(identifier))
    {
    }

private:
    friend class Toolbar;
    void changed();

    std::string m_identifier;
    Weak<Toolbar> m_toolbar;
    std::string m_label;
    std::string m_paletteLabel;
    std::string m_toolTip;
    Ref<Image> m_image;
    Ref<View> m_view;
    Size m_minSize;
    Size m_maxSize;
    Weak<Object> m_target;
    Selector m_action;
    std::int64_t m_tag {};
    bool m_enabled { true };
    bool m_autovalidates { true };
};

/// The strip under a window's title that shows its toolbar's items. It keeps the colour the
/// labels are smoothed against.
class ToolbarView : public View {
    PLAT_OBJECT(ToolbarView, View)
public:
    static Ref<ToolbarView> create(const Ref<Toolbar>& toolbar) { return makeObject<ToolbarView>(toolbar); }

    Ref<Toolbar> toolbar() const { return m_toolbar.lock(); }
    const Ref<Color>& fontSmoothingBackgroundColor() const { return m_smoothingColor; }
    void setFontSmoothingBackgroundColor(Ref<Color> color) { m_smoothingColor = std::move(color); }
    /// Places the items (and their views) along the strip; flexible spaces share what is left.
    void layoutItems();
    /// The rectangle of each visible item, in order.
    const std::vector<Rect>& itemRects() const { return m_itemRects; }
    /// The height the strip takes in its toolbar's display and size modes.
    static double heightFor(ToolbarDisplayMode mode, ToolbarSizeMode size);

    void drawRect(const Rect& dirtyRect) override;
    void mouseDown(const Ref<Event>& event) override;
    bool isFlipped() const override { return true; }
    /// The toolbar element; its children are the items.
    Value accessibilityAttributeValue(std::string_view attribute) override;

protected:
    explicit ToolbarView(const Ref<Toolbar>& toolbar)
        : View({})
        , m_toolbar(toolbar)
    {
    }
    void resizeSubviewsWithOldSize(Size oldSize) override;

private:
    Weak<Toolbar> m_toolbar;
    Ref<Color> m_smoothingColor;
    std::vector<Rect> m_itemRects;
};

/// The items under a window's title: made by the delegate from identifiers (the defaults the
/// first time the items are asked for), shown in a display mode, customisable. Autosaving is
/// off; the configuration dictionary is the toolbar's own, and one it cannot read is kept and
/// given back as it was. The delegate is weak; the window shows the toolbar's view.
class Toolbar : public Object {
    PLAT_OBJECT(Toolbar, Object)
public:
    static Ref<Toolbar> create(std::string identifier) { return makeObject<Toolbar>(std::move(identifier)); }

    const std::string& identifier() const { return m_identifier; }
    Ref<Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<Object>& delegate);
    Ref<Window> window() const { return m_window.lock(); }

    /// The items in order; the delegate's default items are made on the first request.
    const std::vector<Ref<ToolbarItem>>& items();
    /// The items that fit in the window's width (all while the window is unknown).
    std::vector<Ref<ToolbarItem>> visibleItems();
    /// Asks the delegate for an item (the standard spaces and separator need none) and inserts it;
    /// nothing when none comes. Indexes past the end insert at the end.
    void insertItemWithItemIdentifier(const std::string& identifier, std::size_t index);
    void removeItemAtIndex(std::size_t index);

    /// Empty when none; only selectable identifiers can be selected.
    const std::string& selectedItemIdentifier() const { return m_selected; }
    void setSelectedItemIdentifier(std::string identifier);

    ToolbarDisplayMode displayMode() const { return m_displayMode; }
    /// Ignored for a mode `_allowsDisplayMode` refuses.
    void setDisplayMode(ToolbarDisplayMode mode);
    ToolbarSizeMode sizeMode() const { return m_sizeMode; }
    void setSizeMode(ToolbarSizeMode mode);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    bool showsBaselineSeparator() const { return m_showsBaselineSeparator; }
    void setShowsBaselineSeparator(bool shows);
    bool allowsUserCustomization() const { return m_allowsCustomization; }
    void setAllowsUserCustomization(bool allows) { m_allowsCustomization = allows; }
    bool autosavesConfiguration() const { return m_autosaves; }
    void setAutosavesConfiguration(bool autosaves) { m_autosaves = autosaves; }
    /// Opens the customisation palette when customisation is allowed: here it is recorded, as
    /// there is no palette to show.
    void runCustomizationPalette(const Ref<Object>& sender);
    bool customizationPaletteIsRunning() const { return m_paletteRunning; }
    std::size_t customizationPaletteRequests() const { return m_paletteRequests; }

    /// "displayMode", "sizeMode", "isVisible" and "itemIdentifiers"; a dictionary given earlier
    /// that could not be read is answered as it was.
    Dictionary configurationDictionary();
    /// Reads those keys; NO (nothing changed, the dictionary kept) when a value has the wrong kind.
    bool setConfigurationFromDictionary(const Dictionary& configuration);

    /// Validates each visible item; windows call it after their updates.
    void validateVisibleItems();

    /// Which display modes the user may pick; every mode by default.
    virtual bool _allowsDisplayMode(ToolbarDisplayMode mode) const;
    /// The strip that shows the items.
    const Ref<ToolbarView>& _toolbarView();

protected:
    explicit Toolbar(std::string identifier)
        : m_identifier(std::move(identifier))
    {
    }

private:
    friend class Window;
    friend class ToolbarItem;
    void setWindow(const Ref<Window>& window);
    void loadDefaultItems();
    Ref<ToolbarItem> makeItem(const std::string& identifier);
    void itemsChanged();
    ToolbarDelegate* delegateInterface(Ref<Object>& keep) const;

    std::string m_identifier;
    Weak<Object> m_delegate;
    Weak<Window> m_window;
    std::vector<Ref<ToolbarItem>> m_items;
    bool m_loaded {};
    std::string m_selected;
    ToolbarDisplayMode m_displayMode { ToolbarDisplayMode::Default };
    ToolbarSizeMode m_sizeMode { ToolbarSizeMode::Default };
    bool m_visible { true };
    bool m_showsBaselineSeparator { true };
    bool m_allowsCustomization {};
    bool m_autosaves {};
    bool m_paletteRunning {};
    std::size_t m_paletteRequests {};
    std::optional<Dictionary> m_unreadConfiguration;
    Ref<ToolbarView> m_view;
};

} // namespace plat
