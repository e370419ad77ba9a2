/*
 * Checks how coach tip states are found, read, validated and matched. The data passes through
 * three steps: a layout's name leads to a file in the bundle, the file is validated into an array,
 * and HCInferredCoachTipSet picks the first state whose conditions hold for the modules of the
 * fake workspace. Several tests run a table of rows through one step and compare both the result
 * and the trace word for word. Those that expect trace text call debugOn first, because nothing is
 * written otherwise.
 */
#include "CoachTipTestSupport.h"

#include "Framework/Shell/HCCoachTipStates.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/UI/Panel.h"

#include <filesystem>

using namespace coachtiptest;
using plat::Array;
using plat::Dictionary;
using plat::Value;

namespace {

class CoachTipStatesTest : public CoachTipTest { };

// One file's content with the trace its validation should give. A failing row expects its reasons
// text exactly, after the line that names the file.
struct ValidationRow {
    const char* name;
    Value states;
    // The second line of the trace; empty for a valid file.
    const char* reasons;
};

} // namespace

TEST_F(CoachTipStatesTest, ValidationTracesEveryReasonWordForWord)
{
    const Value good = state("Good", { condition("viewer", "visible == YES") });
    // Validation stops at the first invalid state and, inside it, at the first invalid condition.
    // Each new reason goes in front of the earlier ones. So for a state with only Conditions,
    // whose condition has only a format, the missing CoachTipSet is noted first and ends up last,
    // behind the condition's missing PredicateObjectPath. A value that is no dictionary is
    // reported as one with its keys missing.
    const std::vector<ValidationRow> rows = {
        { "an empty root array is valid", Array {}, "" },
        { "a state without conditions is valid", Array { state("Always", {}) }, "" },
        { "other keys are ignored",
            Array { Dictionary { { "CoachTipSet", "A" }, { "Conditions", Array {} }, { "Note", 5 } } }, "" },
        { "the second state lacks its set", Array { good, Dictionary { { "Conditions", Array {} } } },
            "state #1, missing key 'CoachTipSet'" },
        { "the first state's third condition does not parse",
            Array { state("A",
                { condition("viewer", "TRUEPREDICATE"), condition("viewer", "visible == NO"),
                    condition("viewer", "title ==") }) },
            "state #0, condition #2, invalid predicate 'title =='" },
        { "an empty object path", Array { state("A", { condition("", "TRUEPREDICATE") }) },
            "state #0, condition #0, missing value for key 'PredicateObjectPath'" },
        { "a number as the set", Array { Dictionary { { "CoachTipSet", 7 }, { "Conditions", Array {} } } },
            "state #0, wrong value type (integer instead of string) for key 'CoachTipSet'" },
        { "conditions that are no array", Array { Dictionary { { "CoachTipSet", "A" }, { "Conditions", "all" } } },
            "state #0, wrong value type (string instead of array) for key 'Conditions'" },
        { "no conditions", Array { Dictionary { { "CoachTipSet", "A" } } }, "state #0, missing key 'Conditions'" },
        { "a missing format is also unparseable",
            Array { state("A", { Dictionary { { "PredicateObjectPath", "viewer" } } }) },
            "state #0, condition #0, invalid predicate '(null)' missing key 'PredicateFormat'" },
        { "an empty format is also unparseable", Array { state("A", { condition("viewer", "") }) },
            "state #0, condition #0, invalid predicate '' missing value for key 'PredicateFormat'" },
        { "a refused format", Array { state("A", { condition("viewer", "FUNCTION(title, 'length') == 3") }) },
            "state #0, condition #0, invalid predicate 'FUNCTION(title, 'length') == 3'" },
        { "several reasons, the newest first",
            Array { Dictionary { { "Conditions", Array { Dictionary { { "PredicateFormat", "TRUEPREDICATE" } } } } } },
            "state #0, condition #0, missing key 'PredicateObjectPath' missing key 'CoachTipSet'" },
        { "a state that is no dictionary", Array { good, "Viewer" },
            "state #1, missing key 'Conditions' missing key 'CoachTipSet'" },
        { "a condition that is no dictionary", Array { state("A", { 5 }) },
            "state #0, condition #0, invalid predicate '(null)' missing key 'PredicateFormat' missing key "
            "'PredicateObjectPath'" },
        { "only the first invalid condition",
            Array { state("A", { condition("", "TRUEPREDICATE"), condition("viewer", "") }) },
            "state #0, condition #0, missing value for key 'PredicateObjectPath'" },
        { "only the first invalid state",
            Array { good, Dictionary { { "CoachTipSet", "" }, { "Conditions", Array {} } },
                Dictionary { { "Conditions", Array {} } } },
            "state #1, missing value for key 'CoachTipSet'" },
    };
    debugOn();
    int index = 0;
    for (const ValidationRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a file of its own, States1.plist onward, so no row can read what another
        // left.
        std::string path = writeStates("States" + std::to_string(++index) + ".plist", row.states);
        std::optional<Array> states;
        std::string trace = traces([&] { states = HCValidatedCoachTipStatesAtPath(path); });
        if (std::string(row.reasons).empty()) {
            EXPECT_EQ(trace, "");
            ASSERT_TRUE(states);
            EXPECT_EQ(Value(*states), row.states);
        } else {
            EXPECT_EQ(trace, "*** Invalid coach tip states: '" + path + "'\n   " + row.reasons + "\n");
            // One fault refuses the whole file, including the valid states before it.
            EXPECT_FALSE(states);
        }
    }
}

TEST_F(CoachTipStatesTest, FilesThatCannotBeReadGiveNoStates)
{
    const Value states = Array { state("A", {}) };
    std::string tooLarge = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>";
    // The document itself is a valid empty array. Padding it with the maximum number of blanks
    // puts the total over the limit by the length of the markup, so size is the only thing wrong
    // with it.
    tooLarge += std::string(HCCoachTipStatesMaximumFileBytes, ' ');
    // A folder exists at its path, so it counts as found and fails on loading instead.
    std::filesystem::create_directories(outsidePath("folder"));
    struct Row {
        const char* name;
        std::string path;
        const char* trace;
    };
    const Row rows[] = {
        { "no file", outsidePath("missing.plist"), "*** Unable to find coach tip states: '%@'\n" },
        { "not a property list", writeResource("Garbage.plist", "states, please"),
            "*** Unable to load coach tip states: '%@'\n" },
        { "a dictionary root", writeStates("Dictionary.plist", Dictionary { { "States", states } }),
            "*** Unable to load coach tip states: '%@'\n" },
        { "too large", writeResource("Large.plist", tooLarge), "*** Unable to load coach tip states: '%@'\n" },
        { "a folder", outsidePath("folder"), "*** Unable to load coach tip states: '%@'\n" },
    };
    debugOn();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<Array> read;
        EXPECT_EQ(traces([&] { read = HCValidatedCoachTipStatesAtPath(row.path); }), plat::format(row.trace, row.path));
        EXPECT_FALSE(read);
    }
    // Binary files read like XML ones.
    std::optional<Array> binary
        = HCValidatedCoachTipStatesAtPath(writeStates("Binary.plist", states, plat::PropertyList::Format::Binary));
    ASSERT_TRUE(binary);
    EXPECT_EQ(Value(*binary), states);
}

TEST_F(CoachTipStatesTest, TracesOnlyWhileDebugging)
{
    // There is no debugOn in this test: the refused file and the missing one would write lines
    // with it, yet their answers are the same without.
    std::string invalid = writeStates("Invalid.plist", Array { "nonsense" });
    EXPECT_EQ(traces([&] {
        EXPECT_FALSE(HCValidatedCoachTipStatesAtPath(invalid));
        EXPECT_FALSE(HCValidatedCoachTipStatesAtPath(outsidePath("missing.plist")));
        EXPECT_FALSE(HCCoachTipStatesPathForLayout(FakeLayout::create("Nothing")));
        EXPECT_EQ(HCInferredCoachTipSet(nullptr, false), "");
    }),
        "");
}

TEST_F(CoachTipStatesTest, TheFileIsNamedAfterTheLayoutOrTheLayoutItCameFrom)
{
    std::string editing = writeStates("Editing-CoachTipStates.plist", Array {});
    std::string color = writeStates("Color v1-CoachTipStates.plist", Array {});
    // This name goes on after .plist, so it must not be taken for the copy's own states in the
    // lookup below.
    writeStates("Editing copy-CoachTipStates.plist.txt", Array {});
    auto factory = FakeLayout::create("Editing");
    EXPECT_EQ(HCCoachTipStatesPathForLayout(factory), editing);
    // A user's copy without a file of its own finds the factory layout's states.
    EXPECT_EQ(HCCoachTipStatesPathForLayout(FakeLayout::create("Editing copy", factory)), editing);
    // Its own file wins when there is one.
    std::string own = writeStates("Mine-CoachTipStates.plist", Array {});
    // The origin, Editing, has a file too, so this shows that the layout's own name is tried
    // first.
    EXPECT_EQ(HCCoachTipStatesPathForLayout(FakeLayout::create("Mine", factory)), own);
    // A path extension of the name is dropped.
    EXPECT_EQ(HCCoachTipStatesPathForLayout(FakeLayout::create("Color v1.5")), color);

    debugOn();
    std::optional<std::string> path;
    // Neither layout has a file, so both names are traced in the order they are tried, the
    // layout's own before its origin's.
    EXPECT_EQ(traces([&] {
        path = HCCoachTipStatesPathForLayout(FakeLayout::create("Logging", FakeLayout::create("Grading")));
    }),
        "*** Unable to find coach tip states: 'Logging-CoachTipStates'\n"
        "*** Unable to find coach tip states: 'Grading-CoachTipStates'\n");
    EXPECT_FALSE(path);
    EXPECT_EQ(traces([&] { path = HCCoachTipStatesPathForLayout(nullptr); }),
        "*** Unable to find coach tip states: '(null)'\n");
    EXPECT_FALSE(path);
}

TEST_F(CoachTipStatesTest, NamesAreResolvedOnlyInsideTheBundle)
{
    // A file beside the bundle, which a name with ".." would reach as a plain path.
    writeStates("../../Escape-CoachTipStates.plist", Array {});
    // Checked first, because the refusals below mean something only if the file is really there.
    ASSERT_TRUE(std::filesystem::exists(outsidePath("Escape-CoachTipStates.plist")));
    EXPECT_FALSE(HCCoachTipStatesPathForLayout(FakeLayout::create("../../Escape")));
    EXPECT_FALSE(HCCoachTipStatesPathForLayout(FakeLayout::create(outsidePath("Escape"))));
    // Without a workspace no layout has a name to look for.
    HCCoachTipWorkspace::setCurrent(nullptr);
    // The file exists, so the empty answer comes from the missing workspace.
    writeStates("Editing-CoachTipStates.plist", Array {});
    EXPECT_FALSE(HCCoachTipStatesPathForLayout(FakeLayout::create("Editing")));
}

TEST_F(CoachTipStatesTest, TheObjectPathNamesAModuleOrAValueReachedFromIt)
{
    auto viewer = workspace->add("viewer");
    viewer->values["title"] = "Viewer";
    auto selection = FakeModule::create("clip");
    selection->values["title"] = "Clip";
    viewer->values["selection"] = selection;
    auto unnamed = workspace->add("");
    unnamed->values["title"] = "Unnamed";
    struct Row {
        const char* path;
        const char* format;
        const char* askedFor;
    };
    // The part before the first dot names the module, and the rest is a key path followed from it:
    // in "viewer.selection.title" the viewer is asked for, its selection is the clip, and the
    // clip's title is "Clip". A trailing dot leaves no key path, so "viewer." is the viewer
    // itself. A missing module gives nil even when a key path follows, and nil can satisfy a
    // condition such as SELF == nil.
    const Row rows[] = {
        { "viewer", "title == 'Viewer'", "viewer" },
        { "viewer.", "title == 'Viewer'", "viewer" },
        { "viewer.title", "SELF == 'Viewer'", "viewer" },
        { "viewer.selection.title", "SELF == 'Clip'", "viewer" },
        { ".title", "SELF == 'Unnamed'", "" },
        { "browser", "SELF == nil", "browser" },
        { "browser.title", "SELF == nil", "browser" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        workspace->askedFor.clear();
        Array states { state("Set", { condition(row.path, row.format) }) };
        EXPECT_EQ(HCInferredCoachTipSet(&states, true), "Set");
        // Exactly one lookup is made per row, with the key path already cut from the name.
        EXPECT_EQ(workspace->askedFor, std::vector<std::string> { row.askedFor });
    }
}

TEST_F(CoachTipStatesTest, TheFirstStateWhoseConditionsAllHoldWins)
{
    auto viewer = workspace->add("viewer");
    viewer->values["visible"] = true;
    struct Row {
        const char* name;
        Array states;
        const char* selected;
    };
    // Order decides. In the second row Hidden fails and Shown holds, so Always is passed over
    // although it would hold too. A state without conditions therefore works as a fallback at the
    // end and would hide whatever came after it. An empty result means that no state fits.
    const Row rows[] = {
        { "no states", Array {}, "" },
        { "the first that holds",
            Array { state("Hidden", { condition("viewer", "visible == NO") }),
                state("Shown", { condition("viewer", "visible == YES") }), state("Always", {}) },
            "Shown" },
        { "every condition must hold",
            Array { state("Both", { condition("viewer", "visible == YES"), condition("viewer", "title != nil") }),
                state("Always", {}) },
            "Always" },
        { "an empty condition list holds after the others failed",
            Array { state("Hidden", { condition("viewer", "visible == NO") }), state("Always", {}) }, "Always" },
        { "none holds", Array { state("Hidden", { condition("viewer", "visible == NO") }) }, "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HCInferredCoachTipSet(&row.states, true), row.selected);
    }
    EXPECT_EQ(HCInferredCoachTipSet(nullptr, true), "");
}

TEST_F(CoachTipStatesTest, ExceptionsLeaveTheSelection)
{
    // The module has to exist: without it the path would give nil instead of raising.
    workspace->add("viewer");
    Array unknownKey { state("A", { condition("viewer.nosuchkey", "SELF == nil") }) };
    // Validation refuses this format in a file; here the array skips that step and the predicate
    // fails when it is used.
    Array unparseable { state("A", { condition("viewer", "title ==") }) };
    // Both exceptions pass through the selection, so a caller has to be ready to catch them.
    for (const Array* states : { &unknownKey, &unparseable })
        EXPECT_THROW(HCInferredCoachTipSet(states, true), plat::Exception);
}

TEST_F(CoachTipStatesTest, TheSelectionTracesTheSituationAndEachState)
{
    auto root = workspace->add("root");
    // This module has no name, so the active module path shows its description in that place.
    auto pane = workspace->add("", root);
    auto viewer = workspace->add("viewer", pane);
    viewer->values["visible"] = true;
    workspace->activeModule = viewer;
    // visible is true and title has no value. So Browsing fails for want of a browser, Editing
    // passes condition #0 and fails on #1, and Viewing holds in both.
    Array states {
        state("Browsing", { condition("browser", "visible == YES") }),
        state("Editing", { condition("viewer", "visible == YES"), condition("viewer", "title BEGINSWITH 'Edit'") }),
        state("Viewing", { condition("viewer", "visible == YES"), condition("viewer.title", "SELF == nil") }),
    };
    debugOn();
    std::string set;
    std::string trace = traces([&] { set = HCInferredCoachTipSet(&states, false); });
    EXPECT_EQ(set, "Viewing");
    // A failed state names just the condition that stopped it, while the selected one lists all of
    // its conditions. Key and main share one line because both are the same here, namely none.
    EXPECT_EQ(trace,
        "*** Selecting from amongst 3 coach tip states:\n"
        "    (key/main  window = (null), title = '(null)'):\n"
        "    (active module path in key window is /root/"
            + pane->description()
            + "/viewer):\n"
              "    state #0 'Browsing' failed condition #0 - object not found: browser\n"
              "    state #1 'Editing' failed condition #1 - object=viewer: title BEGINSWITH 'Edit'\n"
              "    state #2 'Viewing' selected\n"
              "      condition #0, object=viewer: visible == YES\n"
              "      condition #1, object=viewer.title: SELF == nil\n");

    // Separate key and main windows are named apart; no state selected says so.
    auto main = makeWindow();
    main->setTitle("Project");
    // A panel becomes key without becoming main.
    auto key = plat::Panel::create(plat::makeRect(0, 0, 100, 100), StandardStyle);
    key->setTitle("Inspector");
    // The order matters: the project window becomes key and main, then the panel takes over key
    // and leaves main where it is.
    main->makeKeyAndOrderFront(nullptr);
    key->makeKeyAndOrderFront(nullptr);
    ASSERT_EQ(app->mainWindow(), main);
    ASSERT_EQ(app->keyWindow(), key);
    workspace->activeModule = nullptr;
    Array none { state("Browsing", { condition("browser", "visible == YES") }) };
    trace = traces([&] { set = HCInferredCoachTipSet(&none, false); });
    EXPECT_EQ(set, "");
    EXPECT_EQ(trace,
        "*** Selecting from amongst 1 coach tip states:\n"
        "    (key  window = "
            + key->description()
            + ", title = 'Inspector'):\n"
              "    (main window = "
            + main->description()
            + ", title = 'Project'):\n"
              "    (active module path in key window is /):\n"
              "    state #0 'Browsing' failed condition #0 - object not found: browser\n"
              "    no state selected\n");
    // Both windows are taken off screen so that they do not stay key or main for later tests; the
    // first trace above expects neither.
    key->orderOut(nullptr);
    main->orderOut(nullptr);

    // Quiet selections write nothing.
    EXPECT_EQ(traces([&] { HCInferredCoachTipSet(&states, true); }), "");
}
