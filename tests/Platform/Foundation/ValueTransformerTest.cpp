/*
 * Exercises looking up value transformers by name and the recording kept by the haptic performer.
 * One test class is registered so that a lookup can build it from its class name, while a plain
 * transformer is stored and removed under a chosen name. The lookups go through static functions,
 * so what a test sets there outlives its local variables.
 */
#include "Platform/Foundation/ValueTransformer.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/ForceTouch.h"

#include <gtest/gtest.h>

namespace {

using plat::Ref;
using plat::ValueTransformer;

class Doubling : public ValueTransformer {
    PLAT_OBJECT(Doubling, ValueTransformer)
public:
    static Ref<Doubling> create() { return plat::makeObject<Doubling>(); }
    plat::Value transformedValue(const plat::Value& value) const override { return value.integerValue() * 2; }

protected:
    Doubling() = default;
};
PLAT_DEFINE_CLASS(Doubling)

TEST(ValueTransformer, FoundByClassNameOnceOrBySetName)
{
    // A miss gives a null reference, not an exception.
    EXPECT_FALSE(ValueTransformer::valueTransformerForName("DoublingTransformerTest"));
    // Registration has to come before the lookup by class name, which builds the object from the
    // registered class.
    plat::ClassRegistry::registerClass(Doubling::staticClass());
    Ref<ValueTransformer> found = ValueTransformer::valueTransformerForName("Doubling");
    ASSERT_TRUE(found);
    EXPECT_EQ(ValueTransformer::valueTransformerForName("Doubling"), found) << "made once and kept";
    EXPECT_EQ(found->transformedValue(21).integerValue(), 42);
    // A registered class of another kind is never made.
    EXPECT_FALSE(ValueTransformer::valueTransformerForName("HapticFeedbackPerformer"));

    Ref<ValueTransformer> plain = ValueTransformer::create();
    ValueTransformer::setValueTransformer(plain, "Plain");
    EXPECT_EQ(ValueTransformer::valueTransformerForName("Plain"), plain);
    // The base class hands its input back unchanged.
    EXPECT_EQ(plain->transformedValue("x").stringValue(), "x");
    // Setting null removes the entry, which also keeps the name from reaching later tests.
    ValueTransformer::setValueTransformer(nullptr, "Plain");
    EXPECT_FALSE(ValueTransformer::valueTransformerForName("Plain"));
}

TEST(ValueTransformer, ReverseOnlyWhenAllowed)
{
    EXPECT_THROW(ValueTransformer::create()->reverseTransformedValue(1), plat::Exception);
}

TEST(ForceTouch, DefaultPerformerRecordsInOrder)
{
    auto performer = plat::HapticFeedbackPerformer::defaultPerformer();
    // Recordings made before this test would break the exact list comparison below.
    performer->clearPerformances();
    performer->performFeedbackPattern(
        plat::HapticFeedbackPattern::Generic, plat::HapticFeedbackPerformanceTime::Default);
    performer->performFeedbackPattern(
        plat::HapticFeedbackPattern::LevelChange, plat::HapticFeedbackPerformanceTime::DrawCompleted);
    using P = plat::HapticFeedbackPerformer::Performance;
    EXPECT_EQ(performer->performances(),
        (std::vector<P> { { plat::HapticFeedbackPattern::Generic, plat::HapticFeedbackPerformanceTime::Default },
            { plat::HapticFeedbackPattern::LevelChange, plat::HapticFeedbackPerformanceTime::DrawCompleted } }));
    performer->clearPerformances();
    EXPECT_TRUE(performer->performances().empty());
}

} // namespace
