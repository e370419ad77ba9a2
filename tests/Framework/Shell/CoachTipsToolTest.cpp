/*
 * Runs the coach-tips command inside the test process and checks its exit status, its two output
 * streams and the traces it leaves on standard error. A states file alone is validated; with a
 * layout file as well, the command prints the set selected from that layout's modules. The cases
 * cover status 0 for success, 1 for a file or selection that fails and 64 for arguments it does
 * not take.
 */
#include "CoachTipTestSupport.h"

#include "Framework/Tessera/HCModuleRegistry.h"
#include "Support/TestSupport.h"
#include "tools/coachtips/CoachTipsTool.h"

#include <gtest/gtest.h>

#include <sstream>

namespace coachtiptest {
namespace {

    // `err` holds what the tool wrote to the stream it was handed, `traces` what reached the
    // standard error of the process. They are kept apart because complaints go to the first and
    // the debugging output to the second.
    struct ToolRun {
        int status {};
        std::string out;
        std::string err;
        std::string traces;
    };

    class CoachTipsToolTest : public CoachTipTest {
    protected:
        ToolRun run(const std::vector<std::string>& arguments)
        {
            std::ostringstream out, err;
            ToolRun result;
            // The status is set from within the capture by reference; the two streams are local to
            // this call, so nothing carries over from one run to the next.
            result.traces = traces([&] { result.status = runCoachTipsTool(arguments, out, err); });
            result.out = out.str();
            result.err = err.str();
            return result;
        }

        // The same states are run against two layouts below, so a different answer comes from the
        // module tree alone.
        const std::string states = test::fixturePath("coachtips/Plain Modules-CoachTipStates.plist");
        const std::string layout = test::fixturePath("layouts/good/Plain Modules.moduleLayout");
    };

    TEST_F(CoachTipsToolTest, ValidatesAStatesFile)
    {
        ToolRun valid = run({ states });
        EXPECT_EQ(valid.status, 0);
        EXPECT_EQ(valid.out, states + ": valid, 4 states\n");
        // The fixture starts with the debugging switches off, yet the trace is there: the tool
        // turns debugging on by itself.
        EXPECT_EQ(valid.traces, "*** Coach Tip Debugging On\n");

        const std::string invalid = test::fixturePath("coachtips/Invalid-CoachTipStates.plist");
        ToolRun refused = run({ invalid });
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, invalid + ": not a valid coach tip states file\n");
        // An invalid predicate is traced with its state, its condition and its text, while `err`
        // names just the file. The runs after the first expect no "Coach Tip Debugging On" line.
        EXPECT_EQ(refused.traces,
            "*** Invalid coach tip states: '" + invalid
                + "'\n   state #1, condition #1, invalid predicate 'FUNCTION(SELF, 'x') == 1'\n");
        EXPECT_EQ(run({ outsidePath("absent.plist") }).traces,
            "*** Unable to find coach tip states: '" + outsidePath("absent.plist") + "'\n");
    }

    // The states select from the plain modules of the layout file: the manager's module by
    // registration, the others in the tree.
    TEST_F(CoachTipsToolTest, SelectsFromALayoutsModuleTree)
    {
        ToolRun selected = run({ states, layout });
        EXPECT_EQ(selected.status, 0);
        EXPECT_EQ(selected.out, "Timeline Editing\n");
        EXPECT_EQ(selected.err, "");
        // States are tried in file order and the first whose conditions all hold is taken. State
        // #0 fails since a browser exists, #1 since its object is missing, and #2 passes its three
        // conditions; the trace ends there, so #3 is not tried. A failed state is reported with
        // the condition that stopped it, a selected one with the whole list.
        EXPECT_EQ(selected.traces,
            "*** Coach Tip Debugging On\n"
            "*** Selecting from amongst 4 coach tip states:\n"
            "    (key/main  window = (null), title = '(null)'):\n"
            "    (active module path in key window is /):\n"
            "    state #0 'Browser Closed' failed condition #0 - object=browser: SELF == nil\n"
            "    state #1 'Scopes' failed condition #0 - object not found: scopes\n"
            "    state #2 'Timeline Editing' selected\n"
            "      condition #0, object=Main.tag: SELF == 3\n"
            "      condition #1, object=timeline.supermodule.identifier: SELF ==[c] 'VIEWER'\n"
            "      condition #2, object=timeline: tag < 0 AND hidden == YES\n");
        EXPECT_FALSE(HCModuleRegistry::sharedInstance()->moduleInAnyContextWithIdentifier("Main"))
            << "the tool's modules leave the registry with it";
        EXPECT_EQ(HCCoachTipWorkspace::current(), workspace) << "the workspace is given back";

        // The modules of a layout whose classes are not registered here are not made (logged), so
        // the state that wants no browser holds.
        test::LogCapture log;
        log.allowAny();
        EXPECT_EQ(run({ states, test::fixturePath("layouts/good/Edit.moduleLayout") }).out, "Browser Closed\n");
        ASSERT_EQ(log.lines().size(), 2u);
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test; the dictionary printed after the prefix is left unchecked.
        EXPECT_EQ(log.lines()[0].rfind("Cannot create submodule from dictionary. Module class \"HCWindowModule\" does "
                                       "not exist. The dictionary is: ",
                      0),
            0u);
    }

    TEST_F(CoachTipsToolTest, ComplaintsAndUsage)
    {
        const std::string missing = outsidePath("Missing.moduleLayout");
        ToolRun unreadable = run({ states, missing });
        EXPECT_EQ(unreadable.status, 1);
        EXPECT_EQ(unreadable.err.rfind(missing + ": cannot be read: ", 0), 0u);

        // A key path the module does not answer ends the selection.
        const std::string raising = writeStates("Raising.plist",
            plat::Array { state("Raising", plat::Array { condition("Main.noSuchKey", "SELF == 1") }) });
        // The file is a well-formed states file, so the failure comes while the condition is
        // evaluated against the module. The complaint therefore names the states file, although
        // the layout was read as well.
        ToolRun failed = run({ raising, layout });
        EXPECT_EQ(failed.status, 1);
        EXPECT_EQ(failed.err.rfind(raising + ": the selection failed: ", 0), 0u);

        // In turn: no argument, one too many, an unknown option in the place of the states file,
        // and an empty path. Each must give the usage line and not a complaint about a file.
        for (const std::vector<std::string>& arguments :
            { std::vector<std::string> {}, { states, layout, layout }, { "--states", states }, { "" } }) {
            ToolRun usage = run(arguments);
            EXPECT_EQ(usage.status, 64);
            EXPECT_EQ(usage.err, "usage: hc-coachtips STATES [LAYOUT]\n");
        }
    }

} // namespace
} // namespace coachtiptest
