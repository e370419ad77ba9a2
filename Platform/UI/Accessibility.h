#pragma once

#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Geometry.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// Accessibility attribute names.
namespace AccessibilityAttribute {
    inline constexpr std::string_view Role = "AXRole";
    inline constexpr std::string_view RoleDescription = "AXRoleDescription";
    inline constexpr std::string_view Subrole = "AXSubrole";
    inline constexpr std::string_view Focused = "AXFocused";
    inline constexpr std::string_view Parent = "AXParent";
    inline constexpr std::string_view Window = "AXWindow";
    inline constexpr std::string_view TopLevelUIElement = "AXTopLevelUIElement";
    inline constexpr std::string_view Help = "AXHelp";
    inline constexpr std::string_view Position = "AXPosition";
    inline constexpr std::string_view Size = "AXSize";
    inline constexpr std::string_view Description = "AXDescription";
    inline constexpr std::string_view Enabled = "AXEnabled";
    inline constexpr std::string_view Title = "AXTitle";
    inline constexpr std::string_view Edited = "AXEdited";
    inline constexpr std::string_view Value = "AXValue";
    inline constexpr std::string_view ValueDescription = "AXValueDescription";
    inline constexpr std::string_view Contents = "AXContents";
    inline constexpr std::string_view Children = "AXChildren";
    inline constexpr std::string_view TitleUIElement = "AXTitleUIElement";
    inline constexpr std::string_view SelectedText = "AXSelectedText";
    inline constexpr std::string_view SelectedTextRange = "AXSelectedTextRange";
    inline constexpr std::string_view NumberOfCharacters = "AXNumberOfCharacters";
    inline constexpr std::string_view VisibleCharacterRange = "AXVisibleCharacterRange";
    inline constexpr std::string_view InsertionPointLineNumber = "AXInsertionPointLineNumber";
    inline constexpr std::string_view PlaceholderValue = "AXPlaceholderValue";
    inline constexpr std::string_view VisibleChildren = "AXVisibleChildren";
    inline constexpr std::string_view SelectedChildren = "AXSelectedChildren";
    inline constexpr std::string_view Orientation = "AXOrientation";
    inline constexpr std::string_view FocusedUIElement = "AXFocusedUIElement";
    inline constexpr std::string_view Splitters = "AXSplitters";
    inline constexpr std::string_view PreviousContents = "AXPreviousContents";
    inline constexpr std::string_view NextContents = "AXNextContents";
    inline constexpr std::string_view Identifier = "AXIdentifier";
    inline constexpr std::string_view Main = "AXMain";
    inline constexpr std::string_view Minimized = "AXMinimized";
    inline constexpr std::string_view Windows = "AXWindows";
    inline constexpr std::string_view FocusedWindow = "AXFocusedWindow";
} // namespace AccessibilityAttribute

/// Accessibility roles.
namespace AccessibilityRole {
    inline constexpr std::string_view Application = "AXApplication";
    inline constexpr std::string_view Window = "AXWindow";
    inline constexpr std::string_view Group = "AXGroup";
    inline constexpr std::string_view Button = "AXButton";
    inline constexpr std::string_view CheckBox = "AXCheckBox";
    inline constexpr std::string_view Image = "AXImage";
    inline constexpr std::string_view ValueIndicator = "AXValueIndicator";
    inline constexpr std::string_view LevelIndicator = "AXLevelIndicator";
    inline constexpr std::string_view Handle = "AXHandle";
    inline constexpr std::string_view StaticText = "AXStaticText";
    inline constexpr std::string_view TextField = "AXTextField";
    inline constexpr std::string_view TextArea = "AXTextArea";
    inline constexpr std::string_view PopUpButton = "AXPopUpButton";
    inline constexpr std::string_view ColorWell = "AXColorWell";
    inline constexpr std::string_view List = "AXList";
    inline constexpr std::string_view Toolbar = "AXToolbar";
    inline constexpr std::string_view SplitGroup = "AXSplitGroup";
    inline constexpr std::string_view Splitter = "AXSplitter";
    inline constexpr std::string_view Unknown = "AXUnknown";
} // namespace AccessibilityRole

namespace AccessibilitySubrole {
    inline constexpr std::string_view CloseButton = "AXCloseButton";
    inline constexpr std::string_view MinimizeButton = "AXMinimizeButton";
    inline constexpr std::string_view ZoomButton = "AXZoomButton";
    inline constexpr std::string_view StandardWindow = "AXStandardWindow";
    inline constexpr std::string_view FloatingWindow = "AXFloatingWindow";
} // namespace AccessibilitySubrole

namespace AccessibilityAction {
    inline constexpr std::string_view Press = "AXPress";
    inline constexpr std::string_view Increment = "AXIncrement";
    inline constexpr std::string_view Decrement = "AXDecrement";
    inline constexpr std::string_view Confirm = "AXConfirm";
    inline constexpr std::string_view Cancel = "AXCancel";
    inline constexpr std::string_view ShowMenu = "AXShowMenu";
    inline constexpr std::string_view Raise = "AXRaise";
} // namespace AccessibilityAction

/// What an object answers to assistive technology: attributes by name, settable ones, actions, and
/// whether it is ignored (seen through to its children). Values are plain values; elements in them
/// (parent, children, window) are objects. Responders answer it with their defaults; other objects
/// adopt it. An override value set on an element answers its attribute before anything else.
class AccessibilityElement {
public:
    virtual ~AccessibilityElement() = default;

    /// The attribute names, in order; none by default.
    virtual std::vector<std::string> accessibilityAttributeNames();
    /// The attribute's value; null for attributes the element does not have.
    virtual Value accessibilityAttributeValue(std::string_view attribute);
    virtual bool accessibilityIsAttributeSettable(std::string_view attribute);
    /// Ignored unless the element says otherwise.
    virtual void accessibilitySetValue(const Value& value, std::string_view attribute);
    virtual std::vector<std::string> accessibilityActionNames();
    /// The standard description of the action by default.
    virtual std::string accessibilityActionDescription(std::string_view action);
    virtual void accessibilityPerformAction(std::string_view action);
    /// YES by default: an element that says nothing of itself is seen through.
    virtual bool accessibilityIsIgnored();
    /// The deepest element at the screen point; the receiver by default.
    virtual Ref<Object> accessibilityHitTest(Point point);
    /// The element with the keyboard focus at or under the receiver; the receiver by default.
    virtual Ref<Object> accessibilityFocusedUIElement();

    /// Answers `value` for the attribute from now on; NO when the element has no such attribute.
    bool accessibilitySetOverrideValue(const Value& value, std::string_view attribute);
    /// The override value, or null.
    Value accessibilityOverrideValue(std::string_view attribute) const;

    /// The attribute through the override value first: what assistive technology reads.
    static Value attributeValue(const Ref<Object>& element, std::string_view attribute);
    static AccessibilityElement* of(const Ref<Object>& object);

private:
    std::map<std::string, Value, std::less<>> m_overrides;
};

/// The element itself when it is not ignored, else its nearest unignored ancestor (along Parent).
Ref<Object> AccessibilityUnignoredAncestor(const Ref<Object>& element);
/// The element itself when not ignored, else the first unignored element below it (depth first).
Ref<Object> AccessibilityUnignoredDescendant(const Ref<Object>& element);
/// The children with each ignored one replaced by its own unignored children.
Array AccessibilityUnignoredChildren(const Array& children);
/// "button", "close button", "group" …; for an unknown role, "unknown".
std::string AccessibilityRoleDescription(std::string_view role, std::string_view subrole = {});
/// "press", "increment" …; the action's own name for one without a standard description.
std::string AccessibilityActionDescription(std::string_view action);

/// The element's tree as text, one line per element, children indented by two spaces:
///     AXWindow "Inspector" (window) {{100, 600}, {320, 240}} focused
/// with subrole, title, value and description where present, the frame in screen points (y up)
/// and the actions. Ignored elements are seen through.
std::string AccessibilityTreeDescription(const Ref<Object>& element);

} // namespace plat
