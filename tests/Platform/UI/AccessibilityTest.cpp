/*
 * Checks what the accessibility layer reports about windows, buttons, plain views and a toolbar:
 * attributes, actions, focus, hit testing and the text dump of the tree. Tests place controls in a
 * window, or in loose views, and read them back by attribute name or through the helper functions.
 * Plain views count as ignored, so lookups for parents, children and hits pass through them to the
 * nearest element that is not. Positions and hit points are in screen coordinates.
 */
#include "Platform/UI/Accessibility.h"
#include "ControlTestSupport.h"
#include "Platform/Graphics/GeometryValue.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Toolbar.h"

#include <gtest/gtest.h>

namespace {

using namespace plat;
namespace A = AccessibilityAttribute;

// Takes any object, so one helper serves the application, windows, controls and the child elements
// unpacked from a Value.
Value attribute(const Ref<Object>& element, std::string_view name)
{
    return AccessibilityElement::attributeValue(element, name);
}

// Keeps the order of the elements, so a comparison checks their sequence as well as their roles.
std::vector<std::string> roles(const Value& elements)
{
    std::vector<std::string> out;
    for (const Value& e : elements.arrayValue())
        out.push_back(attribute(e.object(), A::Role).stringValue());
    return out;
}

class AccessibilityTest : public test::ControlTest { };

TEST_F(AccessibilityTest, AWindowShowsItsTitleBarAndControlsThroughPlainViews)
{
    window->setTitle("Mixer");
    Ref<View> group = View::create(makeRect(10, 10, 200, 100));
    window->contentView()->addSubview(group);
    Ref<Button> play = pushButton(makeRect(10, 10, 80, 24));
    play->setTitle("Play");
    group->addSubview(play);
    const Value children = attribute(window, A::Children);
    // The order is close button, zoom button, title text, then the push button, which appears here
    // although it sits two views deep.
    EXPECT_EQ(roles(children), (std::vector<std::string> { "AXButton", "AXButton", "AXStaticText", "AXButton" }))
        << "the hidden miniaturise button is left out, the content view and the group are seen through";
    const Ref<Object> close = children.arrayValue()[0].object();
    EXPECT_EQ(attribute(close, A::Subrole).stringValue(), AccessibilitySubrole::CloseButton);
    EXPECT_EQ(attribute(close, A::RoleDescription).stringValue(), "close button");
    EXPECT_EQ(attribute(children.arrayValue()[2].object(), A::Value).stringValue(), "Mixer");
    EXPECT_EQ(attribute(play, A::Title).stringValue(), "Play");
    EXPECT_EQ(attribute(play, A::Parent).object(), window) << "the nearest unignored ancestor";
    EXPECT_EQ(attribute(play, A::Window).object(), window);
    EXPECT_EQ(attribute(window, A::Parent).object(), app);
    EXPECT_EQ(attribute(app, A::Children).arrayValue().size(), 1u);
    const auto position = objectCast<GeometryValue>(attribute(play, A::Position).object());
    // Stops the test here if the attribute held some other type, since the next line dereferences
    // the pointer.
    ASSERT_TRUE(position);
    // The offsets add up along the view chain: 100 for the window, 10 for the group and 10 for the
    // button give 120 on each axis.
    EXPECT_EQ(position->pointValue(), (Point { 120, 120 })) << "screen points";
    EXPECT_EQ(objectCast<GeometryValue>(attribute(play, A::Size).object())->sizeValue(), (Size { 80, 24 }));
}

TEST_F(AccessibilityTest, ActionsPressButtonsAndRaiseWindows)
{
    Ref<Button> play = place(pushButton(makeRect(10, 10, 80, 24)));
    EXPECT_EQ(play->accessibilityActionNames(), std::vector<std::string> { "AXPress" });
    EXPECT_EQ(play->accessibilityActionDescription("AXPress"), "press");
    play->accessibilityPerformAction(AccessibilityAction::Press);
    EXPECT_EQ(recorder->received.size(), 1u);
    // The second window takes key status first; otherwise the first could already be key and the
    // check after the raise would prove nothing.
    Ref<Window> other = makeWindow();
    other->makeKeyAndOrderFront(nullptr);
    window->accessibilityPerformAction(AccessibilityAction::Raise);
    EXPECT_TRUE(window->isKeyWindow());
    other->orderOut(nullptr);
}

TEST_F(AccessibilityTest, FocusHitTestingAndOverrideValues)
{
    Ref<Button> play = place(pushButton(makeRect(10, 10, 80, 24)));
    EXPECT_EQ(attribute(app, A::FocusedUIElement).object(), window) << "nothing is first responder";
    ASSERT_TRUE(window->makeFirstResponder(play));
    EXPECT_EQ(attribute(app, A::FocusedUIElement).object(), play);
    EXPECT_TRUE(attribute(play, A::Focused).boolValue());
    // Relative to the window, (50, 22) lies inside the button, which spans 10 to 90 by 10 to 34.
    // The next point, (200, 100), hits only the ignored content view, so the window answers.
    EXPECT_EQ(window->accessibilityHitTest({ 100 + 50, 100 + 22 }), play);
    EXPECT_EQ(window->accessibilityHitTest({ 100 + 200, 100 + 100 }), window);
    EXPECT_TRUE(play->accessibilitySetOverrideValue(Value("Start playback"), A::Description));
    EXPECT_EQ(attribute(play, A::Description).stringValue(), "Start playback");
    // An unknown attribute name is refused through the return value.
    EXPECT_FALSE(play->accessibilitySetOverrideValue(Value(1), "AXNoSuchAttribute"));
}

TEST_F(AccessibilityTest, UnignoredHelpersAndDescriptions)
{
    Ref<View> outer = View::create(makeRect(0, 0, 100, 100));
    Ref<View> inner = View::create(makeRect(0, 0, 50, 50));
    Ref<Button> button = pushButton(makeRect(0, 0, 20, 20));
    outer->addSubview(inner);
    inner->addSubview(button);
    EXPECT_EQ(AccessibilityUnignoredDescendant(outer), button);
    // The search starts with the element itself, so a button that is not ignored is its own
    // answer.
    EXPECT_EQ(AccessibilityUnignoredAncestor(button), button);
    EXPECT_EQ(AccessibilityUnignoredAncestor(inner), nullptr) << "no unignored ancestor outside a window";
    // The ignored outer view is replaced by what lies beneath it, the single button.
    EXPECT_EQ(AccessibilityUnignoredChildren({ Value(Ref<Object>(outer)) }).size(), 1u);
    struct Row {
        const char* role;
        const char* subrole;
        const char* text;
    };
    // A known subrole takes precedence over its role, and an unknown role gives a fixed word. An
    // unknown action instead comes back as its own name, as checked below.
    static constexpr Row rows[] = { { "AXButton", "", "button" }, { "AXButton", "AXZoomButton", "zoom button" },
        { "AXSplitter", "", "splitter" }, { "AXMadeUp", "", "unknown" } };
    for (const Row& row : rows)
        EXPECT_EQ(AccessibilityRoleDescription(row.role, row.subrole), row.text) << row.role;
    EXPECT_EQ(AccessibilityActionDescription("AXMadeUp"), "AXMadeUp");
}

TEST_F(AccessibilityTest, TheTreeDescriptionListsEachElementOnALine)
{
    window->setTitle("Mixer");
    Ref<Button> play = place(pushButton(makeRect(10, 10, 80, 24)));
    play->setTitle("Play");
    play->setToolTip("Starts playback");
    Ref<Toolbar> toolbar = Toolbar::create("t");
    window->setToolbar(toolbar);
    toolbar->insertItemWithItemIdentifier(std::string(ToolbarItemIdentifier::FlexibleSpace), 0);
    // Each level is indented by two spaces, and the button stands directly under the window. The
    // toolbar is 52 high and extends the window downward, so the origin drops from 100 to 48 and
    // the button lands at 48 + 10 = 58. Neither the flexible space nor the tooltip shows up in the
    // text.
    EXPECT_EQ(AccessibilityTreeDescription(window),
        "AXWindow:AXStandardWindow \"Mixer\" (standard window) {{100, 48}, {300, 274}} focused actions: AXRaise\n"
        "  AXButton:AXCloseButton (close button) {{108, 305}, {12, 12}} actions: AXPress\n"
        "  AXButton:AXZoomButton (zoom button) {{148, 305}, {12, 12}} actions: AXPress\n"
        "  AXStaticText (text) value=\"Mixer\" {{228, 300}, {44, 22}}\n"
        "  AXToolbar (toolbar) {{100, 248}, {300, 52}}\n"
        "  AXButton \"Play\" (button) value=0 {{110, 58}, {80, 24}} actions: AXPress\n");
}

} // namespace
