#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/UI/Accessibility.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class HCSyntheticUIElement;

/// What a synthetic element asks its delegate. Every call is optional: the defaults stand for a
/// delegate without it (the element then falls back to its own answers).
class HCSyntheticUIElementDelegate {
public:
    virtual ~HCSyntheticUIElementDelegate() = default;
    /// The attribute names; none: the element's by role.
    virtual std::optional<std::vector<std::string>> syntheticUIElementAttributeNames(HCSyntheticUIElement& element);
    /// An attribute's value; null: the element's own answer.
    virtual plat::Value syntheticUIElementAttributeValue(HCSyntheticUIElement& element, std::string_view attribute);
    /// Settability; none: NO.
    virtual std::optional<bool> syntheticUIElementIsAttributeSettable(
        HCSyntheticUIElement& element, std::string_view attribute);
    /// Ignored by default.
    virtual void syntheticUIElementSetValue(
        HCSyntheticUIElement& element, const plat::Value& value, std::string_view attribute);
    /// The action names; none: no actions.
    virtual std::optional<std::vector<std::string>> syntheticUIElementActions(HCSyntheticUIElement& element);
    /// An action's description; none: the standard one.
    virtual std::optional<std::string> syntheticUIElementActionDescription(
        HCSyntheticUIElement& element, std::string_view action);
    /// Performs the action; NO when the delegate does not perform actions.
    virtual bool syntheticUIElementPerformAction(HCSyntheticUIElement& element, std::string_view action);
};

/// An accessibility element for a part of the interface that is not a view (a seam, a part of a
/// hit test): a role, a parent and a context (a pointer, an object or an index), answering from
/// its delegate first and from defaults second. Separately made elements for the same part are
/// equal. The context object is held; the parent and the delegate (the parent unless set) are weak.
class HCSyntheticUIElement : public plat::Object, public plat::AccessibilityElement {
    PLAT_OBJECT(HCSyntheticUIElement, plat::Object)
public:
    /// The context index of an element made without one.
    static constexpr std::uint64_t NotFound = 9223372036854775807ULL;

    static plat::Ref<HCSyntheticUIElement> elementWithRoleParentContextInfo(
        std::string role, const plat::Ref<plat::Object>& parent, void* contextInfo);
    static plat::Ref<HCSyntheticUIElement> elementWithRoleParentContextObject(
        std::string role, const plat::Ref<plat::Object>& parent, plat::Ref<plat::Object> contextObject);
    static plat::Ref<HCSyntheticUIElement> elementWithRoleParentContextIndex(
        std::string role, const plat::Ref<plat::Object>& parent, std::uint64_t contextIndex);

    const std::string& role() const { return m_role; }
    /// Empty for none.
    const std::string& subrole() const { return m_subrole; }
    void setSubrole(std::string subrole) { m_subrole = std::move(subrole); }
    void* contextInfo() const { return m_contextInfo; }
    void setContextInfo(void* info) { m_contextInfo = info; }
    const plat::Ref<plat::Object>& contextObject() const { return m_contextObject; }
    void setContextObject(plat::Ref<plat::Object> object) { m_contextObject = std::move(object); }
    std::uint64_t contextIndex() const { return m_contextIndex; }
    void setContextIndex(std::uint64_t index) { m_contextIndex = index; }
    plat::Ref<plat::Object> parent() const { return m_parent.lock(); }
    plat::Ref<plat::Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const plat::Ref<plat::Object>& delegate) { m_delegate = delegate; }

    // The attribute-name lists, each made once for the process.
    static const std::vector<std::string>& standardAttributeNames();
    static const std::vector<std::string>& buttonAttributeNames();
    static const std::vector<std::string>& imageAttributeNames();
    static const std::vector<std::string>& valueIndicatorAttributeNames();
    static const std::vector<std::string>& groupAttributeNames();
    static const std::vector<std::string>& staticTextAttributeNames();
    static const std::vector<std::string>& colorWellAttributeNames();
    static const std::vector<std::string>& listAttributeNames();
    static const std::vector<std::string>& handleAttributeNames();
    static const std::vector<std::string>& _specializedButtonAttributeNames();
    static const std::vector<std::string>& _closeButtonAttributeNames();
    static const std::vector<std::string>& _buttonAttributeNames(std::string_view subrole);

    std::vector<std::string> accessibilityAttributeNames() override;
    /// The delegate's value, then the standard attributes, then the role's defaults. An attribute of
    /// the element's own names left without an answer is a fault of the delegate, reported through
    /// the assertion handler ("Unimplemented attribute: …").
    plat::Value accessibilityAttributeValue(std::string_view attribute) override;
    bool accessibilityIsAttributeSettable(std::string_view attribute) override;
    void accessibilitySetValue(const plat::Value& value, std::string_view attribute) override;
    std::vector<std::string> accessibilityActionNames() override;
    std::string accessibilityActionDescription(std::string_view action) override;
    /// To the delegate; without one a fault reported as "Unimplemented action: …".
    void accessibilityPerformAction(std::string_view action) override;
    bool accessibilityIsIgnored() override { return false; }
    plat::Ref<plat::Object> accessibilityHitTest(plat::Point point) override;
    plat::Ref<plat::Object> accessibilityFocusedUIElement() override;

    /// Same object, or the same class exactly with equal roles, parents and contexts.
    bool isEqual(const plat::Object& other) const override;
    std::size_t hash() const override;
    std::string description() const override;

protected:
    HCSyntheticUIElement(std::string role, const plat::Ref<plat::Object>& parent, void* contextInfo,
        plat::Ref<plat::Object> contextObject, std::uint64_t contextIndex);

private:
    HCSyntheticUIElementDelegate* delegateInterface(plat::Ref<plat::Object>& keep) const;

    std::string m_role;
    std::string m_subrole;
    void* m_contextInfo {};
    plat::Ref<plat::Object> m_contextObject;
    std::uint64_t m_contextIndex { NotFound };
    plat::Weak<plat::Object> m_parent;
    plat::Weak<plat::Object> m_delegate;
};
