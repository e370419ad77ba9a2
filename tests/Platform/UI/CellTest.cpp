#include "Platform/UI/Cell.h"
#include "Platform/Foundation/NumberFormatter.h"

#include <gtest/gtest.h>

namespace {

TEST(Cell, ValueThroughItsFormatter)
{
    auto cell = plat::Cell::createTextCell("hello");
    EXPECT_EQ(cell->objectValue(), plat::Value("hello"));
    EXPECT_TRUE(cell->hasValidObjectValue());
    EXPECT_EQ(cell->stringValue(), "hello");

    auto formatter = plat::NumberFormatter::create();
    formatter->setMinimum(0.0);
    cell->setFormatter(formatter);
    cell->setStringValue("12");
    EXPECT_EQ(cell->objectValue(), plat::Value(12));
    EXPECT_TRUE(cell->hasValidObjectValue());
    EXPECT_EQ(cell->stringValue(), "12");

    cell->setStringValue("-3");
    EXPECT_FALSE(cell->hasValidObjectValue()) << "refused text is kept, not valid";
    EXPECT_EQ(cell->objectValue(), plat::Value("-3"));
    EXPECT_EQ(cell->stringValue(), "-3");

    cell->setObjectValue(plat::Value(7));
    EXPECT_TRUE(cell->hasValidObjectValue());
    EXPECT_EQ(cell->stringValue(), "7");
}

} // namespace
