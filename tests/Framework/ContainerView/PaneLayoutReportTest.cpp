/*
 * Checks the text that paneLayoutReport makes from a pane tree, a set of module limits and a
 * container size, first with dictionaries built in code and then with property lists from the
 * fixture folder. A successful report is made of lines ended by newlines; on failure the result is
 * empty and the error string says why.
 */
#include "tools/pane-layout/PaneLayoutReport.h"

#include <gtest/gtest.h>

namespace {

plat::Dictionary paneDict(const char* id)
{
    return { { "Identifier", id }, { "isVisible", true } };
}

TEST(PaneLayoutReport, FramesSeamsAndLimits)
{
    plat::Dictionary tree {
        { "orientation", 1 },
        { "items",
            plat::Array { paneDict("A"),
                plat::Dictionary { { "orientation", 0 }, { "items", plat::Array { paneDict("B"), paneDict("C") } } } } }
    };
    plat::Dictionary limits { { "A", plat::Dictionary { { "minSize", "{100, 50}" }, { "maxSize", "{100, 5000}" } } },
        { "B", plat::Dictionary { { "bottomDraggableMargin", 10 } } } };
    std::string error;
    auto report = paneLayoutReport(plat::Dictionary { { "containersLayout", plat::Dictionary { { "root", tree } } } },
        limits, { 301, 201 }, &error);
    ASSERT_TRUE(report) << error;
    // A is held at a width of 100 and one point separates neighbours, so B and C get 301 - 100 - 1
    // = 200, and the widest total is 100 + 1 + 5000 = 5101. Of the height of 201 the first point
    // stays free, and 100 + 1 + 99 fills the other 200. The seam runs from 92 to 104, over the gap
    // between 101 and 102 and well into B, which has the bottom margin.
    EXPECT_EQ(*report,
        "tree (A | [B / C])\n"
        "minimum {106, 50}\n"
        "maximum {5101, 5000}\n"
        "pane A {{0, 1}, {100, 200}}\n"
        "pane B {{101, 1}, {200, 100}}\n"
        "pane C {{101, 102}, {200, 99}}\n"
        "seam B C 0 {{101, 92}, {200, 12}}\n");
}

TEST(PaneLayoutReport, HiddenPanesAndBadInput)
{
    plat::Dictionary hidden = paneDict("B");
    hidden["isVisible"] = false;
    auto report = paneLayoutReport(
        plat::Dictionary {
            { "root", plat::Dictionary { { "orientation", 1 }, { "items", plat::Array { paneDict("A"), hidden } } } } },
        plat::Value(), { 100, 51 });
    ASSERT_TRUE(report);
    // With B hidden, A has the full width of 100 and no point is lost to a gap; the height is 51 -
    // 1 = 50.
    EXPECT_NE(report->find("pane A {{0, 1}, {100, 50}}\n"), std::string::npos) << *report;
    EXPECT_NE(report->find("pane B hidden\n"), std::string::npos);

    std::string error;
    EXPECT_FALSE(paneLayoutReport(plat::Value("tree"), plat::Value(), { 10, 10 }, &error));
    EXPECT_EQ(error, "the tree is not a dictionary");
}

} // namespace

#include "Platform/Foundation/PropertyList.h"
#include "Support/TestSupport.h"

namespace {

TEST(PaneLayoutReport, Fixtures)
{
    struct Row {
        const char* file;
        const char* expected; // a line of the report, or the error text
        const char* log;
    };
    static constexpr Row rows[] = {
        { "column.plist", "pane timeline {{201, 362}, {600, 239}}\n", nullptr },
        { "non-finite.plist", "pane browser {{0, 1}, {400, 600}}\n", nullptr },
        { "wrong-types.plist", "tree [- / B / -]\n", nullptr },
        // Found by fuzzing: the root split's only child hands its pane over when collapsed.
        { "single-child-root.plist", "pane - {{0, 1}, {801, 600}}\n", nullptr },
        { "not-a-dictionary.plist", "the tree is not a dictionary", nullptr },
        { "too-deep.plist", "the tree is nested too deeply",
            "Pane tree nested deeper than 100 levels; the tree was not read" },
    };
    auto limits = plat::PropertyList::readFile(test::fixturePath("panetrees/column-limits.plist"));
    ASSERT_TRUE(limits);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        test::LogCapture log;
        if (row.log)
            log.expect(row.log);
        auto tree = plat::PropertyList::readFile(test::fixturePath(std::string("panetrees/") + row.file));
        ASSERT_TRUE(tree);
        std::string error;
        auto report = paneLayoutReport(*tree, *limits, { 801, 601 }, &error);
        if (report)
            EXPECT_NE(report->find(row.expected), std::string::npos) << *report;
        else
            EXPECT_EQ(error, row.expected);
        // The expected text itself says which outcome is due: report lines in the table end in a
        // newline and error texts have none.
        EXPECT_EQ(report.has_value(), std::string(row.expected).find('\n') != std::string::npos);
    }
    auto tree = plat::PropertyList::readFile(test::fixturePath("panetrees/column.plist"));
    ASSERT_TRUE(tree);
    // The rows above look for one line each; here the column tree's whole report has to match the
    // stored text.
    EXPECT_EQ(
        paneLayoutReport(*tree, *limits, { 801, 601 }), test::readFile(test::fixturePath("panetrees/column.expected")));
}

} // namespace
