/*
 * Covers small helpers built on the platform's own types: responder search, bezier paths, array
 * and dictionary access, redraw marking that depends on layers, the search for an enclosing pane
 * and the font of a control. The tests are independent of each other and call the helpers
 * directly. The local classes provide what a helper looks for, such as a responder with an action
 * or a view with the container interface, and paths are turned into text so that a whole outline
 * can be compared at once.
 */
#include "Framework/Core/HCPlatformExtensions.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/UI/Transaction.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// A responder that can answer copy:. Defining the class is not enough for that: the action is
// registered inside the test that needs it.
class Answering : public Responder {
    PLAT_OBJECT(Answering, Responder)
public:
    // The constructor is protected, so instances are made here and are held by a reference from
    // the start.
    static Ref<Answering> create() { return makeObject<Answering>(); }
    // Empty because the search only asks whether the action exists and never sends it.
    void copy(const Ref<Object>&) { }

protected:
    Answering() = default;
};

// A view that is also a container item. Its two public flags are the answers it gives, both false
// until a test sets them.
class PaneHost : public View, public HCContainerItemViewInterface {
    PLAT_OBJECT(PaneHost, View)
public:
    static Ref<PaneHost> create() { return makeObject<PaneHost>(); }
    bool hasSuperContainerView() const override { return hasContainer; }
    bool superContainerViewUsesLayerBacking() const override { return layerBacked; }
    bool hasContainer {};
    bool layerBacked {};

protected:
    PaneHost()
        : View(Rect {})
    {
    }
};

// Equal by value, so two separate objects can compare as equal. The array test needs such a pair
// to tell identity from equality.
class Thing : public Object {
    PLAT_OBJECT(Thing, Object)
public:
    static Ref<Thing> create(int v) { return makeObject<Thing>(v); }
    bool isEqual(const Object& other) const override
    {
        // The cast gives null for an object of another class, which then counts as not equal.
        auto* thing = dynamic_cast<const Thing*>(&other);
        return thing && thing->value == value;
    }
    int value;

protected:
    explicit Thing(int v)
        : value(v)
    {
    }
};

PLAT_DEFINE_CLASS(Answering)
PLAT_DEFINE_CLASS(PaneHost)
PLAT_DEFINE_CLASS(Thing)

std::string describe(const BezierPath& path)
{
    // Writes a path as text, one letter per element followed by its points: a move and a line give
    // "M {0, 0}; L {5, 5}; ".
    std::string text;
    for (std::size_t i = 0; i < path.elementCount(); ++i) {
        const PathElement& e = path.elementAtIndex(i);
        // Indexed by the numeric value of the element type, so the letters must stay in the order
        // of that enum.
        static constexpr const char* names[] = { "M", "L", "C", "Z" };
        text += names[static_cast<int>(e.type)];
        for (std::size_t p = 0; p < e.pointCount(); ++p)
            text += " " + stringFromPoint(e.points[p]);
        // Added after the last element too, which is why the expected strings end in a semicolon
        // and a space.
        text += "; ";
    }
    return text;
}

} // namespace

// A responder chain may loop back on itself, and the search must still end.
TEST(HCPlatformExtensionsTest, ResponderSearchSurvivesCycles)
{
    // Adds the action to the class, guarded so that it happens once however often the test runs in
    // one process.
    Answering::staticClass().initializeOnce(
        [] { Answering::staticClass().addAction(Selector("copy:"), &Answering::copy); });
    Ref<Responder> a = Responder::create();
    Ref<Responder> b = Responder::create();
    a->setNextResponder(b);
    b->setNextResponder(a);
    // The chain is a, b, a and neither answers, so a search without a check for cycles would never
    // return.
    EXPECT_EQ(responderForSelector(a, Selector("copy:")), nullptr);
    Ref<Answering> c = Answering::create();
    b->setNextResponder(c);
    c->setNextResponder(a);
    // The loop is now a, b, c, a and the search reaches c on its third step.
    EXPECT_EQ(responderForSelector(a, Selector("copy:")), c);
    EXPECT_EQ(responderForSelector(c, Selector("copy:")), c) << "the receiver counts first";
    EXPECT_EQ(responderForSelector(nullptr, Selector("copy:")), nullptr);
}

TEST(HCPlatformExtensionsTest, SquircleLimitsTheRadiusToHalfTheShorterSide)
{
    // Half the shorter side is 40 / 2 = 20, so the radius of 50 becomes 20. The vertical sides
    // then have no length left, which is why a line to {100, 20} follows a curve that already ends
    // there.
    Ref<BezierPath> path = squircleBezierPathInRect(makeRect(0, 0, 100, 40), 50);
    EXPECT_EQ(describe(*path),
        "M {0, 20}; C {0, 0} {0, 0} {20, 0}; L {80, 0}; C {100, 0} {100, 0} {100, 20}; "
        "L {100, 20}; C {100, 40} {100, 40} {80, 40}; L {20, 40}; C {0, 40} {0, 40} {0, 20}; Z; ");
}

TEST(HCPlatformExtensionsTest, RoundedRectanglesRoundOnlyTheChosenCorners)
{
    Ref<BezierPath> topLeft = bezierPathWithRoundedRect(makeRect(0, 0, 100, 50), 10, 10, true, false, false, false);
    // Distance of the control points from the corner: 10 - 5.5228 = 4.4772, computed here so that
    // the expected text is formatted just like the actual one.
    const double k = 10 - 0.55228 * 10;
    EXPECT_EQ(describe(*topLeft),
        "M {0, 50}; L {0, 10}; C " + stringFromPoint({ 0, k }) + " " + stringFromPoint({ k, 0 })
            + " {10, 0}; L {100, 0}; L {100, 50}; Z; ");
    // One radius of zero is enough to make all four corners square, whatever the flags say.
    EXPECT_EQ(describe(*bezierPathWithRoundedRect(makeRect(0, 0, 10, 10), 0, 5, true, true, true, true)),
        "M {0, 0}; L {10, 0}; L {10, 10}; L {0, 10}; Z; ");
    // A rectangle without width gives an empty path, not a null one.
    EXPECT_EQ(bezierPathWithRoundedRect(makeRect(0, 0, 0, 10), 5, 5, true, true, true, true)->elementCount(), 0u);
}

TEST(HCPlatformExtensionsTest, QuartzPathsAlwaysEndClosed)
{
    Ref<BezierPath> open = BezierPath::create();
    // A path without elements converts to nothing.
    EXPECT_FALSE(quartzPath(*open));
    open->moveTo({ 0, 0 });
    open->lineTo({ 5, 5 });
    auto converted = quartzPath(*open);
    ASSERT_TRUE(converted);
    // The move, the line and the close that the conversion adds.
    ASSERT_EQ(converted->elementCount(), 3u);
    EXPECT_EQ(converted->elements().back().type, PathElementType::ClosePath);
    open->closePath();
    EXPECT_EQ(quartzPath(*open)->elementCount(), 3u) << "a path that closes itself gets no second close";
}

TEST(HCPlatformExtensionsTest, ArrayHelpersCompareByIdentity)
{
    Ref<Object> one = Thing::create(1);
    Ref<Object> oneAgain = Thing::create(1);
    Ref<Object> two = Thing::create(2);
    const std::vector<Ref<Object>> array { one, two, one, oneAgain };
    const std::vector<Ref<Object>> exclude { one };
    // Both places holding the first object are dropped. The last entry is equal to it but another
    // object, so it stays.
    EXPECT_EQ(arrayByExcludingIdenticalObjectsInArray(array, &exclude), (std::vector<Ref<Object>> { two, oneAgain }));
    EXPECT_EQ(arrayByExcludingIdenticalObjectsInArray(array, nullptr), array);
    // The result follows the array's order, not the order asked for. The first object is reported
    // at 0 only, although it is also at 2, and the new Thing with value 2 is not found because it
    // is a different object.
    EXPECT_EQ(indexesOfObjects(array, { oneAgain, one, Thing::create(2) }), (std::vector<std::uint64_t> { 0, 3 }));
    EXPECT_FALSE(objectExistsAtIndex({}, 0));
    EXPECT_TRUE(objectExistsAtIndex({ one }, 0));
    EXPECT_FALSE(objectExistsAtIndex({ one }, 1));
    // The largest index would wrap to 0 if one were added to it; it has to count as out of range.
    EXPECT_EQ(safeObjectAtIndex(array, UINT64_MAX), nullptr);
    EXPECT_EQ(safeObjectAtIndex(array, 1), two);
}

TEST(HCPlatformExtensionsTest, ObjectsForInvocationKeepsWhatThePredicateAccepts)
{
    Ref<Thing> one = Thing::create(1);
    Ref<Thing> two = Thing::create(2);
    Ref<Thing> three = Thing::create(3);
    const std::vector<Ref<Object>> array { three, one, two, one };
    std::vector<int> asked;
    auto odd = [&](const Ref<Object>& object) {
        int value = objectCast<Thing>(object)->value;
        asked.push_back(value);
        return value % 2 == 1;
    };
    EXPECT_EQ(objectsForInvocation(array, odd), (std::vector<Ref<Object>> { three, one, one }));
    // The predicate ran once per entry, in array order, and again for the repeated object.
    EXPECT_EQ(asked, (std::vector<int> { 3, 1, 2, 1 }));
    EXPECT_TRUE(objectsForInvocation({}, odd).empty());

    try {
        objectsForInvocation(array, HCObjectPredicate {});
        // Reached only if the call above did not throw.
        ADD_FAILURE() << "an empty predicate was accepted";
    } catch (const Exception& exception) {
        EXPECT_EQ(exception.name(), ExceptionName::InvalidArgument);
        EXPECT_EQ(exception.reason(), "objectsForInvocation:");
    }
}

// Text is true when the whole of it is "y" or "yes" in any case, or when it starts with a nonzero
// number after optional spaces. So "  7 apples" is read as 7, while "yes " matches neither form.
TEST(HCPlatformExtensionsTest, BoolForKeyReadsStringsAndNumbers)
{
    struct Row {
        const char* name;
        Value value;
        bool expected;
    };
    const Row rows[] = {
        { "yes", Value("yes"), true },
        { "y", Value("y"), true },
        { "mixed case", Value("yEs"), true },
        { "two", Value("2"), true },
        { "minus one", Value("-1"), true },
        { "leading space and digits", Value("  7 apples"), true },
        { "no", Value("no"), false },
        { "true is not read", Value("true"), false },
        { "trailing space", Value("yes "), false },
        { "empty", Value(""), false },
        { "number", Value(std::int64_t(3)), true },
        { "zero", Value(0.0), false },
        { "array", Value(Array { Value("YES") }), false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(boolForKey(Dictionary { { "k", row.value } }, "k"), row.expected);
    }
    EXPECT_FALSE(boolForKey({}, "k"));
    // Two entries, so a description that put each on its own line would contain a line break.
    EXPECT_EQ(terseDescription(Dictionary { { "a", Value("1") }, { "b", Value("2") } }).find('\n'), std::string::npos);
}

// Marking goes down the tree only where layers are involved. The root is marked, its plain branch
// is not, and the layer-backed view is marked along with its direct child but not its grandchild.
TEST(HCPlatformExtensionsTest, DeepInvalidationFollowsLayers)
{
    Ref<View> root = View::create(makeRect(0, 0, 10, 10));
    Ref<View> plain = View::create(makeRect(0, 0, 10, 10));
    Ref<View> plainChild = View::create(makeRect(0, 0, 10, 10));
    Ref<View> backed = View::create(makeRect(0, 0, 10, 10));
    Ref<View> backedChild = View::create(makeRect(0, 0, 10, 10));
    Ref<View> backedGrandchild = View::create(makeRect(0, 0, 10, 10));
    root->addSubview(plain);
    plain->addSubview(plainChild);
    root->addSubview(backed);
    backed->addSubview(backedChild);
    backedChild->addSubview(backedGrandchild);
    backed->setWantsLayer(true);
    // Pending work is flushed and the flags are cleared afterwards, so any flag found set later
    // comes from the call under test.
    Transaction::flush();
    for (const Ref<View>& v : { root, plain, plainChild, backed, backedChild, backedGrandchild })
        v->setNeedsDisplay(false);
    _setNeedsDisplayDeeply(root);
    EXPECT_TRUE(root->needsDisplay());
    EXPECT_FALSE(plain->needsDisplay());
    EXPECT_FALSE(plainChild->needsDisplay());
    EXPECT_TRUE(backed->needsDisplay());
    EXPECT_TRUE(backedChild->needsDisplay()) << "its parent was marked for its layer";
    EXPECT_FALSE(backedGrandchild->needsDisplay());
}

TEST(HCPlatformExtensionsTest, PaneLookupWalksUpToTheHost)
{
    Ref<PaneHost> host = PaneHost::create();
    Ref<View> inner = View::create();
    host->addSubview(inner);
    EXPECT_EQ(enclosingContainerItemView(inner), host);
    // The search starts with the view itself, so a host is its own enclosing item.
    EXPECT_EQ(enclosingContainerItemView(host), host);
    EXPECT_EQ(enclosingContainerItemView(View::create()), nullptr);
    EXPECT_FALSE(isContainerItemView(inner));
    // The host is found, but both of its flags are still false.
    EXPECT_FALSE(usesLayerBackedContainerItemView(inner));
    host->hasContainer = true;
    host->layerBacked = true;
    EXPECT_TRUE(usesLayerBackedContainerItemView(inner));
    installQorMenuImpl(Menu::create());
}

TEST(PlatformExtensions, SyncFontToControlSizeUsesTheSystemFontOfTheCellsSize)
{
    struct Row {
        const char* name;
        plat::ControlSize size;
    };
    static constexpr Row rows[] = {
        { "regular", plat::ControlSize::Regular },
        { "small", plat::ControlSize::Small },
        { "mini", plat::ControlSize::Mini },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto control = plat::Control::create(plat::Rect {});
        // A bold 40 point font differs from the expected one in weight and size, so a call that
        // left it in place would fail for every row.
        control->cell()->setFont(plat::Font::boldSystemFontOfSize(40));
        control->cell()->setControlSize(row.size);
        syncFontToControlSize(*control);
        auto font = control->cell()->font();
        EXPECT_EQ(font->pointSize(), plat::Font::systemFontSizeForControlSize(row.size));
        // Only the family is compared, so the 13 points used here need not match the row's size.
        EXPECT_EQ(font->familyName(), plat::Font::systemFontOfSize(13)->familyName());
        EXPECT_FALSE(font->isBold()) << "the bold font set before is replaced";
    }
}
