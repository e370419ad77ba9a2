/*
 * Answers accessibility questions for a part of the interface that has no view of its own. Each
 * question goes to the delegate first, which is the parent unless another is set, and falls back
 * to defaults chosen by role. The names an element lists and the values it gives are tied
 * together: a listed name that ends up without an answer is reported as a failure. Parent and
 * delegate are weak, so either may vanish between calls, and each call takes a strong reference to
 * the delegate before using it. Equality, hash and description are built from the role, the parent
 * and the context.
 */
#include "Framework/Controls/HCSyntheticUIElement.h"

#include "Framework/Controls/HCAccessibility.h"
#include "Framework/Core/HCClass.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Text.h"

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace plat;
namespace A = AccessibilityAttribute;

HC_DEFINE_CLASS(HCSyntheticUIElement)

namespace {

constexpr std::string_view SourcePath = "Framework/HCSyntheticUIElement";

std::vector<std::string> names(std::initializer_list<std::string_view> list)
{
    // Each view is copied into a string of its own, so the list does not lean on the caller's
    // storage.
    return { list.begin(), list.end() };
}

// The ten attributes every list starts with.
std::vector<std::string> standardPlus(std::initializer_list<std::string_view> extra)
{
    std::vector<std::string> list = names({ A::Role, A::RoleDescription, A::Focused, A::Parent, A::Window,
        A::TopLevelUIElement, A::Help, A::Position, A::Size, A::Description });
    list.insert(list.end(), extra.begin(), extra.end());
    return list;
}

bool contains(const std::vector<std::string>& list, std::string_view name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

std::string pointerText(const void* pointer)
{
    // Room for a 64-bit address in the usual form: "0x", sixteen digits and the terminator take 19
    // bytes. A longer form would be cut short by snprintf, not overrun the buffer.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", pointer);
    return buffer;
}

} // namespace

// Delegate defaults --------------------------------------------------------------------------------

std::optional<std::vector<std::string>> HCSyntheticUIElementDelegate::syntheticUIElementAttributeNames(
    HCSyntheticUIElement&)
{
    // No value means "no answer" and sends the element to its list by role. An empty list would be
    // an answer: an element with no attributes.
    return std::nullopt;
}
Value HCSyntheticUIElementDelegate::syntheticUIElementAttributeValue(HCSyntheticUIElement&, std::string_view)
{
    return {};
}
std::optional<bool> HCSyntheticUIElementDelegate::syntheticUIElementIsAttributeSettable(
    HCSyntheticUIElement&, std::string_view)
{
    return std::nullopt;
}
void HCSyntheticUIElementDelegate::syntheticUIElementSetValue(HCSyntheticUIElement&, const Value&, std::string_view)
{
}
std::optional<std::vector<std::string>> HCSyntheticUIElementDelegate::syntheticUIElementActions(HCSyntheticUIElement&)
{
    return std::nullopt;
}
std::optional<std::string> HCSyntheticUIElementDelegate::syntheticUIElementActionDescription(
    HCSyntheticUIElement&, std::string_view)
{
    return std::nullopt;
}
bool HCSyntheticUIElementDelegate::syntheticUIElementPerformAction(HCSyntheticUIElement&, std::string_view)
{
    // False makes accessibilityPerformAction report the action as unimplemented, so a delegate
    // that offers actions has to override this too.
    return false;
}

// Making -------------------------------------------------------------------------------------------

HCSyntheticUIElement::HCSyntheticUIElement(std::string role, const Ref<Object>& parent, void* contextInfo,
    Ref<Object> contextObject, std::uint64_t contextIndex)
    : m_role(std::move(role))
    , m_contextInfo(contextInfo)
    , m_contextObject(std::move(contextObject))
    , m_contextIndex(contextIndex)
    , m_parent(parent)
    , m_delegate(parent)
{
}

// The constructor stores the parent as the delegate too, so a parent that implements the delegate
// interface answers at once. Each of the three factories fills one context and leaves the others
// at null or NotFound, which description relies on to pick the one to print.
Ref<HCSyntheticUIElement> HCSyntheticUIElement::elementWithRoleParentContextInfo(
    std::string role, const Ref<Object>& parent, void* contextInfo)
{
    return makeObject<HCSyntheticUIElement>(std::move(role), parent, contextInfo, nullptr, NotFound);
}

Ref<HCSyntheticUIElement> HCSyntheticUIElement::elementWithRoleParentContextObject(
    std::string role, const Ref<Object>& parent, Ref<Object> contextObject)
{
    return makeObject<HCSyntheticUIElement>(std::move(role), parent, nullptr, std::move(contextObject), NotFound);
}

Ref<HCSyntheticUIElement> HCSyntheticUIElement::elementWithRoleParentContextIndex(
    std::string role, const Ref<Object>& parent, std::uint64_t contextIndex)
{
    return makeObject<HCSyntheticUIElement>(std::move(role), parent, nullptr, nullptr, contextIndex);
}

// Gives the delegate's interface, or null when the delegate is gone or does not implement it. The
// plain pointer is good only while `keep` lives, so callers declare `keep` outside the block that
// uses the pointer.
HCSyntheticUIElementDelegate* HCSyntheticUIElement::delegateInterface(Ref<Object>& keep) const
{
    keep = delegate();
    return dynamic_cast<HCSyntheticUIElementDelegate*>(keep.get());
}

// Attribute names ----------------------------------------------------------------------------------

const std::vector<std::string>& HCSyntheticUIElement::standardAttributeNames()
{
    static const std::vector<std::string> s_names = standardPlus({});
    return s_names;
}

const std::vector<std::string>& HCSyntheticUIElement::handleAttributeNames()
{
    return standardAttributeNames();
}

const std::vector<std::string>& HCSyntheticUIElement::buttonAttributeNames()
{
    static const std::vector<std::string> s_names = standardPlus({ A::Enabled, A::Title });
    return s_names;
}

const std::vector<std::string>& HCSyntheticUIElement::_specializedButtonAttributeNames()
{
    // Written out rather than built on the ten standard names, because this list has Subrole and
    // leaves out Description.
    static const std::vector<std::string> s_names = names({ A::Role, A::RoleDescription, A::Subrole, A::Focused,
        A::Parent, A::Window, A::TopLevelUIElement, A::Help, A::Position, A::Size, A::Enabled });
    return s_names;
}

const std::vector<std::string>& HCSyntheticUIElement::_closeButtonAttributeNames()
{
    // Works on a copy, so the shared list of eleven names stays as it is and the close button gets
    // twelve.
    static const std::vector<std::string> s_names = [] {
        std::vector<std::string> list = _specializedButtonAttributeNames();
        list.emplace_back(A::Edited);
        return list;
    }();
    return s_names;
}

// A plain button lists Title and Description; a button with a subrole lists Subrole instead of
// both. Only the close button adds Edited to that.
const std::vector<std::string>& HCSyntheticUIElement::_buttonAttributeNames(std::string_view subrole)
{
    if (subrole.empty())
        return buttonAttributeNames();
    if (subrole == AccessibilitySubrole::CloseButton)
        return _closeButtonAttributeNames();
    return _specializedButtonAttributeNames();
}

const std::vector<std::string>& HCSyntheticUIElement::imageAttributeNames()
{
    static const std::vector<std::string> s_names = standardPlus({ A::Enabled });
    return s_names;
}

const std::vector<std::string>& HCSyntheticUIElement::valueIndicatorAttributeNames()
{
    static const std::vector<std::string> s_names = standardPlus({ A::Enabled, A::Value, A::ValueDescription });
    return s_names;
}

const std::vector<std::string>& HCSyntheticUIElement::groupAttributeNames()
{
    static const std::vector<std::string> s_names = standardPlus({ A::Contents, A::Children, A::TitleUIElement });
    return s_names;
}

const std::vector<std::string>& HCSyntheticUIElement::staticTextAttributeNames()
{
    static const std::vector<std::string> s_names
        = standardPlus({ A::Value, A::Enabled, A::SelectedText, A::SelectedTextRange, A::NumberOfCharacters,
            A::VisibleCharacterRange, A::InsertionPointLineNumber, A::PlaceholderValue });
    return s_names;
}

const std::vector<std::string>& HCSyntheticUIElement::colorWellAttributeNames()
{
    static const std::vector<std::string> s_names = standardPlus({ A::Value, A::ValueDescription });
    return s_names;
}

const std::vector<std::string>& HCSyntheticUIElement::listAttributeNames()
{
    static const std::vector<std::string> s_names
        = standardPlus({ A::Children, A::VisibleChildren, A::SelectedChildren, A::Orientation });
    return s_names;
}

std::vector<std::string> HCSyntheticUIElement::accessibilityAttributeNames()
{
    Ref<Object> keep;
    // A list from the delegate replaces the role's list outright, even when it is empty; nothing
    // is merged. Without one, the role decides, and for a button the subrole as well.
    if (HCSyntheticUIElementDelegate* d = delegateInterface(keep)) {
        if (std::optional<std::vector<std::string>> list = d->syntheticUIElementAttributeNames(*this))
            return *list;
    }
    const std::string_view role = m_role;
    if (role == AccessibilityRole::Image)
        return imageAttributeNames();
    if (role == AccessibilityRole::ValueIndicator)
        return valueIndicatorAttributeNames();
    if (role == AccessibilityRole::Button)
        return _buttonAttributeNames(m_subrole);
    if (role == AccessibilityRole::Handle)
        return handleAttributeNames();
    if (role == AccessibilityRole::Group)
        return groupAttributeNames();
    if (role == AccessibilityRole::StaticText)
        return staticTextAttributeNames();
    if (role == AccessibilityRole::ColorWell)
        return colorWellAttributeNames();
    if (role == AccessibilityRole::List)
        return listAttributeNames();
    // A role with no list of its own gets the ten standard names.
    return standardAttributeNames();
}

// Attribute values ---------------------------------------------------------------------------------

Value HCSyntheticUIElement::accessibilityAttributeValue(std::string_view attribute)
{
    // Holds the element for the whole call, since delegate code may drop the last outside
    // reference to it. The helpers below also take the element as a reference.
    Ref<HCSyntheticUIElement> keepSelf = selfAs<HCSyntheticUIElement>();
    Ref<Object> keep;
    if (HCSyntheticUIElementDelegate* d = delegateInterface(keep)) {
        // Null cannot be used to blank out an attribute: it only passes the question on to the
        // defaults.
        Value value = d->syntheticUIElementAttributeValue(*this, attribute);
        if (!value.isNull())
            return value;
    }
    Value value = HCStandardAttributeValue(keepSelf, m_role, m_subrole, parent(), attribute);
    if (!value.isNull())
        return value;
    // These two may rightly be empty, so they return before the check at the end and are not
    // reported.
    if (attribute == A::Help || attribute == A::Title)
        return {};
    // An element counts as enabled until its delegate says otherwise, even for a role whose list
    // has no Enabled, such as a handle.
    if (attribute == A::Enabled)
        return Value(true);
    const std::string_view role = m_role;
    if (role == AccessibilityRole::Group) {
        if (attribute == A::Children)
            return Value(Array {});
        if (attribute == A::TitleUIElement)
            return {};
        if (attribute == A::Contents) {
            // Contents are the children without the title element: children a, b and t with title
            // t give a and b. Both are asked for through the element's general attribute call, not
            // taken from the empty defaults above.
            Array contents = AccessibilityElement::attributeValue(keepSelf, A::Children).arrayValue();
            const Value title = AccessibilityElement::attributeValue(keepSelf, A::TitleUIElement);
            if (Ref<Object> titleElement = title.object()) {
                // Compares with isEqual as well as by pointer, because the delegate may make a
                // fresh element for the same part on each request. Values that hold no object stay
                // in the list.
                std::erase_if(contents, [&](const Value& v) {
                    Ref<Object> o = v.object();
                    return o && (o == titleElement || o->isEqual(*titleElement));
                });
            }
            return Value(std::move(contents));
        }
    } else if (role == AccessibilityRole::StaticText) {
        // Text without a selection, insertion point or placeholder is normal, so these answer null
        // without a report. Value is not among them: for static text it has to come from the
        // delegate or the standard attributes.
        if (attribute == A::SelectedText || attribute == A::SelectedTextRange || attribute == A::VisibleCharacterRange
            || attribute == A::InsertionPointLineNumber || attribute == A::PlaceholderValue)
            return {};
        if (attribute == A::NumberOfCharacters) {
            // Derived from the Value attribute, so a delegate that supplies the text need not
            // count it. The count is in UTF-16 units: an "a" followed by a character outside the
            // basic plane gives 3, not 2.
            const Value text = AccessibilityElement::attributeValue(keepSelf, A::Value);
            return Value(static_cast<std::uint64_t>(utf16Length(text.stringValue())));
        }
    } else if (role == AccessibilityRole::ValueIndicator) {
        if (attribute == A::Value || attribute == A::ValueDescription)
            return {};
    }
    // Only names the element itself lists are reported; an unknown name gets a quiet null. A
    // colour well's Value, for example, has no default here, so it is reported when neither the
    // delegate nor the standard attributes supply it.
    if (contains(accessibilityAttributeNames(), attribute))
        assertionFailureInMethod("accessibilityAttributeValue:", this, SourcePath, __LINE__,
            "Unimplemented attribute: " + std::string(attribute));
    return {};
}

bool HCSyntheticUIElement::accessibilityIsAttributeSettable(std::string_view attribute)
{
    Ref<Object> keep;
    // A missing delegate and one without an opinion both come out as not settable.
    if (HCSyntheticUIElementDelegate* d = delegateInterface(keep))
        return d->syntheticUIElementIsAttributeSettable(*this, attribute).value_or(false);
    return false;
}

void HCSyntheticUIElement::accessibilitySetValue(const Value& value, std::string_view attribute)
{
    Ref<Object> keep;
    // The element stores nothing itself and does not consult accessibilityIsAttributeSettable;
    // without a delegate the value is dropped.
    if (HCSyntheticUIElementDelegate* d = delegateInterface(keep))
        d->syntheticUIElementSetValue(*this, value, attribute);
}

std::vector<std::string> HCSyntheticUIElement::accessibilityActionNames()
{
    Ref<Object> keep;
    if (HCSyntheticUIElementDelegate* d = delegateInterface(keep))
        return d->syntheticUIElementActions(*this).value_or(std::vector<std::string> {});
    return {};
}

std::string HCSyntheticUIElement::accessibilityActionDescription(std::string_view action)
{
    Ref<Object> keep;
    if (HCSyntheticUIElementDelegate* d = delegateInterface(keep)) {
        if (std::optional<std::string> text = d->syntheticUIElementActionDescription(*this, action))
            return *text;
    }
    // Reached both without a delegate and when the delegate has no text for this action.
    return AccessibilityActionDescription(action);
}

void HCSyntheticUIElement::accessibilityPerformAction(std::string_view action)
{
    // The action may lead to the element being released, yet `this` is still needed for the report
    // below.
    Ref<HCSyntheticUIElement> keepSelf = selfAs<HCSyntheticUIElement>();
    Ref<Object> keep;
    HCSyntheticUIElementDelegate* d = delegateInterface(keep);
    if (!d || !d->syntheticUIElementPerformAction(*this, action))
        assertionFailureInMethod(
            "accessibilityPerformAction:", this, SourcePath, __LINE__, "Unimplemented action: " + std::string(action));
}

// The point is not looked at: the element answers with itself even for a point outside it, so the
// right part has to be picked before the call.
Ref<Object> HCSyntheticUIElement::accessibilityHitTest(Point)
{
    return self();
}

Ref<Object> HCSyntheticUIElement::accessibilityFocusedUIElement()
{
    return self();
}

// Identity -----------------------------------------------------------------------------------------

bool HCSyntheticUIElement::isEqual(const Object& other) const
{
    if (&other == this)
        return true;
    // Demanding the very same class makes the cast below valid and keeps the comparison the same
    // from both sides when a subclass is involved.
    if (&other.objectClass() != &objectClass())
        return false;
    const auto& e = static_cast<const HCSyntheticUIElement&>(other);
    const Ref<Object> mine = parent();
    const Ref<Object> theirs = e.parent();
    // Two missing parents count as equal, which includes parents that have since been destroyed.
    // The subrole and the delegate take no part in the comparison.
    const bool sameParent = mine == theirs || (mine && theirs && mine->isEqual(*theirs));
    const bool sameObject = m_contextObject == e.m_contextObject
        || (m_contextObject && e.m_contextObject && m_contextObject->isEqual(*e.m_contextObject));
    return m_role == e.m_role && sameParent && m_contextInfo == e.m_contextInfo && sameObject
        && m_contextIndex == e.m_contextIndex;
}

// Adds up the same five parts that isEqual compares, so a part added to one must be added to the
// other. The result follows the current state: a destroyed parent counts as 0 and the context
// setters change the sum, so an element kept in a hashed container must not change while it is
// there.
std::size_t HCSyntheticUIElement::hash() const
{
    // Sums wrap.
    const Ref<Object> p = parent();
    return std::hash<std::string>()(m_role) + (p ? p->hash() : 0) + reinterpret_cast<std::uintptr_t>(m_contextInfo)
        + (m_contextObject ? m_contextObject->hash() : 0) + static_cast<std::size_t>(m_contextIndex);
}

std::string HCSyntheticUIElement::description() const
{
    // The parent appears as an address only, so a parent that describes its own elements cannot
    // send this into a loop.
    const std::string head
        = "<" + className() + ": " + pointerText(this) + ", role=" + m_role + ", parent=" + pointerText(parent().get());
    // Prints one context: the object if there is one, else the index if it is not NotFound, else
    // the pointer, even when that is null.
    if (m_contextObject)
        return head + ", contextObject=" + m_contextObject->description() + ">";
    if (m_contextIndex != NotFound)
        return head + ", contextIndex=" + std::to_string(m_contextIndex) + ">";
    return head + ", contextInfo=" + pointerText(m_contextInfo) + ">";
}
