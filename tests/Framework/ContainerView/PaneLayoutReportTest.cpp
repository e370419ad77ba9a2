#include "tools/pane-layout/PaneLayoutReport.h"

#include <gtest/gtest.h>

namespace {

plat::Dictionary paneDict(const char* id)
{
    return {{"Identifier", id}, {"isVisible", true}};
}

TEST(PaneLayoutReport, FramesSeamsAndLimits)
{
    plat::Dictionary tree {{"orientation", 1},
        {"items", plat::Array {paneDict("A"), plat::Dictionary {{"orientation", 0},
                                                {"items", plat::Array {paneDict("B"), paneDict("C")}}}}}};
    plat::Dictionary limits {{"A", plat::Dictionary {{"minSize", "{100, 50}"}, {"maxSize", "{100, 5000}"}}},
        {"B", plat::Dictionary {{"bottomDraggableMargin", 10}}}};
    std::string error;
    auto report = paneLayoutReport(plat::Dictionary {{"containersLayout", plat::Dictionary {{"root", tree}}}}, limits,
        {301, 201}, &error);
    ASSERT_TRUE(report) << error;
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
        plat::Dictionary {{"root", plat::Dictionary {{"orientation", 1}, {"items", plat::Array {paneDict("A"), hidden}}}}},
        plat::Value(), {100, 51});
    ASSERT_TRUE(report);
    EXPECT_NE(report->find("pane A {{0, 1}, {100, 50}}\n"), std::string::npos) << *report;
    EXPECT_NE(report->find("pane B hidden\n"), std::string::npos);

    std::string error;
    EXPECT_FALSE(paneLayoutReport(plat::Value("tree"), plat::Value(), {10, 10}, &error));
    EXPECT_EQ(error, "the tree is not a dictionary");
}

} // namespace
