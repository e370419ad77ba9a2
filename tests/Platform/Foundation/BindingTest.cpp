/*
 * Drives values through bindings in both directions: from a model property into a receiver's
 * setter, and back from the receiver by commitValue. Track is the model and Label the receiver;
 * Label keeps a record of its setter calls, so the tests can check how many updates arrived and in
 * which order. Shouting sits between the two as a value transformer. Properties and exposed
 * bindings have to be registered before a test binds by string keys such as "title" or
 * "next.title". Changes through setValue are the ones a binding hears of, while direct writes to
 * members prepare state or change it unannounced.
 */
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/ValueTransformer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::Dictionary;
using plat::Value;

// Its next property refers to another Track, which gives the tests key paths with an object in the
// middle. The data members are public so that tests can bypass the keys.
class Track : public plat::Object {
    PLAT_OBJECT(Track, plat::Object)
public:
    static plat::Ref<Track> create() { return plat::makeObject<Track>(); }
    Value title() const { return m_title; }
    void setTitle(Value title) { m_title = std::move(title); }
    int volume() const { return m_volume; }
    void setVolume(int volume) { m_volume = volume; }
    plat::Ref<Track> next() const { return m_next; }
    void setNext(plat::Ref<Track> next) { m_next = std::move(next); }
    // Volumes are 0 to 11; a bigger one is brought down, a negative one refused.
    bool validateValue(Value& value, std::string_view key, std::string* error) const override
    {
        if (key != "volume")
            return true;
        // Refusal comes before the upper limit and leaves value as it was, so -1 returns false and
        // nothing is corrected.
        if (value.integerValue() < 0) {
            // The caller may pass no string for the reason, hence the check before writing.
            if (error)
                *error = "negative volume";
            return false;
        }
        // Rewrites the caller's value through the reference, so the corrected number is the one to
        // store: 40 becomes 11, and 11 passes as it is.
        if (value.integerValue() > 11)
            value = Value(11);
        return true;
    }

    Value m_title;
    int m_volume {};
    plat::Ref<Track> m_next;

protected:
    Track() = default;
};
PLAT_DEFINE_CLASS(Track)

// The receiving side: a label that records what reached its setter.
class Label : public plat::Object {
    PLAT_OBJECT(Label, plat::Object)
public:
    static plat::Ref<Label> create() { return plat::makeObject<Label>(); }
    Value text() const { return m_text; }
    void setText(Value text)
    {
        m_text = std::move(text);
        // Reads the member, as the parameter was moved from on the line above. Null is recorded as
        // "(null)" to tell it from an empty string.
        shown.push_back(m_text.isNull() ? "(null)" : m_text.stringValue());
    }
    Value m_text;
    // One entry for each setter call, so an unwanted or repeated update shows as an extra entry
    // even when the final text is right.
    std::vector<std::string> shown;

protected:
    Label() = default;
};
PLAT_DEFINE_CLASS(Label)

class FancyLabel : public Label {
    // Adds no property; it is there to expose bindings on a subclass, one new and one that Label
    // already exposes.
    PLAT_OBJECT(FancyLabel, Label)
public:
    static plat::Ref<FancyLabel> create() { return plat::makeObject<FancyLabel>(); }

protected:
    FancyLabel() = default;
};
PLAT_DEFINE_CLASS(FancyLabel)

class Shouting : public plat::ValueTransformer {
    PLAT_OBJECT(Shouting, plat::ValueTransformer)
public:
    static plat::Ref<Shouting> create(bool reversible) { return plat::makeObject<Shouting>(reversible); }
    // The flag is not looked at by reverseTransformedValue, which strips the mark either way, so a
    // caller has to ask here first.
    bool allowsReverseTransformation() const override { return m_reversible; }
    Value transformedValue(const Value& value) const override
    {
        // Null stays null instead of becoming "!", so a missing value can still be told apart
        // after the transformation.
        return value.isNull() ? Value() : Value(value.stringValue() + "!");
    }
    Value reverseTransformedValue(const Value& value) const override
    {
        std::string text = value.stringValue();
        // The test for empty comes first because back() needs at least one character. One mark is
        // removed: "Outro!" gives "Outro", and "Outro" stays the same.
        if (!text.empty() && text.back() == '!')
            text.pop_back();
        return Value(text);
    }

protected:
    explicit Shouting(bool reversible)
        : m_reversible(reversible)
    {
    }

private:
    bool m_reversible;
};
PLAT_DEFINE_CLASS(Shouting)

void declareClasses()
{
    // SetUp calls this for every test, but the classes outlive the tests. Initialising a local
    // static runs the registration once per process.
    static bool s_done = [] {
        auto& track = Track::staticClass();
        track.addProperty("title", &Track::title, &Track::setTitle);
        track.addProperty("volume", &Track::volume, &Track::setVolume);
        track.addProperty("next", &Track::next, &Track::setNext);
        Label::staticClass().addProperty("text", &Label::text, &Label::setText);
        Label::staticClass().exposeBinding("text");
        FancyLabel::staticClass().exposeBinding("hidden");
        // Label exposes "text" too. The repetition is deliberate: exposedBindings() must still
        // list the name once.
        FancyLabel::staticClass().exposeBinding("text");
        return true;
    }();
    (void)s_done;
}

class BindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        declareClasses();
        track = Track::create();
        label = Label::create();
        // Written straight to the member, since no binding exists yet that would have to hear of
        // it.
        track->m_title = Value("Intro");
    }
    plat::Ref<Track> track;
    plat::Ref<Label> label;
};

TEST_F(BindingTest, TheModelsValueReachesTheSetterAtOnceAndAfterEveryChange)
{
    label->bind("text", track, "title");
    EXPECT_EQ(label->shown, (std::vector<std::string> { "Intro" }));
    track->setValue(Value("Verse"), "title");
    EXPECT_EQ(label->shown, (std::vector<std::string> { "Intro", "Verse" }));

    auto info = label->infoForBinding("text");
    EXPECT_EQ(info[std::string(plat::BindingInfoKey::ObservedObject)].objectIf(), track.get());
    EXPECT_EQ(info[std::string(plat::BindingInfoKey::ObservedKeyPath)], Value("title"));
    EXPECT_TRUE(info[std::string(plat::BindingInfoKey::Options)].dictionaryValue().empty());

    label->unbind("text");
    track->setValue(Value("Chorus"), "title");
    // Still two entries: "Chorus" reached the model but not the label.
    EXPECT_EQ(label->shown.size(), 2u);
    EXPECT_TRUE(label->infoForBinding("text").empty());
    // Unbinding has to take the observer off the model, not just ignore its notices.
    EXPECT_FALSE(track->hasObservers());
    label->unbind("text"); // again: nothing
}

TEST_F(BindingTest, PathsThroughObjectsFollowTheObjectInTheMiddle)
{
    auto second = Track::create();
    second->m_title = Value("B side");
    track->m_next = second;
    label->bind("text", track, "next.title");
    auto third = Track::create();
    third->m_title = Value("Bonus");
    track->setValue(Value(third), "next");
    // The second track has left the path, so this title must not add an entry. The list below has
    // three entries, not four.
    second->setValue(Value("ignored now"), "title");
    third->setValue(Value("Bonus (live)"), "title");
    EXPECT_EQ(label->shown, (std::vector<std::string> { "B side", "Bonus", "Bonus (live)" }));
}

TEST_F(BindingTest, PlaceholdersStandInForNullAndForTheSelectionMarkers)
{
    using Kind = plat::BindingMarker::Kind;
    struct Row {
        const char* name;
        Value model;
        const char* shown;
    };
    const Row rows[] = {
        { "a plain value", Value("Intro"), "Intro" },
        { "null", Value(), "none" },
        { "no selection", Value(plat::BindingMarker::marker(Kind::NoSelection)), "nothing selected" },
        { "multiple values", Value(plat::BindingMarker::marker(Kind::MultipleValues)), "mixed" },
        { "not applicable", Value(plat::BindingMarker::marker(Kind::NotApplicable)), "n/a" },
    };
    Dictionary options {
        { std::string(plat::BindingOption::NullPlaceholder), Value("none") },
        { std::string(plat::BindingOption::NoSelectionPlaceholder), Value("nothing selected") },
        { std::string(plat::BindingOption::MultipleValuesPlaceholder), Value("mixed") },
        { std::string(plat::BindingOption::NotApplicablePlaceholder), Value("n/a") },
    };
    label->bind("text", track, "title", options);
    // One binding serves all rows, so each row also shows that the previous row's placeholder
    // gives way.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        track->setValue(row.model, "title");
        EXPECT_EQ(label->m_text, Value(row.shown));
    }
    // Without placeholders a marker shows as nothing, never as the marker object.
    label->bind("text", track, "title");
    // The model still holds the "not applicable" marker from the last row, so this binding starts
    // from a marker.
    EXPECT_TRUE(label->m_text.isNull());
}

TEST_F(BindingTest, TransformersFoundByNameWorkBothWays)
{
    // The registry is reached by static calls and outlasts the test, which is why the last line
    // puts null under this name.
    plat::ValueTransformer::setValueTransformer(Shouting::create(true), "Shouting");
    label->bind(
        "text", track, "title", { { std::string(plat::BindingOption::ValueTransformerName), Value("Shouting") } });
    EXPECT_EQ(label->m_text, Value("Intro!"));
    auto binding = label->bindingNamed("text");
    ASSERT_NE(binding, nullptr);
    // The commit goes through the reverse transformation, so "Outro!" is stored as "Outro".
    EXPECT_TRUE(binding->commitValue(Value("Outro!")));
    EXPECT_EQ(track->m_title, Value("Outro"));
    // The model's notice of the commit does not come back into the label.
    EXPECT_EQ(label->shown, (std::vector<std::string> { "Intro!" }));

    // Both options are given and disagree: the named transformer can reverse, the instance cannot.
    // The refused commit shows that the instance wins.
    label->bind("text", track, "title",
        { { std::string(plat::BindingOption::ValueTransformer), Value(Shouting::create(false)) },
            { std::string(plat::BindingOption::ValueTransformerName), Value("Shouting") } });
    std::string reason;
    EXPECT_FALSE(label->bindingNamed("text")->commitValue(Value("Coda!"), &reason));
    EXPECT_NE(reason.find("cannot reverse"), std::string::npos) << reason;
    EXPECT_EQ(track->m_title, Value("Outro"));

    // An unknown name is no error. The binding works without a transformer, so the label gets the
    // plain "Outro".
    label->bind(
        "text", track, "title", { { std::string(plat::BindingOption::ValueTransformerName), Value("Nobody") } });
    EXPECT_EQ(label->bindingNamed("text")->valueTransformer(), nullptr);
    EXPECT_EQ(label->m_text, Value("Outro"));
    plat::ValueTransformer::setValueTransformer(nullptr, "Shouting");
}

TEST_F(BindingTest, CommitsAreValidatedByTheObjectHoldingTheLastKey)
{
    auto second = Track::create();
    track->m_next = second;
    label->bind("text", track, "next.volume");
    auto binding = label->bindingNamed("text");
    struct Row {
        const char* name;
        Value typed;
        bool accepted;
        int stored;
    };
    const Row rows[] = {
        { "in range", Value(7), true, 7 },
        { "too loud is brought down", Value(40), true, 11 },
        { "negative is refused", Value(-1), false, 11 },
    };
    // The rows depend on their order: the refused -1 must leave the 11 that the row before it
    // stored.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string reason;
        EXPECT_EQ(binding->commitValue(row.typed, &reason), row.accepted);
        EXPECT_EQ(second->m_volume, row.stored);
        // A reason is given just when the commit is refused; a value that was brought down counts
        // as accepted and gives none.
        EXPECT_EQ(reason.empty(), row.accepted) << reason;
    }
    track->m_next = nullptr; // set behind the binding's back: the path now reaches no object
    std::string reason;
    EXPECT_FALSE(binding->commitValue(Value(3), &reason));
    EXPECT_NE(reason.find("reaches no object"), std::string::npos) << reason;
}

TEST_F(BindingTest, BindingsEndWithEitherSide)
{
    label->bind("text", track, "title");
    // Drops the fixture's reference to the label without unbinding first.
    label = nullptr;
    EXPECT_FALSE(track->hasObservers()) << "the receiver's bindings end with it";
    track->setValue(Value("after"), "title");

    auto other = Label::create();
    other->bind("text", track, "title");
    // Keeps the binding itself at hand, to question it after the model is gone.
    auto binding = other->bindingNamed("text");
    track = nullptr;
    EXPECT_EQ(binding->observedObject(), nullptr);
    EXPECT_TRUE(binding->modelValue().isNull());
    // With no model left, refreshing hands null to the setter instead of keeping the old title.
    binding->refresh();
    EXPECT_TRUE(other->m_text.isNull());
    std::string reason;
    EXPECT_FALSE(binding->commitValue(Value("x"), &reason));
}

TEST_F(BindingTest, BindingAgainReplacesAndExposedBindingsAreInherited)
{
    auto other = Track::create();
    other->m_title = Value("Other");
    label->bind("text", track, "title");
    label->bind("text", other, "title");
    track->setValue(Value("stale"), "title");
    EXPECT_EQ(label->m_text, Value("Other"));
    EXPECT_FALSE(track->hasObservers());

    EXPECT_EQ(FancyLabel::create()->exposedBindings(), (std::vector<std::string> { "text", "hidden" }));
    EXPECT_TRUE(Track::create()->exposedBindings().empty());
    try {
        label->bind("text", nullptr, "title");
        // Reached only if bind returned without throwing, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.name(), plat::ExceptionName::InvalidArgument);
    }
}

} // namespace
