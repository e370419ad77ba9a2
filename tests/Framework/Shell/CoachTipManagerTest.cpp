/*
 * Checks the coach tip manager by what can be observed from outside: whether a set is open, which
 * one is current, how many observers are registered and the exact text traced. A test typically
 * obtains the manager from managerWithStates, changes a value on the fake viewer module, and then
 * toggles, updates or posts a window notification so that a state is selected again. The debugging
 * switches and the Corvex class lookup are kept after first use, so tests that depend on that
 * first use call hccore::resetStateForTesting before looking again.
 */
#include "CoachTipTestSupport.h"

#include "Framework/Shell/HCCoachTips.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

using namespace coachtiptest;
using plat::Array;
using plat::Value;

namespace {

// Tests steer the selection by writing the viewer's visible value: true fits Viewing, false fits
// Hidden, and anything else, such as "maybe" or 3, fits neither.
class CoachTipManagerTest : public CoachTipTest {
protected:
    // Two states over the viewer's visibility, and a watched window.
    void SetUp() override
    {
        CoachTipTest::SetUp();
        viewer = workspace->add("viewer");
        viewer->values["visible"] = true;
        states = Array {
            state("Viewing", { condition("viewer", "visible == YES") }),
            state("Hidden", { condition("viewer", "visible == NO") }),
        };
    }

    // Counts for the whole default center, not just the manager, so tests compare it with a count
    // taken beforehand instead of a fixed number.
    std::size_t observers() const { return plat::NotificationCenter::defaultCenter()->observerCount(); }
    static void post(std::string_view name, const plat::Ref<plat::Object>& window)
    {
        plat::NotificationCenter::defaultCenter()->post(name, window);
    }
    // Answers the first line a toggle traces. It asks for the class itself, so the expected text
    // is right whether or not a Corvex class is registered in this process.
    static std::string unavailable()
    {
        return std::string(hccoachtips::unavailableMessage(HCCoachTipManagerCorvexClass() != nullptr));
    }

    plat::Ref<FakeModule> viewer;
    Value states;
};

// A subclass only so that a manager can be made and destroyed outside the shared one.
class DisposableManager : public HCCoachTipManager {
public:
    // Goes through makeObject because HCCoachTipManager::create() answers null and records an
    // assertion.
    static plat::Ref<DisposableManager> make() { return plat::makeObject<DisposableManager>(); }
};

} // namespace

TEST_F(CoachTipManagerTest, TogglingOpensAndClosesTheInferredSet)
{
    const auto& manager = managerWithStates(states);
    std::size_t before = observers();
    manager->toggleCoachTips(nullptr);
    EXPECT_TRUE(manager->coachTipsAreOpen());
    EXPECT_EQ(manager->_currentCoachTipSet(), "Viewing");
    // Opening adds five observers and closing removes the same number, so a registration left
    // behind or made twice would show in the count.
    EXPECT_EQ(observers(), before + 5);
    manager->toggleCoachTips(nullptr);
    EXPECT_FALSE(manager->coachTipsAreOpen());
    EXPECT_EQ(observers(), before);
    manager->toggleCoachTips(nullptr);
    EXPECT_EQ(manager->_currentCoachTipSet(), "Viewing");
    manager->toggleCoachTips(nullptr);

    // When no state holds, toggling opens nothing and watches nothing.
    viewer->values["visible"] = "maybe";
    // "maybe" equals neither YES nor NO, so both conditions fail and the inferred set is empty.
    manager->toggleCoachTips(nullptr);
    EXPECT_FALSE(manager->coachTipsAreOpen());
    EXPECT_EQ(observers(), before);
}

TEST_F(CoachTipManagerTest, TogglingTracesEachStep)
{
    const auto& manager = managerWithStates(states);
    debugOn();
    std::string opened = traces([&] { manager->toggleCoachTips(nullptr); });
    EXPECT_EQ(opened,
        unavailable()
            + "*** Selecting from amongst 2 coach tip states:\n"
              "    (key/main  window = (null), title = '(null)'):\n"
              "    (active module path in key window is /):\n"
              "    state #0 'Viewing' selected\n"
              "      condition #0, object=viewer: visible == YES\n"
              "*** Start observing activity affecting coach tips\n"
              "*** Diplaying coach tip set 'Viewing'\n");
    // Closing selects no state, so the trace goes straight from the unavailable line to the end of
    // observing, which comes before the set is hidden.
    EXPECT_EQ(traces([&] { manager->toggleCoachTips(nullptr); }),
        unavailable()
            + "*** Stop observing activity affecting coach tips\n"
              "*** Hiding coach tip set 'Viewing'\n");
}

TEST_F(CoachTipManagerTest, AWindowNoticeClosesTheSetWhenAnotherFitsAndOpensNothing)
{
    const auto& manager = managerWithStates(states);
    auto watched = makeWindow();
    auto other = makeWindow();
    manager->toggleCoachTips(watched);

    // The same state still wins: the set stays open.
    post(plat::WindowDidUpdateNotification, watched);
    // visible is still true, so both notices select Viewing again and nothing changes.
    post(plat::WindowDidBecomeKeyNotification, other);
    EXPECT_EQ(manager->_currentCoachTipSet(), "Viewing");

    // Another window's updates are not watched; its key and main changes are.
    viewer->values["visible"] = false;
    // Hidden would now be selected, so the set staying open proves that this notice was not acted
    // on.
    post(plat::WindowDidUpdateNotification, other);
    EXPECT_TRUE(manager->coachTipsAreOpen());
    // This one leads to a new selection: Hidden differs from the open Viewing, so Viewing is
    // closed and Hidden is not opened in its place.
    post(plat::WindowDidResignMainNotification, other);
    EXPECT_FALSE(manager->coachTipsAreOpen());
    EXPECT_EQ(manager->_currentCoachTipSet(), "");

    // Closed, the manager no longer listens.
    viewer->values["visible"] = true;
    // Viewing fits once more, yet the notice does not bring it back; that takes another toggle.
    post(plat::WindowDidBecomeMainNotification, other);
    EXPECT_FALSE(manager->coachTipsAreOpen());

    // Watching every window's updates when no window is given.
    manager->toggleCoachTips(nullptr);
    viewer->values["visible"] = false;
    post(plat::WindowDidUpdateNotification, other);
    EXPECT_FALSE(manager->coachTipsAreOpen());
}

TEST_F(CoachTipManagerTest, UpdatesAreTracedOnlyWithUpdateTracing)
{
    const auto& manager = managerWithStates(states);
    manager->toggleCoachTips(nullptr);
    debugOn();
    EXPECT_EQ(traces([&] { manager->updateCoachTips(); }), "");

    EXPECT_EQ(traces([] { HCCoachTipSetDebuggingUpdatesEnabled(true); }), "*** Coach Tip Debugging Updates Enabled\n");
    std::string left = traces([&] { manager->updateCoachTips(); });
    EXPECT_NE(left.find("*** Selecting from amongst 2 coach tip states:\n"), std::string::npos);
    EXPECT_TRUE(left.ends_with("*** Leaving coach tip set 'Viewing' displayed\n")) << left;

    viewer->values["visible"] = false;
    std::string changed = traces([&] { manager->updateCoachTips(); });
    // Hidden now wins, so observing stops and the old set is hidden first, and the new name is
    // reported last although nothing is opened for it.
    EXPECT_TRUE(changed.ends_with("    state #1 'Hidden' selected\n"
                                  "      condition #0, object=viewer: visible == NO\n"
                                  "*** Stop observing activity affecting coach tips\n"
                                  "*** Hiding coach tip set 'Viewing'\n"
                                  "*** Inferred coach tip set is now 'Hidden'\n"))
        << changed;

    // Updating while closed closes nothing; no state fitting reads as nil.
    viewer->values["visible"] = 3;
    // 3 matches neither YES nor NO, and the empty set name is written as (null).
    EXPECT_TRUE(traces([&] { manager->updateCoachTips(); }).ends_with("*** Inferred coach tip set is now '(null)'\n"));
}

TEST_F(CoachTipManagerTest, ConfiguringWhileOpenClosesAndReloads)
{
    const auto& manager = managerWithStates(states);
    manager->toggleCoachTips(nullptr);
    ASSERT_TRUE(manager->coachTipsAreOpen());

    // A state with no conditions holds whatever the viewer's values are, so inferring Logging
    // later can only mean that the new file was loaded.
    writeStates("Logging-CoachTipStates.plist", Array { state("Logging", {}) });
    auto logging = FakeLayout::create("Logging");
    debugOn();
    // The open set is closed before the new states are reported. Left open, it would show a set
    // that belongs to states no longer in use.
    EXPECT_EQ(traces([&] { manager->configureStatesWithLayout(logging); }),
        "*** Stop observing activity affecting coach tips\n"
        "*** Hiding coach tip set 'Viewing'\n"
        "*** Updated coach tip states: '"
            + plat::Bundle::mainBundle()->pathForResource("Logging-CoachTipStates", "plist") + "'\n");
    EXPECT_FALSE(manager->coachTipsAreOpen());
    EXPECT_EQ(manager->_inferredCoachTipSet(true), "Logging");

    // A layout without states leaves none.
    EXPECT_EQ(traces([&] { manager->configureStatesWithLayout(FakeLayout::create("Color")); }),
        "*** Unable to find coach tip states: 'Color-CoachTipStates'\n"
        "*** Failed updating coach tip states: '(null)'\n");
    // The Logging states are gone as well: a failed configuration clears the old states instead of
    // keeping them.
    EXPECT_EQ(manager->_inferredCoachTipSet(true), "");
    traces([&] { manager->toggleCoachTips(nullptr); });
    EXPECT_FALSE(manager->coachTipsAreOpen());

    // An invalid file leaves none either, and says which file.
    writeStates("Broken-CoachTipStates.plist", Array { 5 });
    std::string trace = traces([&] { manager->configureStatesWithLayout(FakeLayout::create("Broken")); });
    // The file was found, so the failure names its path. Just the end is compared, since
    // validation traces its own reason first.
    EXPECT_TRUE(trace.ends_with("*** Failed updating coach tip states: '"
        + plat::Bundle::mainBundle()->pathForResource("Broken-CoachTipStates", "plist") + "'\n"))
        << trace;
}

TEST_F(CoachTipManagerTest, TheLayoutManagerReachesTheManagerThroughTheServices)
{
    writeStates("Editing-CoachTipStates.plist", Array { state("Editing", {}) });
    // The services pass the layout on to the shared manager. The state has no conditions, so its
    // name is inferred as soon as its file is loaded.
    HCServices::configureCoachTipStatesWithLayout(FakeLayout::create("Editing"));
    EXPECT_EQ(HCCoachTipManager::sharedInstance()->_inferredCoachTipSet(true), "Editing");
}

TEST_F(CoachTipManagerTest, AnUnknownKeyPathGivesNoSetAndTheDelegateIsStillTold)
{
    // The viewer exists but has no such key, so following the path raises an exception instead of
    // giving nil as a missing module would.
    const auto& manager = managerWithStates(Array { state("A", { condition("viewer.nosuchkey", "SELF == nil") }) });
    auto delegate = RecordingDelegate::create();
    manager->setDelegate(delegate);
    debugOn();
    std::string trace = traces([&] { manager->toggleCoachTips(nullptr); });
    EXPECT_FALSE(manager->coachTipsAreOpen());
    EXPECT_TRUE(trace.ends_with("*** Exception while determining inferred coach tip set\n")) << trace;
    // The second call must follow even when the selection fails, or a delegate that pairs the two
    // would be left waiting for it.
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "will", "did" }));

    // Every selection is bracketed, quiet ones included; the delegate is not retained.
    delegate->calls.clear();
    // Two selections, one asked for directly and one made by an update, give two pairs of calls.
    traces([&] {
        manager->_inferredCoachTipSet(true);
        manager->updateCoachTips();
    });
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "will", "did", "will", "did" }));
    plat::Weak<RecordingDelegate> weak = delegate;
    // This drops the last strong reference. Were the manager to hold one too, the weak reference
    // would not expire.
    delegate = nullptr;
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(manager->delegate(), nullptr);
    std::string set = "unset";
    traces([&] { set = manager->_inferredCoachTipSet(true); });
    EXPECT_EQ(set, "");
}

TEST_F(CoachTipManagerTest, ManagersAreNotMadeOrDestroyedDirectly)
{
    test::ScopedAssertionRecorder recorder;
    EXPECT_EQ(HCCoachTipManager::create(), nullptr);
    // Resetting the only reference destroys the manager at once, which records the second failure;
    // the first came from create().
    DisposableManager::make().reset();
    ASSERT_EQ(recorder.failures().size(), 2u);
    EXPECT_EQ(recorder.failures()[0].name, "init");
    EXPECT_EQ(recorder.failures()[0].file, "Framework/HCCoachTipManager");
    EXPECT_EQ(recorder.failures()[0].description, "init should not be called on HCCoachTipManager.");
    EXPECT_EQ(recorder.failures()[1].name, "dealloc");
    EXPECT_EQ(recorder.failures()[1].description, "dealloc should not be called on HCCoachTipManager.");

    // Copying answers the one manager; the class registry finds it by name.
    const auto& manager = HCCoachTipManager::sharedInstance();
    EXPECT_EQ(manager->clone(), manager);
    EXPECT_EQ(HCCoachTipManager::sharedInstance(), manager);
    EXPECT_EQ(plat::ClassRegistry::classNamed("HCCoachTipManager"), &HCCoachTipManager::staticClass());
}

TEST_F(CoachTipManagerTest, TheDebuggingSwitchesComeFromDefaultsAndTheEnvironment)
{
    // A null defaultKey sets no default, and null variables stand for unset ones. The two flags
    // and the banner are what the first use of the class should give.
    struct Row {
        const char* name;
        const char* defaultKey;
        const char* updatesVariable;
        const char* debugVariable;
        bool debugging;
        bool updates;
        const char* banner;
    };
    // Updates imply debugging, so no row expects updates without it, and the updates banner
    // replaces the debugging one. Variables are read as truth values: in "  +007" the blanks, the
    // sign and the zeros are passed over and the 7 makes it true, while "0", "No" and an empty
    // value are false. In the last row a false debugging variable does not undo what the default
    // switched on.
    const Row rows[] = {
        { "nothing set", nullptr, nullptr, nullptr, false, false, "" },
        { "updates from the environment", nullptr, "1", nullptr, true, true,
            "*** Coach Tip Debugging Updates Enabled\n" },
        { "debugging from the environment", nullptr, nullptr, "y", true, false, "*** Coach Tip Debugging On\n" },
        { "blanks, signs and zeros before the digit", nullptr, nullptr, "  +007", true, false,
            "*** Coach Tip Debugging On\n" },
        { "zero", nullptr, "0", "No", false, false, "" },
        { "an empty value", nullptr, "", "", false, false, "" },
        { "updates win over debugging", nullptr, "True", "YES", true, true,
            "*** Coach Tip Debugging Updates Enabled\n" },
        { "debugging from the defaults", "HC_DEBUG_COACH_TIPS", nullptr, nullptr, true, false,
            "*** Coach Tip Debugging On\n" },
        { "updates from the defaults", "HC_DEBUG_COACH_TIP_UPDATES", nullptr, "0", true, true,
            "*** Coach Tip Debugging Updates Enabled\n" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Forgets the switches read for the row before, so that the next use of the class reads
        // them again.
        hccore::resetStateForTesting();
        plat::UserDefaults::resetStandardUserDefaults();
        if (row.defaultKey)
            plat::UserDefaults::standardUserDefaults()->setBool(true, row.defaultKey);
        test::ScopedEnv updates("HC_DEBUG_COACH_TIP_UPDATES", row.updatesVariable);
        test::ScopedEnv debug("HC_DEBUG_COACH_TIPS", row.debugVariable);
        // The first use of the class reads the switches; later ones do not.
        EXPECT_EQ(traces([] { HCCoachTipManager::sharedInstance(); }), row.banner);
        EXPECT_EQ(traces([] { HCCoachTipManager::sharedInstance(); }), "");
        EXPECT_EQ(HCCoachTipDebuggingOn(), row.debugging);
        EXPECT_EQ(HCCoachTipDebuggingUpdatesEnabled(), row.updates);
        // Takes the default back out so that it cannot switch debugging on in a later row or test.
        if (row.defaultKey)
            plat::UserDefaults::standardUserDefaults()->removeObjectForKey(row.defaultKey);
    }
}

TEST_F(CoachTipManagerTest, UpdateTracingCanBeSwitchedAtRunTime)
{
    // The message is written whether or not debugging is on.
    EXPECT_EQ(
        traces([] { HCCoachTipSetDebuggingUpdatesEnabled(false); }), "*** Coach Tip Debugging Updates Disabled\n");
    EXPECT_FALSE(HCCoachTipDebuggingOn());
    traces([] { HCCoachTipSetDebuggingUpdatesEnabled(true); });
    EXPECT_TRUE(HCCoachTipDebuggingOn());
    EXPECT_TRUE(HCCoachTipDebuggingUpdatesEnabled());
    EXPECT_EQ(
        traces([] { HCCoachTipSetDebuggingUpdatesEnabled(false); }), "*** Coach Tip Debugging Updates Disabled\n");
    EXPECT_FALSE(HCCoachTipDebuggingUpdatesEnabled());
    EXPECT_TRUE(HCCoachTipDebuggingOn()) << "disabling updates leaves debugging on";
}

namespace {

// A class standing for views of a process where another library may already have given them keys.
class PlainViewClass : public plat::Object {
    PLAT_OBJECT(PlainViewClass, plat::Object)
};
PLAT_DEFINE_CLASS(PlainViewClass)

class ForeignViewClass : public plat::Object {
    PLAT_OBJECT(ForeignViewClass, plat::Object)
};
PLAT_DEFINE_CLASS(ForeignViewClass)

} // namespace

TEST_F(CoachTipManagerTest, InitializingCoachTipsAddsTheKeyOperationsOnce)
{
    const plat::Selector getter("coachTipKey");
    const plat::Selector setter("setCoachTipKey:");

    HCInitializeCoachTips();
    HCInitializeCoachTips();
    auto view = plat::View::create();
    EXPECT_TRUE(view->respondsToSelector(getter));
    EXPECT_TRUE(view->respondsToSelector(setter));
    // The added pair stores nothing: after the setter is given the view, the getter still answers
    // null.
    EXPECT_EQ(view->perform(setter, view), nullptr);
    EXPECT_EQ(view->perform(getter), nullptr);

    // Once added, a second call replaces nothing.
    const plat::Class& plain = PlainViewClass::staticClass();
    hccoachtips::addCoachTipKeyOperations(plain);
    const plat::Class::Action* added = plain.findAction(getter);
    ASSERT_NE(added, nullptr);
    ASSERT_NE(plain.findAction(setter), nullptr);
    // The replacement answers its receiver, so if the next call put the first getter back, its
    // null answer would give that away.
    plain.addAction(getter, [](plat::Object& receiver, const plat::Ref<plat::Object>&) { return receiver.self(); });
    hccoachtips::addCoachTipKeyOperations(plain);
    auto object = plat::makeObject<PlainViewClass>();
    EXPECT_EQ(object->perform(getter), object);

    // Views that already answer one of the two get neither.
    const plat::Class& foreign = ForeignViewClass::staticClass();
    // Just the getter exists here. A setter added beside it would be paired with a getter it does
    // not belong to.
    foreign.addAction(getter, [](plat::Object&, const plat::Ref<plat::Object>&) { return plat::Ref<plat::Object>(); });
    hccoachtips::addCoachTipKeyOperations(foreign);
    EXPECT_EQ(foreign.findAction(setter), nullptr);
}

TEST_F(CoachTipManagerTest, TheCorvexClassIsLookedUpOnceByName)
{
    EXPECT_EQ(hccoachtips::unavailableMessage(true), "*** Coach tips unavailable - not built with embedded Corvex\n");
    EXPECT_EQ(hccoachtips::unavailableMessage(false),
        "*** Coach tips unavailable - not built or running with embedded Corvex\n");
    // With the name already taken the first lookup would succeed, and keeping a null answer could
    // not be shown.
    if (plat::ClassRegistry::classNamed("NSQorCoachTipManager"))
        GTEST_SKIP() << "a class of that name is registered in this process";
    EXPECT_EQ(HCCoachTipManagerCorvexClass(), nullptr);
    // The answer is kept: a class registered later is found only after the state is reset.
    plat::ClassRegistry::registerAlias("NSQorCoachTipManager", PlainViewClass::staticClass());
    EXPECT_EQ(HCCoachTipManagerCorvexClass(), nullptr);
    hccore::resetStateForTesting();
    EXPECT_EQ(HCCoachTipManagerCorvexClass(), &PlainViewClass::staticClass());
    debugOn();
    std::string trace = traces([] { HCCoachTipManager::sharedInstance()->toggleCoachTips(nullptr); });
    EXPECT_TRUE(trace.starts_with("*** Coach tips unavailable - not built with embedded Corvex\n")) << trace;
}
