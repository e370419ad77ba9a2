/*
 * Supplies the defaults of an accessibility element, the walks that skip ignored elements,
 * readable names for roles and actions, and a text dump of the element tree. The helpers read
 * attributes through attributeValue(), where an override stored on the element wins over the value
 * its class computes. The tree is known only through the Parent and Children attributes, so the
 * walks follow those. The dump starts at the first unignored element and filters the children of
 * every element it prints, so ignored elements vanish while their unignored children move up.
 */
#include "Platform/UI/Accessibility.h"

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/GeometryValue.h"

#include <algorithm>
#include <array>
#include <utility>

namespace plat {

// Defaults ---------------------------------------------------------------------------------------

std::vector<std::string> AccessibilityElement::accessibilityAttributeNames()
{
    return {};
}

Value AccessibilityElement::accessibilityAttributeValue(std::string_view)
{
    return {};
}

bool AccessibilityElement::accessibilityIsAttributeSettable(std::string_view)
{
    return false;
}

void AccessibilityElement::accessibilitySetValue(const Value&, std::string_view)
{
}

std::vector<std::string> AccessibilityElement::accessibilityActionNames()
{
    return {};
}

std::string AccessibilityElement::accessibilityActionDescription(std::string_view action)
{
    return AccessibilityActionDescription(action);
}

void AccessibilityElement::accessibilityPerformAction(std::string_view)
{
}

// Ignored by default, so an element appears in the walks and the dump only once its class
// overrides this.
bool AccessibilityElement::accessibilityIsIgnored()
{
    return true;
}

// Answers with the element itself whatever the point is. The cast looks for the Object part of the
// concrete class; an element that is not an Object gives null.
Ref<Object> AccessibilityElement::accessibilityHitTest(Point)
{
    auto* object = dynamic_cast<Object*>(this);
    return object ? object->self() : nullptr;
}

Ref<Object> AccessibilityElement::accessibilityFocusedUIElement()
{
    auto* object = dynamic_cast<Object*>(this);
    return object ? object->self() : nullptr;
}

// Accepts only attributes that the element lists at the time of the call; for another name it
// stores nothing and returns false. A second call for the same attribute replaces the first value.
bool AccessibilityElement::accessibilitySetOverrideValue(const Value& value, std::string_view attribute)
{
    const std::vector<std::string> names = accessibilityAttributeNames();
    if (std::find(names.begin(), names.end(), attribute) == names.end())
        return false;
    m_overrides[std::string(attribute)] = value;
    return true;
}

// Null means either that no override exists or that null was stored as one. Storing null therefore
// brings the computed value back in attributeValue().
Value AccessibilityElement::accessibilityOverrideValue(std::string_view attribute) const
{
    auto it = m_overrides.find(attribute);
    return it == m_overrides.end() ? Value() : it->second;
}

// Gives null both for a null reference and for an object that is no accessibility element, so
// callers need a single check.
AccessibilityElement* AccessibilityElement::of(const Ref<Object>& object)
{
    return dynamic_cast<AccessibilityElement*>(object.get());
}

// Calling accessibilityAttributeValue() directly would miss the overrides, so readers of an
// element should come through here.
Value AccessibilityElement::attributeValue(const Ref<Object>& element, std::string_view attribute)
{
    AccessibilityElement* e = of(element);
    if (!e)
        return {};
    Value overridden = e->accessibilityOverrideValue(attribute);
    return overridden.isNull() ? e->accessibilityAttributeValue(attribute) : overridden;
}

// Helpers ------------------------------------------------------------------------------------------

Ref<Object> AccessibilityUnignoredAncestor(const Ref<Object>& element)
{
    // The walk begins with the element itself, so an unignored element is its own answer.
    Ref<Object> current = element;
    // Parents form a chain up to the application; the bound keeps a cycle from hanging.
    for (int depth = 0; current && depth < 10000; ++depth) {
        AccessibilityElement* e = AccessibilityElement::of(current);
        if (!e)
            return nullptr;
        if (!e->accessibilityIsIgnored())
            return current;
        current = AccessibilityElement::attributeValue(current, AccessibilityAttribute::Parent).object();
    }
    // Reached when the chain runs out of parents or the step bound is used up.
    return nullptr;
}

// Searches depth first in child order, testing an element before its children. If an ignored view
// holds an ignored group with a button, and after it an unignored image, the answer is the button.
Ref<Object> AccessibilityUnignoredDescendant(const Ref<Object>& element)
{
    AccessibilityElement* e = AccessibilityElement::of(element);
    if (!e)
        return nullptr;
    if (!e->accessibilityIsIgnored())
        return element;
    const Value children = AccessibilityElement::attributeValue(element, AccessibilityAttribute::Children);
    if (!children.isArray())
        return nullptr;
    for (const Value& child : children.arrayValue()) {
        if (Ref<Object> found = AccessibilityUnignoredDescendant(child.object()))
            return found;
    }
    return nullptr;
}

// Puts the unignored children of an ignored child in its place, at any depth, and keeps the order:
// button, ignored group (text, image), list becomes button, text, image, list. Children that are
// no accessibility elements are dropped.
Array AccessibilityUnignoredChildren(const Array& children)
{
    Array result;
    for (const Value& child : children) {
        AccessibilityElement* e = AccessibilityElement::of(child.object());
        if (!e)
            continue;
        if (!e->accessibilityIsIgnored()) {
            result.push_back(child);
            continue;
        }
        const Value inner = AccessibilityElement::attributeValue(child.object(), AccessibilityAttribute::Children);
        if (inner.isArray()) {
            for (Value& grandchild : AccessibilityUnignoredChildren(inner.arrayValue()))
                result.push_back(std::move(grandchild));
        }
    }
    return result;
}

// A known subrole decides the text whatever the role is, as it is the more specific of the two. A
// button role with the close button subrole gives "close button"; with a subrole outside the table
// it gives "button".
std::string AccessibilityRoleDescription(std::string_view role, std::string_view subrole)
{
    // The count must match the entries. One that is too large leaves pairs with empty names, and
    // such a pair would match an empty subrole and return empty text before the roles are tried.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> subroles { {
        { AccessibilitySubrole::CloseButton, "close button" },
        { AccessibilitySubrole::MinimizeButton, "minimise button" },
        { AccessibilitySubrole::ZoomButton, "zoom button" },
        { AccessibilitySubrole::StandardWindow, "standard window" },
        { AccessibilitySubrole::FloatingWindow, "floating window" },
    } };
    for (const auto& [name, text] : subroles) {
        if (name == subrole)
            return std::string(text);
    }
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 19> roles { {
        { AccessibilityRole::Application, "application" },
        { AccessibilityRole::Window, "window" },
        { AccessibilityRole::Group, "group" },
        { AccessibilityRole::Button, "button" },
        { AccessibilityRole::CheckBox, "check box" },
        { AccessibilityRole::Image, "image" },
        { AccessibilityRole::ValueIndicator, "value indicator" },
        { AccessibilityRole::LevelIndicator, "level indicator" },
        { AccessibilityRole::Handle, "handle" },
        { AccessibilityRole::StaticText, "text" },
        { AccessibilityRole::TextField, "text field" },
        { AccessibilityRole::TextArea, "text entry area" },
        { AccessibilityRole::PopUpButton, "pop up button" },
        { AccessibilityRole::ColorWell, "colour well" },
        { AccessibilityRole::List, "list" },
        { AccessibilityRole::Toolbar, "toolbar" },
        { AccessibilityRole::SplitGroup, "split group" },
        { AccessibilityRole::Splitter, "splitter" },
        { AccessibilityRole::Unknown, "unknown" },
    } };
    for (const auto& [name, text] : roles) {
        if (name == role)
            return std::string(text);
    }
    return "unknown";
}

std::string AccessibilityActionDescription(std::string_view action)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> actions { {
        { AccessibilityAction::Press, "press" },
        { AccessibilityAction::Increment, "increment" },
        { AccessibilityAction::Decrement, "decrement" },
        { AccessibilityAction::Confirm, "confirm" },
        { AccessibilityAction::Cancel, "cancel" },
        { AccessibilityAction::ShowMenu, "show menu" },
        { AccessibilityAction::Raise, "raise" },
    } };
    for (const auto& [name, text] : actions) {
        if (name == action)
            return std::string(text);
    }
    // An action outside the table is described by its own name.
    return std::string(action);
}

// The tree as text -------------------------------------------------------------------------------

namespace {

    // Puts a backslash before quotes and backslashes, and turns a newline into a space because the
    // dump gives each element one line.
    std::string quoted(const std::string& text)
    {
        std::string out = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c == '\n' ? ' ' : c;
        }
        return out + "\"";
    }

    // An empty string comes back as two quote marks, so describe() still prints it as a value. A
    // value that matches none of these kinds gives empty text, and describe() then leaves the
    // value out.
    std::string valueText(const Value& value)
    {
        if (value.isString())
            return quoted(value.stringValue());
        if (value.isBool())
            return value.boolValue() ? "YES" : "NO";
        if (value.isNumber())
            return formatReal(value.doubleValue());
        if (Ref<Object> object = value.object())
            return object->description();
        return {};
    }

    // Appends the element's line and then those of its children, one level deeper. `path` holds
    // the elements from the root down to the current parent, not everything seen so far: an
    // element met again beneath itself is cut off, but one that stands in two branches is printed
    // in both.
    void describe(const Ref<Object>& element, int depth, std::string& out, std::vector<const Object*>& path)
    {
        // Depths 0 to 64 are printed. The bound also ends a chain that keeps yielding new objects,
        // which the path check cannot catch.
        if (!element || depth > 64 || std::find(path.begin(), path.end(), element.get()) != path.end())
            return;
        AccessibilityElement* e = AccessibilityElement::of(element);
        if (!e)
            return;
        // Needs the pop at the end. A return added in between would leave the element on the path
        // and suppress it in later branches.
        path.push_back(element.get());
        auto attribute = [&](std::string_view name) { return AccessibilityElement::attributeValue(element, name); };
        const std::vector<std::string> names = e->accessibilityAttributeNames();
        // Guards the optional attributes, which are read only when the element lists them. Role,
        // Position, Size and Children are read without it.
        auto has = [&](std::string_view name) { return std::find(names.begin(), names.end(), name) != names.end(); };
        std::string line(static_cast<std::size_t>(depth) * 2, ' ');
        const std::string role = attribute(AccessibilityAttribute::Role).stringValue();
        const std::string subrole = has(AccessibilityAttribute::Subrole)
            ? attribute(AccessibilityAttribute::Subrole).stringValue()
            : std::string();
        // An empty role is printed as the unknown role, but the role description below still
        // receives the empty string.
        line += role.empty() ? std::string(AccessibilityRole::Unknown) : role;
        if (!subrole.empty())
            line += ":" + subrole;
        if (has(AccessibilityAttribute::Title)) {
            const Value title = attribute(AccessibilityAttribute::Title);
            if (title.isString() && !title.stringValue().empty())
                line += " " + quoted(title.stringValue());
        }
        line += " (" + AccessibilityRoleDescription(role, subrole) + ")";
        if (has(AccessibilityAttribute::Value)) {
            const std::string value = valueText(attribute(AccessibilityAttribute::Value));
            if (!value.empty())
                line += " value=" + value;
        }
        if (has(AccessibilityAttribute::Description)) {
            const Value description = attribute(AccessibilityAttribute::Description);
            if (description.isString() && !description.stringValue().empty())
                line += " description=" + quoted(description.stringValue());
        }
        // A rectangle needs both parts, so the frame is left out unless position and size are both
        // geometry values.
        const auto position = objectCast<GeometryValue>(attribute(AccessibilityAttribute::Position).object());
        const auto size = objectCast<GeometryValue>(attribute(AccessibilityAttribute::Size).object());
        if (position && size)
            line += " " + stringFromRect({ position->pointValue(), size->sizeValue() });
        // An element that does not list this attribute is not reported as disabled; without the
        // check, a missing value could be read as false.
        if (has(AccessibilityAttribute::Enabled) && !attribute(AccessibilityAttribute::Enabled).boolValue())
            line += " disabled";
        if (has(AccessibilityAttribute::Focused) && attribute(AccessibilityAttribute::Focused).boolValue())
            line += " focused";
        const std::vector<std::string> actions = e->accessibilityActionNames();
        if (!actions.empty()) {
            line += " actions:";
            for (const std::string& action : actions)
                line += " " + action;
        }
        // Written before the children are visited, so a parent's line stands above theirs.
        out += line + "\n";
        const Value children = attribute(AccessibilityAttribute::Children);
        if (children.isArray()) {
            // Children of an ignored element arrive here as if they were this element's own, so
            // they are indented one level, not two.
            for (const Value& child : AccessibilityUnignoredChildren(children.arrayValue()))
                describe(child.object(), depth + 1, out, path);
        }
        path.pop_back();
    }

} // namespace

std::string AccessibilityTreeDescription(const Ref<Object>& element)
{
    std::string out;
    std::vector<const Object*> path;
    // An ignored start is replaced by its first unignored descendant, so only that branch is
    // printed, not its siblings. When there is none, describe() gets null and the result is empty.
    describe(AccessibilityUnignoredDescendant(element), 0, out, path);
    return out;
}

} // namespace plat
