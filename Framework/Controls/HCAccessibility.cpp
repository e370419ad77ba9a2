/*
 * Supplies answers that custom elements give to accessibility queries, and labels the segments of
 * a control. The functions share no state and can be called in any order. Questions about parent
 * and window travel up through unignored ancestors, while segment labels are set below the
 * unignored descendant of a view. Missing objects lead to null or false answers, zero rectangles
 * or no change.
 */
#include "Framework/Controls/HCAccessibility.h"

#include "Framework/Core/HCHiDPIUtilities.h"
#include "Platform/UI/Accessibility.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <algorithm>

using namespace plat;
namespace A = AccessibilityAttribute;

void HCSetSegmentDescriptionsUsingArray(const Ref<View>& view, const std::vector<std::string>& descriptions)
{
    Ref<Object> control = AccessibilityUnignoredDescendant(view);
    if (!control)
        return;
    const Value children = AccessibilityElement::attributeValue(control, A::Children);
    if (!children.isArray())
        return;
    const Array& segments = children.arrayValue();
    // Labels go by position and the shorter list decides: five segments with three descriptions
    // get the first three labelled and the other two left untouched.
    const std::size_t count = std::min(segments.size(), descriptions.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (AccessibilityElement* segment = AccessibilityElement::of(segments[i].object()))
            segment->accessibilitySetOverrideValue(Value(descriptions[i]), A::Description);
    }
}

Value HCStandardAttributeValue(const Ref<Object>& element, std::string_view role, std::string_view subrole,
    const Ref<Object>& parent, std::string_view attribute)
{
    if (attribute == A::Role)
        return Value(std::string(role));
    if (attribute == A::RoleDescription)
        return Value(AccessibilityRoleDescription(role, subrole));
    if (attribute == A::Subrole)
        return subrole.empty() ? Value() : Value(std::string(subrole));
    if (attribute == A::Focused) {
        // Asking for the application only if it exists keeps a query from creating one; without it
        // the answer is false. Equality is tried after identity, since two distinct objects may
        // stand for one element.
        Ref<Application> app = Application::sharedIfExists();
        Ref<Object> focused = app ? AccessibilityElement::attributeValue(app, A::FocusedUIElement).object() : nullptr;
        return Value(focused && element && (focused == element || focused->isEqual(*element)));
    }
    if (attribute == A::Parent) {
        Ref<Object> ancestor = AccessibilityUnignoredAncestor(parent);
        return ancestor ? Value(ancestor) : Value();
    }
    if (attribute == A::Window || attribute == A::TopLevelUIElement) {
        Ref<Object> ancestor = AccessibilityUnignoredAncestor(parent);
        if (!ancestor)
            return {};
        // The ancestor may itself be the window, which is then the answer; otherwise the same
        // question is passed on to it, so the element needs no window reference of its own.
        if (AccessibilityElement::attributeValue(ancestor, A::Role).stringValue() == AccessibilityRole::Window)
            return Value(ancestor);
        return AccessibilityElement::attributeValue(ancestor, attribute);
    }
    return {};
}

Rect HCLayerAccessibilityBounds(const Ref<Layer>& layer, const Ref<View>& view)
{
    Rect rect = layer ? layer->bounds() : Rect {};
    const Ref<Layer> hostLayer = view ? view->layer() : nullptr;
    // The rectangle goes from layer to host layer, view, window and screen, each conversion
    // working on the result of the one before. Without a host layer it becomes the zero rectangle
    // here.
    rect = hostLayer ? hostLayer->convertRectFromLayer(rect, layer.get()) : Rect {};
    rect = HCViewConvertRectFromLayer(view, rect);
    rect = view ? view->convertRectToView(rect, nullptr) : Rect {};
    Ref<Window> window = view ? view->window() : nullptr;
    const Point origin = window ? window->convertRectToScreen(rect).origin : Point {};
    return { origin, rect.size };
}
