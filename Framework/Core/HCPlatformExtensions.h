#pragma once

#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsPath.h"
#include "Platform/UI/Cell.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Responder.h"
#include "Platform/UI/View.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the framework adds to platform responders, paths, arrays, dictionaries, views and menus.

/// The first responder of the chain from `responder` (itself first) that responds to the selector;
/// null at the end of the chain or when the chain comes back to a responder already seen.
plat::Ref<plat::Responder> responderForSelector(const plat::Ref<plat::Responder>& responder, plat::Selector selector);

/// A rectangle whose corners are curves with both control points on the corner (tighter than
/// arcs); the radius is at most half the shorter side.
plat::Ref<plat::BezierPath> squircleBezierPathInRect(const plat::Rect& rect, double cornerRadius);
/// A rectangle with only the chosen corners rounded. Corner names are for a y-down space: the top
/// corners lie at the smallest y. An empty rectangle gives an empty path; no radius or no corner
/// the plain rectangle.
plat::Ref<plat::BezierPath> bezierPathWithRoundedRect(const plat::Rect& rect, double xRadius, double yRadius,
    bool roundedTopLeftCorner, bool roundedTopRightCorner, bool roundedBottomLeftCorner, bool roundedBottomRightCorner);
/// The path in immutable form, its last subpath always closed; nullopt for an empty path.
std::optional<plat::GraphicsPath> quartzPath(const plat::BezierPath& path);

/// Gives the cell the system font at the system font size of its control size.
void syncFontToControlSize(plat::Cell& cell);
/// The same for the control's cell.
void syncFontToControlSize(plat::Control& control);

/// The array's objects (in order, duplicates kept) except those identical to an object of `other`.
std::vector<plat::Ref<plat::Object>> arrayByExcludingIdenticalObjectsInArray(
    const std::vector<plat::Ref<plat::Object>>& array, const std::vector<plat::Ref<plat::Object>>* other);
/// The indexes (ascending, unique) of the first object identical to each of `objects`.
std::vector<std::uint64_t> indexesOfObjects(
    const std::vector<plat::Ref<plat::Object>>& array, const std::vector<plat::Ref<plat::Object>>& objects);
/// The question an invocation asks of each object in turn: YES keeps the object.
using HCObjectPredicate = std::function<bool(const plat::Ref<plat::Object>&)>;
/// The array's objects (in order) for which the predicate answers YES. An empty predicate raises
/// invalid-argument "objectsForInvocation:".
std::vector<plat::Ref<plat::Object>> objectsForInvocation(
    const std::vector<plat::Ref<plat::Object>>& array, const HCObjectPredicate& predicate);
bool objectExistsAtIndex(const std::vector<plat::Ref<plat::Object>>& array, std::uint64_t index);
/// Null past the end.
plat::Ref<plat::Object> safeObjectAtIndex(const std::vector<plat::Ref<plat::Object>>& array, std::uint64_t index);

/// Strings: YES for "YES" or "Y" in any case, else their integer reading is not 0; numbers: their
/// boolean value; anything else, or no value: NO.
bool boolForKey(const plat::Dictionary& dictionary, std::string_view key);
/// The description on one line.
std::string terseDescription(const plat::Dictionary& dictionary);

/// Marks the view's bounds, then its layer-backed descendants (and the children of those).
void _setNeedsDisplayDeeply(const plat::Ref<plat::View>& view);
void _setNeedsDisplayDeeplyIfLayerBacked(const plat::Ref<plat::View>& view);

/// A hook of the framework's menus; does nothing.
void installQorMenuImpl(const plat::Ref<plat::Menu>& menu);

/// What a docked pane's host view answers (the container view's pane host implements it).
class HCContainerItemViewInterface {
public:
    virtual ~HCContainerItemViewInterface() = default;
    /// Whether the pane belongs to a container view.
    virtual bool hasSuperContainerView() const = 0;
    /// That container view's layer-backing flag.
    virtual bool superContainerViewUsesLayerBacking() const = 0;
};

/// The emphasis a pane host shows while its pane has the focus; the container view's pane host
/// implements it beside `HCContainerItemViewInterface`.
class HCPaneHost {
public:
    virtual ~HCPaneHost() = default;
    /// NO unless the pane host says otherwise.
    virtual bool isEmphasized() const { return false; }
};

bool isContainerItemView(const plat::Ref<plat::View>& view);
/// The view itself when it is a pane host, else the nearest ancestor that is; null when none.
plat::Ref<plat::View> enclosingContainerItemView(const plat::Ref<plat::View>& view);
bool usesLayerBackedContainerItemView(const plat::Ref<plat::View>& view);
/// Whether the pane host enclosing the view (`enclosingContainerItemView`) is emphasised; NO when
/// there is none or it is no `HCPaneHost`.
bool isEnclosingPaneEmphasized(const plat::Ref<plat::View>& view);
