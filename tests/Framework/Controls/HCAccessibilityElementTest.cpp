/*
 * Checks synthetic accessibility elements, which stand for parts of a view that are not views, and
 * the helper functions that go with them. Many tests ask an element for a name, value or action
 * and compare the result with what PartsView, its parent and delegate, answered or recorded.
 * Elements are often made anew for a single question, so equality by role, parent and context is
 * what identity and focus rest on. The remaining tests use a parent that is no delegate, hand
 * descriptions to segments below a view, and convert a layer's rectangle to screen coordinates.
 */
#include "ControlsTestSupport.h"
#include "Framework/Controls/HCAccessibility.h"
#include "Framework/Controls/HCSyntheticUIElement.h"
#include "Platform/Graphics/GeometryValue.h"
#include "Platform/UI/Accessibility.h"
#include "Platform/UI/Layer.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace plat;
namespace A = AccessibilityAttribute;

namespace {

// A view that stands for parts that are not views (a seam, the segments of a control): it answers
// for its synthetic elements as their delegate and can put the focus on one of them.
class PartsView : public View, public HCSyntheticUIElementDelegate {
    PLAT_OBJECT(PartsView, View)
public:
    static Ref<PartsView> create() { return makeObject<PartsView>(makeRect(20, 30, 100, 80)); }
    bool acceptsFirstResponder() const override { return true; }
    // A view that is not ignored is reported as the parent of its elements. A plain view would be
    // passed over in favour of something further up.
    bool accessibilityIsIgnored() override { return false; }
    std::string accessibilityRole() const override { return std::string(AccessibilityRole::SplitGroup); }
    Value accessibilityAttributeValue(std::string_view attribute) override
    {
        // The parts are published as children here, and this is how the segment helpers reach them
        // from a view higher up.
        if (attribute == A::Children) {
            Array children;
            for (const Ref<HCSyntheticUIElement>& part : parts)
                children.emplace_back(Ref<Object>(part));
            return Value(std::move(children));
        }
        return View::accessibilityAttributeValue(attribute);
    }
    // Without a focused part the view itself is the answer, so the focus never comes back null.
    Ref<Object> accessibilityFocusedUIElement() override { return focused ? Ref<Object>(focused) : self(); }

    // An empty Value means the delegate has no answer, and the element then falls back on its
    // standard values. Description is answered for every role from the context index, so index 7
    // gives "seam 7".
    Value syntheticUIElementAttributeValue(HCSyntheticUIElement& element, std::string_view attribute) override
    {
        if (attribute == A::Description)
            return Value("seam " + std::to_string(element.contextIndex()));
        // Limited to static text, so that a value indicator can show what happens when the
        // delegate leaves Value open.
        if (attribute == A::Value && element.role() == AccessibilityRole::StaticText)
            return Value(std::string("Überblick"));
        // The title is listed among the children on purpose, because a group's contents are
        // expected to leave it out. Both references stay null until a test sets them.
        if (attribute == A::Children && element.role() == AccessibilityRole::Group)
            return Value(Array { Value(Ref<Object>(title)), Value(Ref<Object>(other)) });
        if (attribute == A::TitleUIElement && element.role() == AccessibilityRole::Group)
            return Value(Ref<Object>(title));
        return {};
    }
    // Gives a definite yes or no for every attribute, and never the empty optional that would mean
    // no opinion.
    std::optional<bool> syntheticUIElementIsAttributeSettable(
        HCSyntheticUIElement&, std::string_view attribute) override
    {
        return attribute == A::Value;
    }
    // Keeps the text alone, so a test can see that a value arrived but not for which attribute.
    void syntheticUIElementSetValue(HCSyntheticUIElement&, const Value& value, std::string_view) override
    {
        setValues.push_back(value.stringValue());
    }
    std::optional<std::vector<std::string>> syntheticUIElementActions(HCSyntheticUIElement&) override
    {
        return std::vector<std::string> { std::string(AccessibilityAction::Increment) };
    }
    // An empty optional for other actions lets the standard description of the action take over.
    std::optional<std::string> syntheticUIElementActionDescription(
        HCSyntheticUIElement&, std::string_view action) override
    {
        if (action == AccessibilityAction::Increment)
            return std::string("move right");
        return std::nullopt;
    }
    bool syntheticUIElementPerformAction(HCSyntheticUIElement&, std::string_view action) override
    {
        performed.emplace_back(action);
        return true;
    }

    std::vector<Ref<HCSyntheticUIElement>> parts;
    // The part that holds the focus while this view is first responder; null stands for the view
    // itself.
    Ref<HCSyntheticUIElement> focused;
    Ref<HCSyntheticUIElement> title;
    Ref<HCSyntheticUIElement> other;
    std::vector<std::string> setValues;
    std::vector<std::string> performed;

protected:
    using View::View;
};
PLAT_DEFINE_CLASS(PartsView)

// A subclass, which never equals a base-class element.
class SeamElement : public HCSyntheticUIElement {
    PLAT_OBJECT(SeamElement, HCSyntheticUIElement)
public:
    // Role, parent and index 1 match what the fixture's element() makes for a splitter at index 1,
    // so the class is the one thing left to tell the two apart.
    static Ref<SeamElement> create(const Ref<Object>& parent)
    {
        return makeObject<SeamElement>(std::string(AccessibilityRole::Splitter), parent, nullptr, nullptr, 1);
    }

protected:
    using HCSyntheticUIElement::HCSyntheticUIElement;
};
PLAT_DEFINE_CLASS(SeamElement)

using Names = std::vector<std::string>;

// The constants are string views while the elements return strings, so the lists are converted
// before they are compared.
Names names(std::initializer_list<std::string_view> list)
{
    return { list.begin(), list.end() };
}

class HCAccessibilityElementTest : public controlstest::ControlsTest {
protected:
    // Makes a new object on every call, with the fixture's view as parent. Two calls with the same
    // arguments give separate objects that should be equal.
    Ref<HCSyntheticUIElement> element(std::string_view role, std::uint64_t index = 0)
    {
        return HCSyntheticUIElement::elementWithRoleParentContextIndex(std::string(role), parts, index);
    }
    // Made together with the fixture, before SetUp runs, and in no window until a test adds it to
    // one.
    Ref<PartsView> parts = PartsView::create();
};

TEST_F(HCAccessibilityElementTest, SeparatelyMadeElementsForOnePartAreEqual)
{
    Ref<Object> context = View::create();
    // Its address serves as the context pointer; the value is never read.
    int marker = 0;
    const std::string splitter(AccessibilityRole::Splitter);
    struct Pair {
        const char* name;
        Ref<HCSyntheticUIElement> a, b;
        bool equal;
    };
    // Each unequal pair differs from its partner in one respect: index, role, parent, pointer or
    // class. A comparison that forgot one of them would fail the row of that name.
    const Pair pairs[] = {
        { "same index", element(splitter, 2), element(splitter, 2), true },
        { "other index", element(splitter, 2), element(splitter, 3), false },
        { "other role", element(splitter, 2), element(AccessibilityRole::Handle, 2), false },
        { "other parent", element(splitter, 2),
            HCSyntheticUIElement::elementWithRoleParentContextIndex(splitter, PartsView::create(), 2), false },
        { "same object", HCSyntheticUIElement::elementWithRoleParentContextObject(splitter, parts, context),
            HCSyntheticUIElement::elementWithRoleParentContextObject(splitter, parts, context), true },
        { "same pointer", HCSyntheticUIElement::elementWithRoleParentContextInfo(splitter, parts, &marker),
            HCSyntheticUIElement::elementWithRoleParentContextInfo(splitter, parts, &marker), true },
        { "pointer and none", HCSyntheticUIElement::elementWithRoleParentContextInfo(splitter, parts, &marker),
            HCSyntheticUIElement::elementWithRoleParentContextInfo(splitter, parts, nullptr), false },
        { "a subclass", element(splitter, 1), SeamElement::create(parts), false },
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        EXPECT_EQ(pair.a->isEqual(*pair.b), pair.equal);
        // Asked in both directions, because a base-class element could accept a subclass that in
        // turn rejects it.
        EXPECT_EQ(pair.b->isEqual(*pair.a), pair.equal);
        if (pair.equal) {
            // Hashes are compared for equal pairs only, since unequal elements are free to share
            // one.
            EXPECT_EQ(pair.a->hash(), pair.b->hash());
        }
    }
    // Defaults of each maker.
    Ref<HCSyntheticUIElement> byInfo = HCSyntheticUIElement::elementWithRoleParentContextInfo(splitter, parts, &marker);
    // An element made from a pointer has no index of its own and holds 2^63 − 1 there, so it
    // cannot be taken for a part at index 0.
    EXPECT_EQ(byInfo->contextIndex(), 9223372036854775807ULL);
    EXPECT_FALSE(byInfo->contextObject());
    EXPECT_EQ(element(splitter)->contextInfo(), nullptr);
    EXPECT_EQ(element(splitter)->delegate(), parts) << "the parent is the delegate";
    EXPECT_TRUE(element(splitter)->subrole().empty());
    EXPECT_FALSE(element(splitter)->accessibilityIsIgnored());
    // The element has no parts below it, so a hit test and a question for the focus both end at
    // the element itself.
    EXPECT_EQ(byInfo->accessibilityHitTest({ 5, 5 }), byInfo);
    EXPECT_EQ(byInfo->accessibilityFocusedUIElement(), byInfo);
}

TEST_F(HCAccessibilityElementTest, DescriptionsNameTheContext)
{
    const std::string index = element(AccessibilityRole::Splitter, 4)->description();
    // The addresses change from run to run, so fixed pieces of the text are searched for instead
    // of the whole.
    EXPECT_NE(index.find("<HCSyntheticUIElement: 0x"), std::string::npos) << index;
    EXPECT_NE(index.find(", role=AXSplitter, parent=0x"), std::string::npos) << index;
    EXPECT_NE(index.find(", contextIndex=4>"), std::string::npos) << index;
    const std::string info
        = HCSyntheticUIElement::elementWithRoleParentContextInfo("AXSplitter", parts, nullptr)->description();
    // The pointer is null here, and the description still names it as the context. How a null is
    // printed is left open.
    EXPECT_NE(info.find(", contextInfo="), std::string::npos) << info;
    Ref<Object> object = View::create();
    const std::string withObject
        = HCSyntheticUIElement::elementWithRoleParentContextObject("AXSplitter", parts, object)->description();
    EXPECT_NE(withObject.find(", contextObject=" + object->description() + ">"), std::string::npos) << withObject;
}

TEST_F(HCAccessibilityElementTest, AttributeNamesFollowTheRole)
{
    // The lists are compared as vectors, so the order of the names counts as well as their
    // presence.
    const Names standard = names({ A::Role, A::RoleDescription, A::Focused, A::Parent, A::Window, A::TopLevelUIElement,
        A::Help, A::Position, A::Size, A::Description });
    // Puts the extra names after the standard ones, the order expected of every role without a
    // subrole.
    auto plus = [&](std::initializer_list<std::string_view> extra) {
        Names list = standard;
        list.insert(list.end(), extra.begin(), extra.end());
        return list;
    };
    // Window buttons with a subrole have a list of their own: Subrole comes third, Enabled is
    // last, and neither Description nor Title appears. The close button adds Edited at the end.
    const Names specialised = names({ A::Role, A::RoleDescription, A::Subrole, A::Focused, A::Parent, A::Window,
        A::TopLevelUIElement, A::Help, A::Position, A::Size, A::Enabled });
    Names close = specialised;
    close.emplace_back(A::Edited);
    struct Row {
        std::string_view role;
        std::string_view subrole;
        Names expected;
    };
    const Row rows[] = {
        { AccessibilityRole::Splitter, {}, standard },
        { AccessibilityRole::Handle, {}, standard },
        { AccessibilityRole::Image, {}, plus({ A::Enabled }) },
        { AccessibilityRole::ValueIndicator, {}, plus({ A::Enabled, A::Value, A::ValueDescription }) },
        { AccessibilityRole::Button, {}, plus({ A::Enabled, A::Title }) },
        { AccessibilityRole::Button, AccessibilitySubrole::CloseButton, close },
        { AccessibilityRole::Button, AccessibilitySubrole::ZoomButton, specialised },
        { AccessibilityRole::Group, {}, plus({ A::Contents, A::Children, A::TitleUIElement }) },
        { AccessibilityRole::StaticText, {},
            plus({ A::Value, A::Enabled, A::SelectedText, A::SelectedTextRange, A::NumberOfCharacters,
                A::VisibleCharacterRange, A::InsertionPointLineNumber, A::PlaceholderValue }) },
        { AccessibilityRole::ColorWell, {}, plus({ A::Value, A::ValueDescription }) },
        { AccessibilityRole::List, {}, plus({ A::Children, A::VisibleChildren, A::SelectedChildren, A::Orientation }) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.role) + " " + std::string(row.subrole));
        Ref<HCSyntheticUIElement> e = element(row.role);
        // Rows without a subrole pass an empty string here, which must leave the element with the
        // list of its role.
        e->setSubrole(std::string(row.subrole));
        EXPECT_EQ(e->accessibilityAttributeNames(), row.expected);
    }
    // Compares addresses, so a list rebuilt for each call would fail even with the same names in
    // it.
    EXPECT_EQ(&HCSyntheticUIElement::standardAttributeNames(), &HCSyntheticUIElement::standardAttributeNames())
        << "made once";
    EXPECT_EQ(HCSyntheticUIElement::handleAttributeNames(), standard);
}

TEST_F(HCAccessibilityElementTest, ValuesComeFromTheDelegateThenTheStandardsThenTheRole)
{
    // The element finds its window through its parent, so the view has to be in one before Window
    // and TopLevelUIElement are asked for.
    Ref<Window> window = makeWindow(makeRect(100, 100, 300, 200));
    window->contentView()->addSubview(parts);
    Ref<HCSyntheticUIElement> seam = element(AccessibilityRole::Splitter, 7);
    EXPECT_EQ(seam->accessibilityAttributeValue(A::Description).stringValue(), "seam 7") << "the delegate";
    EXPECT_EQ(seam->accessibilityAttributeValue(A::Role).stringValue(), AccessibilityRole::Splitter);
    EXPECT_EQ(seam->accessibilityAttributeValue(A::RoleDescription).stringValue(),
        AccessibilityRoleDescription(AccessibilityRole::Splitter));
    EXPECT_EQ(seam->accessibilityAttributeValue(A::Parent).object(), parts);
    EXPECT_EQ(seam->accessibilityAttributeValue(A::Window).object(), window);
    EXPECT_EQ(seam->accessibilityAttributeValue(A::TopLevelUIElement).object(), window);
    EXPECT_TRUE(seam->accessibilityAttributeValue(A::Help).isNull());
    // The delegate gives no answer for this, and Enabled is not among a splitter's names, yet the
    // standard value is true.
    EXPECT_TRUE(seam->accessibilityAttributeValue(A::Enabled).boolValue());
    EXPECT_TRUE(seam->accessibilityAttributeValue(A::Title).isNull());

    Ref<HCSyntheticUIElement> label = element(AccessibilityRole::StaticText);
    // Counted from the text the delegate gives as Value. "Überblick" has 9 UTF-16 units but 10
    // bytes in UTF-8, where the Ü takes two, so a byte count would fail.
    EXPECT_EQ(label->accessibilityAttributeValue(A::NumberOfCharacters).integerValue(), 9) << "UTF-16 units";
    EXPECT_TRUE(label->accessibilityAttributeValue(A::SelectedText).isNull());
    // Value is among the names of this role, but the delegate answers it for static text alone, so
    // the result is null.
    EXPECT_TRUE(element(AccessibilityRole::ValueIndicator)->accessibilityAttributeValue(A::Value).isNull());

    // A group's contents are its children without its title element.
    parts->title = element(AccessibilityRole::StaticText, 1);
    parts->other = element(AccessibilityRole::Button, 2);
    Ref<HCSyntheticUIElement> group = element(AccessibilityRole::Group);
    // The delegate lists the title and the button as children and names the title as
    // TitleUIElement. Taking it out leaves one entry, the button.
    const Array contents = group->accessibilityAttributeValue(A::Contents).arrayValue();
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_EQ(contents[0].object(), parts->other);
    // The parent is a plain view that answers no delegate questions, so the children read as an
    // empty array.
    Ref<HCSyntheticUIElement> orphanGroup
        = HCSyntheticUIElement::elementWithRoleParentContextIndex("AXGroup", View::create(), 0);
    EXPECT_TRUE(orphanGroup->accessibilityAttributeValue(A::Children).arrayValue().empty());

    // Settable, set, actions: through the delegate.
    EXPECT_TRUE(label->accessibilityIsAttributeSettable(A::Value));
    EXPECT_FALSE(label->accessibilityIsAttributeSettable(A::Description));
    label->accessibilitySetValue(Value(std::string("new")), A::Value);
    EXPECT_EQ(parts->setValues, (std::vector<std::string> { "new" }));
    EXPECT_EQ(seam->accessibilityActionNames(), names({ AccessibilityAction::Increment }));
    EXPECT_EQ(seam->accessibilityActionDescription(AccessibilityAction::Increment), "move right");
    // The delegate describes Increment and nothing else, so Press gets the platform's standard
    // wording.
    EXPECT_EQ(seam->accessibilityActionDescription(AccessibilityAction::Press),
        AccessibilityActionDescription(AccessibilityAction::Press));
    seam->accessibilityPerformAction(AccessibilityAction::Increment);
    EXPECT_EQ(parts->performed, names({ AccessibilityAction::Increment }));
}

TEST_F(HCAccessibilityElementTest, FocusedOnlyWhileTheApplicationsFocusedElementIsTheElement)
{
    Ref<Window> window = makeWindow(makeRect(100, 100, 300, 200));
    window->contentView()->addSubview(parts);
    // Another PartsView and not a plain view, because it has to accept first responder for the
    // focus to move there.
    Ref<View> elsewhere = PartsView::create();
    window->contentView()->addSubview(elsewhere);
    window->makeKeyAndOrderFront(nullptr);
    // The focused part is stored as one object, while the checks below ask other objects that are
    // merely equal to it.
    parts->focused = element(AccessibilityRole::Splitter, 1);
    window->makeFirstResponder(parts);
    // The focus has to be matched with isEqual: this element has the role, parent and index of the
    // stored one but is not the same object.
    EXPECT_TRUE(element(AccessibilityRole::Splitter, 1)->accessibilityAttributeValue(A::Focused).boolValue())
        << "an equal element made anew";
    EXPECT_FALSE(element(AccessibilityRole::Splitter, 2)->accessibilityAttributeValue(A::Focused).boolValue());
    window->makeFirstResponder(elsewhere);
    // The view still names part 1 as focused. The answer turns to no because the application's
    // focus is now in another view.
    EXPECT_FALSE(element(AccessibilityRole::Splitter, 1)->accessibilityAttributeValue(A::Focused).boolValue());
    window->orderOut(nullptr);
}

TEST_F(HCAccessibilityElementTest, AttributesAndActionsLeftOpenAreReportedAsTheDelegatesFault)
{
    // Collects the reported failures so they can be counted and read at the end. It has to exist
    // before the first question is asked.
    test::ScopedAssertionRecorder recorder;
    // A parent that answers nothing of the delegate interface.
    Ref<View> mute = View::create();
    Ref<HCSyntheticUIElement> seam
        = HCSyntheticUIElement::elementWithRoleParentContextIndex(std::string(AccessibilityRole::Splitter), mute, 0);
    // Position is among a splitter's names and has no standard value, so a delegate that leaves it
    // open is reported. The caller still gets null.
    EXPECT_TRUE(seam->accessibilityAttributeValue(A::Position).isNull());
    EXPECT_TRUE(seam->accessibilityAttributeValue(A::Splitters).isNull()) << "not one of its names: no report";
    // Neither this question nor the one for the action names is reported when it goes unanswered;
    // they yield no and an empty list.
    EXPECT_FALSE(seam->accessibilityIsAttributeSettable(A::Value));
    EXPECT_TRUE(seam->accessibilityActionNames().empty());
    seam->accessibilityPerformAction(AccessibilityAction::Press);
    // Five questions were asked and two are reported: the position and the press.
    ASSERT_EQ(recorder.failures().size(), 2u);
    EXPECT_EQ(recorder.failures()[0].description, "Unimplemented attribute: AXPosition");
    EXPECT_EQ(recorder.failures()[0].file, "Framework/HCSyntheticUIElement");
    EXPECT_EQ(recorder.failures()[1].description, "Unimplemented action: AXPress");
}

TEST_F(HCAccessibilityElementTest, SegmentDescriptionsGoToAsManySegmentsAsBothListsHave)
{
    // The control stands below an ignored plain view.
    Ref<View> wrapper = View::create(makeRect(0, 0, 200, 100));
    wrapper->addSubview(parts);
    // Reads the override stored on each part, not its attribute value, which the delegate would
    // answer with "seam" and the index. A part without an override reads as an empty string.
    auto described = [&] {
        std::vector<std::string> out;
        for (const Ref<HCSyntheticUIElement>& part : parts->parts)
            out.push_back(part->accessibilityOverrideValue(A::Description).stringValue());
        return out;
    };
    parts->parts = { element(AccessibilityRole::Button, 0), element(AccessibilityRole::Button, 1) };
    // Three descriptions meet two segments, so "Paste" goes nowhere. The null ends the argument
    // list.
    HCSetSegmentDescriptions(wrapper, "Cut", "Copy", "Paste", nullptr);
    EXPECT_EQ(described(), (std::vector<std::string> { "Cut", "Copy" }));
    // New elements carry no overrides, so the descriptions set above cannot show up in the next
    // check.
    parts->parts = { element(AccessibilityRole::Button, 0), element(AccessibilityRole::Button, 1),
        element(AccessibilityRole::Button, 2) };
    HCSetSegmentDescriptionsUsingArray(wrapper, { "Left" });
    EXPECT_EQ(described(), (std::vector<std::string> { "Left", "", "" }));
    // The first segment goes from "Left" to "One", so an earlier description is replaced. The
    // second stays empty because nothing after the null is read.
    HCSetSegmentDescriptions(wrapper, "One", nullptr, "Never");
    EXPECT_EQ(described()[0], "One") << "the list ends at the null";
    EXPECT_EQ(described()[1], "");
    // A null view has no segments to describe; the test is that the call returns.
    HCSetSegmentDescriptionsUsingArray(nullptr, { "Nobody" });
}

TEST_F(HCAccessibilityElementTest, StandardValuesOfAnyElement)
{
    Ref<Window> window = makeWindow(makeRect(100, 100, 300, 200));
    window->contentView()->addSubview(parts);
    // A view in no window, so the role, subrole and parent can come from nothing but the
    // arguments.
    Ref<Object> any = View::create();
    EXPECT_EQ(
        HCStandardAttributeValue(any, "AXButton", "AXCloseButton", parts, A::Subrole).stringValue(), "AXCloseButton");
    EXPECT_EQ(HCStandardAttributeValue(any, "AXButton", "AXCloseButton", parts, A::RoleDescription).stringValue(),
        AccessibilityRoleDescription("AXButton", "AXCloseButton"));
    // An ignored parent is seen through to the window.
    Ref<View> plain = View::create(makeRect(0, 0, 10, 10));
    window->contentView()->addSubview(plain);
    // The plain view and the content view that holds it are both passed over, so the window is
    // named as parent.
    EXPECT_EQ(HCStandardAttributeValue(any, "AXButton", {}, plain, A::Parent).object(), window);
    EXPECT_EQ(HCStandardAttributeValue(any, "AXButton", {}, plain, A::Window).object(), window);
    // Description has no standard value, and a null shows the caller that it must supply one.
    EXPECT_TRUE(HCStandardAttributeValue(any, "AXButton", {}, plain, A::Description).isNull());
    EXPECT_TRUE(HCStandardAttributeValue(any, "AXButton", {}, nullptr, A::Window).isNull());
}

TEST_F(HCAccessibilityElementTest, ALayersScreenBoundsAreItsWindowRectangleOnTheScreen)
{
    Ref<Window> window = makeWindow(makeRect(100, 100, 300, 200));
    Ref<View> host = View::create(makeRect(20, 30, 100, 80));
    // The host needs a layer of its own before another can be added below it.
    host->setWantsLayer(true);
    window->contentView()->addSubview(host);
    ASSERT_TRUE(host->layer());
    Ref<Layer> dial = Layer::create();
    dial->setFrame(makeRect(10, 10, 30, 20));
    host->layer()->addSublayer(dial);
    // A null target view converts to window coordinates, the first of the two steps that the
    // helper is expected to combine.
    const Rect inWindow = host->convertRectToView(makeRect(10, 10, 30, 20), nullptr);
    EXPECT_EQ(HCLayerAccessibilityBounds(dial, host), window->convertRectToScreen(inWindow));
    // The same result in plain numbers: 100 + 20 + 10 = 130 across and 100 + 30 + 10 = 140 up,
    // from the window, the host and the layer. The size is unchanged.
    EXPECT_EQ(HCLayerAccessibilityBounds(dial, host), makeRect(130, 140, 30, 20));

    // Outside any window: the zero point, and the converted size.
    Ref<View> loose = View::create(makeRect(0, 0, 100, 80));
    loose->setWantsLayer(true);
    Ref<Layer> part = Layer::create();
    part->setFrame(makeRect(5, 5, 40, 10));
    loose->layer()->addSublayer(part);
    // The layer's own offset of (5, 5) is dropped, because without a window there is no place on
    // the screen to give. The size of 40 × 10 remains.
    EXPECT_EQ(HCLayerAccessibilityBounds(part, loose), makeRect(0, 0, 40, 10));
    // Without a layer, or without a view to place it in, the result is the empty rectangle.
    EXPECT_EQ(HCLayerAccessibilityBounds(nullptr, loose), Rect {});
    EXPECT_EQ(HCLayerAccessibilityBounds(part, nullptr), Rect {});
}

} // namespace
