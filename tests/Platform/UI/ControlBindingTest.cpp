/*
 * Checks a two-way value binding between a control and a model object. A change made to the model
 * by key shows in the control at once, while the control's text goes back when editing ends or
 * commitBoundValue is called. On the way back the model's validateValue can refuse the text, and
 * the control then returns to the model's value. The fixture makes an unbound clip and control, so
 * a test has to call bind before anything passes between them.
 */
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Control.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// A clip's name, which may not be empty.
class Clip : public Object {
    PLAT_OBJECT(Clip, Object)
public:
    static Ref<Clip> create() { return makeObject<Clip>(); }
    std::string name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    // Refuses an empty string for the key "name" and accepts whatever else it is asked about. The
    // error pointer may be null, in which case the refusal is told by the return value alone.
    bool validateValue(Value& value, std::string_view key, std::string* error) const override
    {
        if (key == "name" && value.stringValue().empty()) {
            if (error)
                *error = "a clip needs a name";
            return false;
        }
        return true;
    }
    std::string m_name { "Take 1" };

protected:
    Clip() = default;
};
PLAT_DEFINE_CLASS(Clip)

class ControlBindingTest : public test::UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        // SetUp runs before each test, but the initializer of a static local runs once per
        // process, so the property is added to the class a single time. It has to exist before a
        // test binds to "name".
        static bool s_declared = [] {
            Clip::staticClass().addProperty("name", &Clip::name, &Clip::setName);
            return true;
        }();
        (void)s_declared;
        clip = Clip::create();
        control = Control::create(makeRect(0, 0, 100, 20));
    }
    // What the field editor's end of editing reaches the control with.
    void endEditing() { control->textDidEndEditing(*Notification::create("TextDidEndEditingNotification")); }
    Ref<Clip> clip;
    Ref<Control> control;
};

TEST_F(ControlBindingTest, TheValueBindingShowsTheModelAndTakesBackWhatEditingEnded)
{
    EXPECT_EQ(control->exposedBindings(), (std::vector<std::string> { "value" }));
    control->bind("value", clip, "name");
    EXPECT_EQ(control->stringValue(), "Take 1");
    clip->setValue(Value("Take 2"), "name");
    EXPECT_EQ(control->stringValue(), "Take 2");

    control->setStringValue("Sunrise");
    EXPECT_EQ(clip->m_name, "Take 2") << "nothing goes back before editing ends";
    endEditing();
    EXPECT_EQ(clip->m_name, "Sunrise");

    // A refused value leaves the model as it was and the control shows the model again.
    control->setStringValue("");
    endEditing();
    EXPECT_EQ(clip->m_name, "Sunrise");
    EXPECT_EQ(control->stringValue(), "Sunrise");

    std::string reason;
    control->setStringValue("");
    // Committing directly hands back the reason for the refusal, which the end of editing has no
    // way to return.
    EXPECT_FALSE(control->commitBoundValue(&reason));
    EXPECT_EQ(reason, "a clip needs a name");

    control->unbind("value");
    control->setStringValue("Dusk");
    endEditing();
    EXPECT_EQ(clip->m_name, "Sunrise");
    // With the binding gone there is nothing to commit to, which also gives false.
    EXPECT_FALSE(control->commitBoundValue(&reason));
}

TEST_F(ControlBindingTest, AnotherControlsEndOfEditingCommitsNothingHere)
{
    control->bind("value", clip, "name");
    auto other = Control::create(makeRect(0, 0, 100, 20));
    control->setStringValue("Moonrise");
    other->textDidEndEditing(*Notification::create("TextDidEndEditingNotification"));
    EXPECT_EQ(clip->m_name, "Take 1");
}

} // namespace
