/*
 * Tests four small services separately: a transformer that tells whether a value's integer is one,
 * the haptic and pressure helpers, the equality of slice metrics, and the conversion of a MacRect
 * to a platform rectangle. Counted and ThirtyTwo serve the transformer test; each has one integer
 * getter, which must be registered on its class as a property before the transformer can use it.
 * Three tests walk a table of rows, and SCOPED_TRACE adds the row's name to a failure.
 */
#include "CoreTestSupport.h"

#include "Framework/Core/HCEqualsOneValueTransformer.h"
#include "Framework/Core/HCHaptics.h"
#include "Framework/Core/HCMacRect.h"
#include "Framework/Core/QSIMetrics.h"
#include "Platform/Foundation/Exception.h"

#include <limits>

namespace {

using coretest::CoreTest;
using plat::Ref;
using plat::Value;

// Objects that answer an integer value through a declared property.
class Counted : public plat::Object {
    PLAT_OBJECT(Counted, plat::Object)
public:
    // The constructor is protected, so objects come from plat::makeObject and are held by a Ref
    // from the start.
    static Ref<Counted> create(std::int64_t count) { return plat::makeObject<Counted>(count); }
    std::int64_t integerValue() const { return m_count; }

protected:
    explicit Counted(std::int64_t count)
        : m_count(count)
    {
    }

private:
    std::int64_t m_count {};
};

// Offers intValue alone. Its field has 64 bits so that it can hold a number too large for 32 and
// show that the transformer narrows it.
class ThirtyTwo : public plat::Object {
    PLAT_OBJECT(ThirtyTwo, plat::Object)
public:
    static Ref<ThirtyTwo> create(std::int64_t value) { return plat::makeObject<ThirtyTwo>(value); }
    std::int64_t intValue() const { return m_value; }

protected:
    explicit ThirtyTwo(std::int64_t value)
        : m_value(value)
    {
    }

private:
    std::int64_t m_value {};
};

PLAT_DEFINE_CLASS(Counted)
PLAT_DEFINE_CLASS(ThirtyTwo)

TEST_F(CoreTest, EqualsOneTransformer)
{
    // Declares the getters under the names the transformer looks for. The C++ methods alone would
    // not be found by name at run time.
    Counted::staticClass().addProperty("integerValue", &Counted::integerValue);
    ThirtyTwo::staticClass().addProperty("intValue", &ThirtyTwo::intValue);
    // The cast gives null both for an unknown name and for a transformer of another class, so the
    // assertion below covers both.
    auto transformer = std::dynamic_pointer_cast<HCEqualsOneValueTransformer>(
        plat::ValueTransformer::valueTransformerForName("HCEqualsOneValueTransformer"));
    ASSERT_TRUE(transformer) << "found by its class name";
    EXPECT_EQ(transformer->transformedValueClass(), Value::Type::Bool);
    EXPECT_FALSE(transformer->allowsReverseTransformation());

    struct Row {
        const char* name;
        Value value;
        bool expected;
    };
    // 4294967297 is 2^32 + 1, whose low 32 bits are 1. As a plain value it keeps 64 bits and is
    // not one; through intValue it is cut to 32 bits and is. 1.5 counts as one because the
    // fraction is dropped, where rounding would give 2.
    const Row rows[] = {
        { "one", 1, true },
        { "the text 1", "1", true },
        { "a true boolean", true, true },
        { "1.5 has the integer value 1", 1.5, true },
        { "two", 2, false },
        { "zero", 0, false },
        { "minus one", -1, false },
        { "a text that is no number", "one", false },
        { "2^32 + 1 is not one", std::int64_t(4294967297), false },
        { "an object with an integer value of 1", Counted::create(1), true },
        { "an object with an integer value of 3", Counted::create(3), false },
        { "a 32-bit value of 2^32 + 1 is 1", ThirtyTwo::create(4294967297), true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Value answer = transformer->transformedValue(row.value);
        // Checks the type as well, so that handing the input 1 straight back would not pass.
        EXPECT_TRUE(answer.isBool());
        EXPECT_EQ(answer.boolValue(), row.expected);
    }
}

TEST_F(CoreTest, EqualsOneTransformerRaisesForValuesWithoutAnInteger)
{
    auto transformer = HCEqualsOneValueTransformer::create();
    struct Row {
        const char* name;
        Value value;
        const char* className;
    };
    // The last row uses a second transformer simply as an object for which neither integer
    // property has been declared.
    const Row rows[] = {
        { "a missing value", Value(), "(null)" },
        { "data", plat::Data { 1 }, "Data" },
        { "an array", plat::Array { 1 }, "Array" },
        { "an object without an integer value", HCEqualsOneValueTransformer::create(), "HCEqualsOneValueTransformer" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            transformer->transformedValue(row.value);
            ADD_FAILURE() << "no exception";
        } catch (const plat::Exception& exception) {
            EXPECT_EQ(exception.name(), plat::ExceptionName::InternalInconsistency);
            // The whole text is compared, including the two spaces before "No idea".
            EXPECT_EQ(exception.reason(),
                std::string("Value does not respond to -integerValue or -intValue.  No idea what to do. (Value is an "
                            "instance of ")
                    + row.className + ").");
        }
    }
}

TEST_F(CoreTest, HapticAndPressureCallsAreRecorded)
{
    auto performer = plat::HapticFeedbackPerformer::defaultPerformer();
    // Removes earlier records, so that the single performance counted below belongs to this call.
    performer->clearPerformances();
    HCPerformAlignmentFeedbackPatternNow();
    ASSERT_EQ(performer->performances().size(), 1u);
    EXPECT_EQ(static_cast<int>(performer->performances()[0].pattern), 1);
    EXPECT_EQ(static_cast<unsigned>(performer->performances()[0].time), 1u);
    performer->clearPerformances();

    auto target = HCEqualsOneValueTransformer::create();
    auto recognizer = HCCreateImmediateActionGestureRecognizer(target, plat::sel("quickLook:"));
    EXPECT_EQ(recognizer->target(), target);
    EXPECT_EQ(recognizer->action(), plat::sel("quickLook:"));
    EXPECT_EQ(recognizer.use_count(), 1) << "the caller owns it";
    // Equal arguments still give a new recognizer at each call.
    EXPECT_NE(HCCreateImmediateActionGestureRecognizer(target, plat::sel("quickLook:")), recognizer);
    // This was the last reference, so the target is destroyed here and the recognizer answers
    // null. Callers must keep the target alive themselves for as long as the action is wanted.
    target.reset();
    EXPECT_FALSE(recognizer->target()) << "the target is not kept alive";

    auto pressure = HCCreatePressureConfigurationWithPressureBehaviour(plat::PressureBehavior::PrimaryDeepClick);
    EXPECT_EQ(pressure->pressureBehavior(), plat::PressureBehavior::PrimaryDeepClick);
}

TEST_F(CoreTest, SliceMetricsEquality)
{
    EXPECT_TRUE(QSIEqualMetrics(QSIIllegalMetrics, QSIIllegalMetrics));
    EXPECT_EQ(QSIIllegalMetrics.middleSize.height, -1.0);
    // This copy and the next differ from the original in one field each, so a comparison that
    // skipped either field would fail. The changed copy is passed once as the second argument and
    // once as the first.
    QSIMetrics last = QSIIllegalMetrics;
    last.middleSize.height = -2;
    EXPECT_FALSE(QSIEqualMetrics(QSIIllegalMetrics, last));
    QSIMetrics first = QSIIllegalMetrics;
    first.leftBottomInsets.width = 0;
    EXPECT_FALSE(QSIEqualMetrics(first, QSIIllegalMetrics));
}

TEST_F(CoreTest, ClassicRectanglesTurnUpsideDown)
{
    struct Row {
        const char* name;
        MacRect rect;
        MacRect reference;
        plat::Rect expected;
    };
    // The numbers are top, left, bottom, right. In the first row x is 20, the width 60 - 20 = 40,
    // the height 30 - 10 = 20, and y is the reference's height less the bottom edge, 100 - 30 =
    // 70. In the third row the reference is 65535 high, more than 16 bits with a sign can hold,
    // and y is 65535 - 32767 = 32768.
    static constexpr Row rows[] = {
        { "in a frame 100 high", { 10, 20, 30, 60 }, { 0, 0, 100, 0 }, plat::makeRect(20, 70, 40, 20) },
        { "only the frame's height counts", { 10, 20, 30, 60 }, { 50, 999, 150, -999 },
            plat::makeRect(20, 70, 40, 20) },
        { "extremes need 32 bits", { -32768, -32768, 32767, 32767 }, { -32768, 0, 32767, 0 },
            plat::makeRect(-32768, 32768, 65535, 65535) },
        { "inverted edges give negative sizes", { 30, 60, 10, 20 }, { 0, 0, 100, 0 },
            plat::makeRect(60, 90, -40, -20) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plat::Rect out;
        MacRectToNSRect(&row.rect, &row.reference, &out);
        EXPECT_EQ(out, row.expected);
    }
    // Four different values make a write to any of them visible: a null source must leave the
    // output as it was.
    plat::Rect untouched = plat::makeRect(1, 2, 3, 4);
    MacRectToNSRect(nullptr, &rows[0].reference, &untouched);
    EXPECT_EQ(untouched, plat::makeRect(1, 2, 3, 4));
}

} // namespace
