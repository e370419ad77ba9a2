/*
 * Answers accessibility queries for views, windows, the application and toolbar items: which
 * attributes and actions an element has, the value of an attribute, and which element is under a
 * point or has the focus. A view works out its answers from its dynamic type, and the role found
 * there also decides whether it is ignored. Children and parents pass through the unignored
 * helpers, so ignored containers do not show up as elements themselves. Focus is resolved from the
 * application to its key window and on to that window's first responder. An attribute that does
 * not apply, or is not known, answers a null Value.
 */
#include "Platform/Graphics/GeometryValue.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Box.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ButtonCell.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/LevelIndicator.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/Toolbar.h"
#include "Platform/UI/Window.h"

#include <algorithm>

namespace plat {

namespace {

    namespace A = AccessibilityAttribute;

    // Turns a null reference into a null Value, so an absent element reads the same as an
    // unsupported attribute.
    Value elementValue(const Ref<Object>& object)
    {
        return object ? Value(object) : Value();
    }

    Array elements(const std::vector<Ref<View>>& views)
    {
        Array out;
        for (const Ref<View>& view : views) {
            // A hidden view is dropped before the ignored ones are resolved, so it is not offered
            // as a child even if its role is a known one.
            if (!view->isHidden())
                out.emplace_back(Ref<Object>(view));
        }
        return out;
    }

} // namespace

// Views --------------------------------------------------------------------------------------------

std::string View::accessibilityRole() const
{
    // The casts run in order and the first match decides, so a class matching two of them takes
    // the earlier role. New, more specific kinds belong above the kinds they derive from.
    if (const auto* button = dynamic_cast<const Button*>(this)) {
        const Ref<ButtonCell> cell = button->buttonCell();
        // A button without a cell counts as a momentary push button and so gets the Button role.
        // Switches and radio buttons both answer CheckBox.
        const ButtonType type = cell ? cell->buttonType() : ButtonType::MomentaryPushIn;
        return std::string(type == ButtonType::Switch || type == ButtonType::Radio ? AccessibilityRole::CheckBox
                                                                                   : AccessibilityRole::Button);
    }
    if (dynamic_cast<const WindowButtonView*>(this))
        return std::string(AccessibilityRole::Button);
    if (dynamic_cast<const WindowTitleField*>(this))
        return std::string(AccessibilityRole::StaticText);
    if (dynamic_cast<const ToolbarView*>(this))
        return std::string(AccessibilityRole::Toolbar);
    if (dynamic_cast<const ImageView*>(this))
        return std::string(AccessibilityRole::Image);
    if (dynamic_cast<const LevelIndicator*>(this))
        return std::string(AccessibilityRole::LevelIndicator);
    if (dynamic_cast<const TextView*>(this))
        return std::string(AccessibilityRole::TextArea);
    if (dynamic_cast<const Box*>(this))
        return std::string(AccessibilityRole::Group);
    // Unknown is the value accessibilityIsIgnored() looks for, so a plain container view drops out
    // of the tree while a Box, being a Group, stays in it.
    return std::string(AccessibilityRole::Unknown);
}

std::string View::accessibilitySubrole() const
{
    // Only the standard window buttons have a subrole here. The empty string stands for none, and
    // both the name list and the attribute value test for it.
    if (const auto* button = dynamic_cast<const WindowButtonView*>(this)) {
        switch (button->kind()) {
        case WindowButton::Close:
            return std::string(AccessibilitySubrole::CloseButton);
        case WindowButton::Miniaturize:
            return std::string(AccessibilitySubrole::MinimizeButton);
        case WindowButton::Zoom:
            return std::string(AccessibilitySubrole::ZoomButton);
        }
    }
    return {};
}

std::string View::accessibilityTitle() const
{
    if (const auto* button = dynamic_cast<const Button*>(this))
        return button->title();
    return {};
}

Value View::accessibilityValue() const
{
    // The order matters: a button that is also a Control must answer its state as an integer, not
    // its string, so the Button test comes before the Control one. Views matching none of the
    // three have a null value, which keeps the Value attribute out of their name list.
    if (const auto* title = dynamic_cast<const WindowTitleField*>(this))
        return Value(title->stringValue());
    if (const auto* button = dynamic_cast<const Button*>(this))
        return Value(static_cast<std::int64_t>(button->state()));
    if (const auto* control = dynamic_cast<const Control*>(this))
        return Value(control->stringValue());
    return {};
}

bool View::accessibilityIsEnabled() const
{
    if (const auto* control = dynamic_cast<const Control*>(this))
        return control->isEnabled();
    // A view that is not a control has no enabled state of its own and counts as enabled.
    return true;
}

bool View::accessibilityIsIgnored()
{
    // Rests on the role alone. Being hidden plays no part here, as elements() filters hidden views
    // separately.
    return accessibilityRole() == AccessibilityRole::Unknown;
}

std::vector<std::string> View::accessibilityAttributeNames()
{
    // These names are listed for each view. Subrole, Title and Value are added below only when the
    // view has something to answer for them.
    std::vector<std::string> names { std::string(A::Role), std::string(A::RoleDescription), std::string(A::Focused),
        std::string(A::Parent), std::string(A::Window), std::string(A::TopLevelUIElement), std::string(A::Help),
        std::string(A::Position), std::string(A::Size), std::string(A::Description), std::string(A::Enabled),
        std::string(A::Children) };
    // Position 2 puts Subrole right after Role and RoleDescription, so those two must stay first
    // in the list above. A close button's list thus begins Role, RoleDescription, Subrole,
    // Focused.
    if (!accessibilitySubrole().empty())
        names.insert(names.begin() + 2, std::string(A::Subrole));
    if (!accessibilityTitle().empty())
        names.emplace_back(A::Title);
    if (!accessibilityValue().isNull())
        names.emplace_back(A::Value);
    return names;
}

Value View::accessibilityAttributeValue(std::string_view attribute)
{
    if (attribute == A::Role)
        return Value(accessibilityRole());
    if (attribute == A::Subrole) {
        const std::string subrole = accessibilitySubrole();
        // An empty subrole is answered as null rather than as an empty string, in step with the
        // name list, which leaves it out. Title and Help do the same below.
        return subrole.empty() ? Value() : Value(subrole);
    }
    if (attribute == A::RoleDescription)
        return Value(AccessibilityRoleDescription(accessibilityRole(), accessibilitySubrole()));
    if (attribute == A::Title) {
        const std::string title = accessibilityTitle();
        return title.empty() ? Value() : Value(title);
    }
    if (attribute == A::Value)
        return accessibilityValue();
    if (attribute == A::Help)
        return toolTip().empty() ? Value() : Value(toolTip());
    if (attribute == A::Enabled)
        return Value(accessibilityIsEnabled());
    if (attribute == A::Focused) {
        Ref<Window> w = window();
        // True only for the first responder itself; a view that merely contains the first
        // responder is not focused. Whether the window is key is not considered.
        return Value(w && w->firstResponder().get() == this);
    }
    if (attribute == A::Parent) {
        // The search for an unignored parent starts at the superview. A view with no superview has
        // its window as parent, or null when it is in no window either.
        Ref<View> up = superview();
        return elementValue(up ? AccessibilityUnignoredAncestor(up) : Ref<Object>(window()));
    }
    if (attribute == A::Window || attribute == A::TopLevelUIElement)
        return elementValue(window());
    if (attribute == A::Children)
        return Value(AccessibilityUnignoredChildren(elements(subviews())));
    if (attribute == A::Position || attribute == A::Size) {
        // Converts from the view's own bounds to window coordinates, then to the screen. Position
        // and Size come from the same converted rectangle, so scaling between view and window
        // shows in the size too. Without a window the last step is left out.
        Rect onScreen = convertRectToView(bounds(), nullptr);
        if (Ref<Window> w = window())
            onScreen = w->convertRectToScreen(onScreen);
        return attribute == A::Position ? Value(GeometryValue::create(onScreen.origin))
                                        : Value(GeometryValue::create(onScreen.size));
    }
    return {};
}

std::vector<std::string> View::accessibilityActionNames()
{
    // The kinds listed here must match those handled in accessibilityPerformAction(), otherwise a
    // view would offer a press that does nothing.
    if (dynamic_cast<const Button*>(this) || dynamic_cast<const WindowButtonView*>(this))
        return { std::string(AccessibilityAction::Press) };
    return {};
}

void View::accessibilityPerformAction(std::string_view action)
{
    if (action != AccessibilityAction::Press)
        return;
    // Holds a reference for the length of the click, since the action it runs may remove this view
    // and drop the last other reference.
    Ref<View> keep = selfAs<View>();
    if (auto* button = dynamic_cast<Button*>(this)) {
        button->performClick(nullptr);
    } else if (auto* standard = dynamic_cast<WindowButtonView*>(this)) {
        standard->performClick();
    }
}

Ref<Object> View::accessibilityHitTest(Point point)
{
    // The point is in screen coordinates. With a window, the search covers its whole frame view,
    // not just this view, so the answer can lie outside this view's subtree. Without a window, the
    // search starts here and takes the point as it is.
    Ref<Window> w = window();
    Ref<View> root = w ? Ref<View>(w->frameView()) : selfAs<View>();
    const Point base = w ? w->convertPointFromScreen(point) : point;
    // hitTest() is given the point in the coordinates of the root's superview, so the window point
    // is converted when there is one. A root without a superview takes the window point directly.
    Ref<View> hit = root->hitTest(root->superview() ? root->superview()->convertPointFromView(base, nullptr) : base);
    // A miss falls back to this view, and either result is then resolved to an element that is not
    // ignored.
    return AccessibilityUnignoredAncestor(hit ? Ref<Object>(hit) : self());
}

// Windows ----------------------------------------------------------------------------------------

std::vector<std::string> Window::accessibilityAttributeNames()
{
    // The list is fixed, and each name in it has a branch in accessibilityAttributeValue(); keep
    // the two together when adding one.
    return { std::string(A::Role), std::string(A::RoleDescription), std::string(A::Subrole), std::string(A::Title),
        std::string(A::Focused), std::string(A::Main), std::string(A::Minimized), std::string(A::Parent),
        std::string(A::Children), std::string(A::Position), std::string(A::Size), std::string(A::Window),
        std::string(A::TopLevelUIElement) };
}

Value Window::accessibilityAttributeValue(std::string_view attribute)
{
    if (attribute == A::Role)
        return Value(std::string(AccessibilityRole::Window));
    // Any level from Floating upwards counts as floating; only the levels below it are standard
    // windows.
    if (attribute == A::Subrole)
        return Value(std::string(m_level >= WindowLevel::Floating ? AccessibilitySubrole::FloatingWindow
                                                                  : AccessibilitySubrole::StandardWindow));
    // Asks this same method for the subrole, so the description cannot disagree with the Subrole
    // attribute.
    if (attribute == A::RoleDescription)
        return Value(AccessibilityRoleDescription(
            AccessibilityRole::Window, accessibilityAttributeValue(A::Subrole).stringValue()));
    if (attribute == A::Title)
        return Value(m_title);
    if (attribute == A::Focused)
        return Value(isKeyWindow());
    if (attribute == A::Main)
        return Value(isMainWindow());
    if (attribute == A::Minimized)
        return Value(m_miniaturized);
    if (attribute == A::Parent) {
        // With no application object the window has no parent, and the answer is null.
        Ref<Application> app = Application::sharedIfExists();
        return app ? Value(Ref<Object>(app)) : Value();
    }
    if (attribute == A::Children) {
        // The title bar's parts first, in reading order, then the content.
        std::vector<Ref<View>> views = m_frameView->subviews();
        // Works on a copy of the list, so the real subview order is untouched. The stable form
        // keeps the title bar's parts in their relative order: content, close, title becomes
        // close, title, content.
        std::stable_partition(views.begin(), views.end(), [&](const Ref<View>& v) { return v != contentView(); });
        return Value(AccessibilityUnignoredChildren(elements(views)));
    }
    if (attribute == A::Position)
        return Value(GeometryValue::create(m_frame.origin));
    if (attribute == A::Size)
        return Value(GeometryValue::create(m_frame.size));
    // A window is its own window and its own top-level element.
    if (attribute == A::Window || attribute == A::TopLevelUIElement)
        return Value(self());
    return {};
}

std::vector<std::string> Window::accessibilityActionNames()
{
    return { std::string(AccessibilityAction::Raise) };
}

void Window::accessibilityPerformAction(std::string_view action)
{
    if (action == AccessibilityAction::Raise)
        makeKeyAndOrderFront(nullptr);
}

Ref<Object> Window::accessibilityHitTest(Point point)
{
    // The point stays in screen coordinates here, because the frame view converts it through its
    // window.
    return m_frameView->accessibilityHitTest(point);
}

Ref<Object> Window::accessibilityFocusedUIElement()
{
    Ref<Responder> responder = firstResponder();
    // When the window is its own first responder it must answer itself here; asking the responder
    // would call this method again without end.
    if (!responder || responder.get() == this)
        return self();
    // The responder is asked rather than used directly, so it can name an element inside itself as
    // the focused one.
    return AccessibilityUnignoredAncestor(responder->accessibilityFocusedUIElement());
}

// The application ----------------------------------------------------------------------------------

std::vector<std::string> Application::accessibilityAttributeNames()
{
    return { std::string(A::Role), std::string(A::RoleDescription), std::string(A::Title), std::string(A::Children),
        std::string(A::Windows), std::string(A::FocusedWindow), std::string(A::FocusedUIElement) };
}

Value Application::accessibilityAttributeValue(std::string_view attribute)
{
    if (attribute == A::Role)
        return Value(std::string(AccessibilityRole::Application));
    if (attribute == A::RoleDescription)
        return Value(AccessibilityRoleDescription(AccessibilityRole::Application));
    // Children and Windows give the same list, in the order of orderedWindows().
    if (attribute == A::Children || attribute == A::Windows) {
        Array windows;
        for (const Ref<Window>& window : orderedWindows())
            windows.emplace_back(Ref<Object>(window));
        return Value(std::move(windows));
    }
    if (attribute == A::FocusedWindow)
        return elementValue(keyWindow());
    if (attribute == A::FocusedUIElement)
        return elementValue(accessibilityFocusedUIElement());
    return {};
}

Ref<Object> Application::accessibilityFocusedUIElement()
{
    Ref<Window> key = keyWindow();
    // Without a key window, the application itself is the focused element.
    return key ? key->accessibilityFocusedUIElement() : self();
}

// Toolbars -----------------------------------------------------------------------------------------

Value ToolbarView::accessibilityAttributeValue(std::string_view attribute)
{
    // Only the children differ from those of an ordinary view; everything else comes from View.
    if (attribute != A::Children)
        return View::accessibilityAttributeValue(attribute);
    Array children;
    if (Ref<Toolbar> bar = toolbar()) {
        for (const Ref<ToolbarItem>& item : bar->items()) {
            // An item with its own view is represented by that view, and the item is passed over.
            // Other items stand for themselves unless they are spaces or separators. Without a
            // toolbar the list is empty.
            if (item->view())
                children.emplace_back(Ref<Object>(item->view()));
            else if (!item->accessibilityIsIgnored())
                children.emplace_back(Ref<Object>(item));
        }
    }
    return Value(AccessibilityUnignoredChildren(children));
}

std::vector<std::string> ToolbarItem::accessibilityAttributeNames()
{
    // Toolbar items are not views, so they carry their own shorter list, without Children, Focused
    // or Window.
    return { std::string(A::Role), std::string(A::RoleDescription), std::string(A::Title), std::string(A::Help),
        std::string(A::Enabled), std::string(A::Parent), std::string(A::Position), std::string(A::Size) };
}

Value ToolbarItem::accessibilityAttributeValue(std::string_view attribute)
{
    Ref<Toolbar> bar = toolbar();
    if (attribute == A::Role)
        return Value(std::string(AccessibilityRole::Button));
    if (attribute == A::RoleDescription)
        return Value(AccessibilityRoleDescription(AccessibilityRole::Button));
    if (attribute == A::Title)
        return Value(m_label);
    if (attribute == A::Help)
        return m_toolTip.empty() ? Value() : Value(m_toolTip);
    if (attribute == A::Enabled)
        return Value(m_enabled);
    if (attribute == A::Parent)
        return bar ? Value(Ref<Object>(bar->_toolbarView())) : Value();
    if ((attribute == A::Position || attribute == A::Size) && bar) {
        const Ref<ToolbarView>& strip = bar->_toolbarView();
        const auto& items = bar->items();
        // The strip's rectangles run parallel to the toolbar's items, so the item's index picks
        // its rectangle: the third item uses itemRects()[2]. If only two rectangles exist, index 2
        // is out of range and the answer is null. The same check must come before the lookup
        // below.
        auto it = std::find(items.begin(), items.end(), selfAs<ToolbarItem>());
        const auto index = static_cast<std::size_t>(it - items.begin());
        if (index >= strip->itemRects().size())
            return {};
        // Takes the same path as a view's position: strip to window, then window to screen if
        // there is one.
        Rect onScreen = strip->convertRectToView(strip->itemRects()[index], nullptr);
        if (Ref<Window> w = strip->window())
            onScreen = w->convertRectToScreen(onScreen);
        return attribute == A::Position ? Value(GeometryValue::create(onScreen.origin))
                                        : Value(GeometryValue::create(onScreen.size));
    }
    return {};
}

std::vector<std::string> ToolbarItem::accessibilityActionNames()
{
    return { std::string(AccessibilityAction::Press) };
}

void ToolbarItem::accessibilityPerformAction(std::string_view action)
{
    if (action == AccessibilityAction::Press)
        performAction();
}

bool ToolbarItem::accessibilityIsIgnored()
{
    // An item with a view is ignored because ToolbarView lists the view in its place; listing both
    // would show one control twice. Spaces and separators are left out by identifier.
    return m_view || m_identifier == ToolbarItemIdentifier::Space
        || m_identifier == ToolbarItemIdentifier::FlexibleSpace || m_identifier == ToolbarItemIdentifier::Separator;
}

} // namespace plat
