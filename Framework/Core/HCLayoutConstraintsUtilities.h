#pragma once

#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/View.h"

#include <cstdint>
#include <functional>

// One-call builders of layout constraints between a view (the item) and its superview, a second
// view or nothing:  item.attribute  relation  second.attribute × multiplier + constant.
// Outside `HCCoalesceConstraintsCreation` each constraint is added to the container its builder
// names; inside, it is collected and activated when the outermost call ends. The callback, when
// given, receives the new constraint last. A nil item fails the assertion "invalid value for
// item!"; a builder that relates the item to its superview fails "invalid value for superview!"
// when the item has none, and makes nothing.

using HCConstraintCallback = std::function<void(const plat::Ref<plat::LayoutConstraint>&)>;
using HCConstraintEnumerator
    = std::function<void(const plat::Ref<plat::LayoutConstraint>&, std::uint64_t index, bool* stop)>;
using HCConstraintTest = std::function<bool(const plat::Ref<plat::LayoutConstraint>&, std::uint64_t index, bool* stop)>;

// The item and its superview, same attribute; held by the superview.
void HCAddLeadingConstraintToItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const HCConstraintCallback& callback = {});
void HCAddTrailingConstraintToItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const HCConstraintCallback& callback = {});
void HCAddTopConstraintToItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const HCConstraintCallback& callback = {});
void HCAddBottomConstraintToItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const HCConstraintCallback& callback = {});
void HCAddCenterXConstraintToItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const HCConstraintCallback& callback = {});
void HCAddCenterYConstraintToItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const HCConstraintCallback& callback = {});

// A size alone; held by the item.
void HCAddWidthConstraintToItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const HCConstraintCallback& callback = {});
void HCAddHeightConstraintToItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const HCConstraintCallback& callback = {});

// The item and a second view; held by the item's superview, else the second item, else the item.
void HCAddLeftConstraintToItemToRightOfItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const plat::Ref<plat::View>& secondItem,
    const HCConstraintCallback& callback = {});
void HCAddRightConstraintToItemToLeftOfItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const plat::Ref<plat::View>& secondItem,
    const HCConstraintCallback& callback = {});
void HCAddTopConstraintToItemToBottomOfItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const plat::Ref<plat::View>& secondItem,
    const HCConstraintCallback& callback = {});
void HCAddBottomConstraintToItemToTopOfItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const plat::Ref<plat::View>& secondItem,
    const HCConstraintCallback& callback = {});
void HCAddCenterXConstraintToItemToCenterOfItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const plat::Ref<plat::View>& secondItem,
    const HCConstraintCallback& callback = {});
void HCAddCenterYConstraintToItemToCenterOfItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const plat::Ref<plat::View>& secondItem,
    const HCConstraintCallback& callback = {});
void HCAddBaselineConstraintToItemToBaselineOfItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const plat::Ref<plat::View>& secondItem,
    const HCConstraintCallback& callback = {});

// Sizes of two views; held by the item.
void HCAddWidthConstraintToItemToWidthOfItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const plat::Ref<plat::View>& secondItem,
    const HCConstraintCallback& callback = {});
void HCAddHeightConstraintToItemToHeightOfItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const plat::Ref<plat::View>& secondItem,
    const HCConstraintCallback& callback = {});
// Crossed sizes (aspect ratios); held by the second item, else the item.
void HCAddWidthConstraintToItemToHeightOfItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const plat::Ref<plat::View>& secondItem,
    const HCConstraintCallback& callback = {});
void HCAddHeightConstraintToItemToWidthOfItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const plat::Ref<plat::View>& secondItem,
    const HCConstraintCallback& callback = {});

// The same edge of two views; held by the container, else the second item, else the item.
void HCAddLeftConstraintToItemToLeftOfItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const plat::Ref<plat::View>& secondItem, const plat::Ref<plat::View>& container,
    const HCConstraintCallback& callback = {});
void HCAddRightConstraintToItemToRightOfItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const plat::Ref<plat::View>& secondItem, const plat::Ref<plat::View>& container,
    const HCConstraintCallback& callback = {});
void HCAddTopConstraintToItemToTopOfItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const plat::Ref<plat::View>& secondItem, const plat::Ref<plat::View>& container,
    const HCConstraintCallback& callback = {});
void HCAddBottomConstraintToItemToBottomOfItem(double constant, plat::LayoutRelation relation, double multiplier,
    const plat::Ref<plat::View>& item, const plat::Ref<plat::View>& secondItem, const plat::Ref<plat::View>& container,
    const HCConstraintCallback& callback = {});

/// Collects the constraints the callback's builders make and activates them all, in order, when
/// the outermost call ends. When the callback throws, the depth is restored on the way out; if
/// that ends the outermost call, the constraints collected so far are dropped unactivated (a
/// half-built layout is not applied) and the exception goes on. A null callback only prepares
/// the collection.
void HCCoalesceConstraintsCreation(const std::function<void()>& callback);

/// Walks `view`'s own constraints (null: the item's superview) that mention the item, with their
/// indexes in that view's whole list; setting `*stop` ends the walk.
void HCEnumerateConstraintsOfItem(
    const plat::Ref<plat::View>& item, const plat::Ref<plat::View>& view, const HCConstraintEnumerator& callback);
/// The index of the first such constraint passing the test; `plat::NotFound` when none does or
/// without a test.
std::uint64_t HCIndexOfConstraintsPassingTestOfItem(
    const plat::Ref<plat::View>& item, const plat::Ref<plat::View>& view, const HCConstraintTest& test);
/// Removes from the item's superview, at once, every constraint of it that mentions the item.
void HCRemoveSuperviewConstraintsOfItem(const plat::Ref<plat::View>& item);
