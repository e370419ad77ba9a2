/*
 * Checks how a view tree builds its default key-view loop and finds the last view of a loop. Each
 * test builds a small tree of named Field views, which accept the focus, among plain views, calls
 * _setUpDefaultKeyViewLoop() on a root, and compares the links by name. walk() and nameOf() turn a
 * chain of links into a list of strings for that.
 */
#include "Platform/UI/View.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

class Field : public View {
    PLAT_OBJECT(Field, View)
public:
    static Ref<Field> create(const Rect& frame, std::string name) { return makeObject<Field>(frame, std::move(name)); }
    bool acceptsFirstResponder() const override { return true; }
    std::string name;

protected:
    Field(const Rect& frame, std::string n)
        : View(frame)
        , name(std::move(n))
    {
    }
};
PLAT_DEFINE_CLASS(Field)

class FlippedView : public View {
    PLAT_OBJECT(FlippedView, View)
public:
    static Ref<FlippedView> create(const Rect& frame) { return makeObject<FlippedView>(frame); }
    bool isFlipped() const override { return true; }

protected:
    using View::View;
};
PLAT_DEFINE_CLASS(FlippedView)

std::string nameOf(const Ref<View>& view)
{
    if (auto field = std::dynamic_pointer_cast<Field>(view))
        return field->name;
    // Whatever is not a Field reads as "root", so a container wrongly linked into the loop would
    // show up as an extra "root".
    return view ? "root" : "none";
}

// The names met walking the next-key-view links from the root, until it comes back or ends.
std::vector<std::string> walk(const Ref<View>& root)
{
    std::vector<std::string> names;
    // The name is added before the comparison, so a closed loop ends in "root" and an open chain
    // does not. The limit of 10 stops a cycle that never comes back to the root.
    for (Ref<View> view = root->nextKeyView(); view && names.size() < 10; view = view->nextKeyView()) {
        names.push_back(nameOf(view));
        if (view == root)
            break;
    }
    return names;
}

// Runs the same picture with y growing down and with y growing up; the order must not change.
TEST(KeyViewLoop, TheDefaultLoopReadsTopToBottomThenLeftToRightInEitherFlip)
{
    for (bool flipped : { false, true }) {
        SCOPED_TRACE(flipped ? "flipped" : "not flipped");
        Ref<View> root = flipped ? Ref<View>(FlippedView::create(makeRect(0, 0, 300, 200)))
                                 : View::create(makeRect(0, 0, 300, 200));
        // Rows measured from the top: "a" and "b" share the first row, "c" is in a box below them.
        auto fromTop = [&](double top, double height) { return flipped ? top : 200 - top - height; };
        // In a root 200 high, a field 20 high and 10 from the top has y = 10 when flipped and 200
        // - 10 - 20 = 170 when not. "b" is added before "a" to show that position, not the order
        // of adding, decides.
        root->addSubview(Field::create(makeRect(150, fromTop(10, 20), 100, 20), "b"));
        root->addSubview(Field::create(makeRect(10, fromTop(10, 20), 100, 20), "a"));
        Ref<View> box = View::create(makeRect(0, fromTop(100, 80), 300, 80));
        root->addSubview(box);
        box->addSubview(Field::create(makeRect(10, 10, 100, 20), "c"));
        root->addSubview(View::create(makeRect(0, fromTop(40, 20), 50, 20))); // takes no key focus

        root->_setUpDefaultKeyViewLoop();
        EXPECT_EQ(walk(root), (std::vector<std::string> { "a", "b", "c", "root" }));
        EXPECT_EQ(nameOf(root->previousKeyView()), "c");
        // The last view is the one whose next link leads back to the start.
        EXPECT_EQ(nameOf(root->_lastKeyViewInKeyViewLoopStartingAt(root)), "c");
    }
}

// Once the links are changed, the chain runs first, second, outside, first and no longer passes
// through the tile. The search must therefore stop at the tile's edge, since waiting to meet the
// tile again would never end.
TEST(KeyViewLoop, TheLastViewOfALoopStaysInsideTheSubtree)
{
    Ref<View> window = View::create(makeRect(0, 0, 400, 400));
    Ref<View> tile = View::create(makeRect(0, 200, 400, 200));
    window->addSubview(tile);
    auto first = Field::create(makeRect(10, 150, 100, 20), "first");
    auto second = Field::create(makeRect(10, 100, 100, 20), "second");
    tile->addSubview(first);
    tile->addSubview(second);
    auto outside = Field::create(makeRect(10, 10, 100, 20), "outside");
    window->addSubview(outside);

    tile->_setUpDefaultKeyViewLoop();
    second->setNextKeyView(outside); // spliced into a longer chain
    outside->setNextKeyView(first);
    EXPECT_EQ(nameOf(tile->_lastKeyViewInKeyViewLoopStartingAt(tile)), "second");
    EXPECT_EQ(nameOf(tile->_lastKeyViewInKeyViewLoopStartingAt(first)), "second");
    // Starting at the last view gives that view itself, because its next link already leaves the
    // tile.
    EXPECT_EQ(nameOf(tile->_lastKeyViewInKeyViewLoopStartingAt(second)), "second");
    EXPECT_EQ(tile->_lastKeyViewInKeyViewLoopStartingAt(nullptr), nullptr);

    // A subtree without key views: the receiver stands alone.
    Ref<View> plain = View::create(makeRect(0, 0, 10, 10));
    // A link set beforehand shows that building the loop clears it when there is nothing to link
    // to.
    plain->setNextKeyView(outside);
    plain->_setUpDefaultKeyViewLoop();
    EXPECT_EQ(plain->nextKeyView(), nullptr);
    EXPECT_EQ(plain->_lastKeyViewInKeyViewLoopStartingAt(plain), plain);
}

} // namespace
