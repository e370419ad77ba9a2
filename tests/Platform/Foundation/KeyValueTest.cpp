/*
 * Exercises reading, writing and observing properties by name on a small model object. Person
 * supplies the properties, and declareProperties() registers them with its class, so each test
 * calls that before using any key. Writes made through setValue() post notices by themselves,
 * while Person's own setters post none and insertTag() brackets its edit by hand. Notices are
 * heard either by a callback, which lasts as long as its token, or by a Watcher that is added and
 * removed explicitly. The later tests change the observations or release the observed object while
 * a notice is still being delivered.
 */
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Object.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

class Person : public plat::Object {
    PLAT_OBJECT(Person, plat::Object)
public:
    static plat::Ref<Person> create() { return plat::makeObject<Person>(); }
    std::string firstName() const { return m_first; }
    void setFirstName(std::string name) { m_first = std::move(name); }
    std::string lastName() const { return m_last; }
    void setLastName(std::string name) { m_last = std::move(name); }
    // The space is added even when a name is empty, so a first name of "Ada" alone gives "Ada ",
    // which the dependent key test expects.
    std::string fullName() const { return m_first + " " + m_last; }
    int age() const { return m_age; }
    void setAge(int age) { m_age = age; }
    plat::Ref<Person> friendPerson() const { return m_friend; }
    void setFriendPerson(plat::Ref<Person> other) { m_friend = std::move(other); }
    plat::Array tags() const { return m_tags; }
    // Posts its own notices, since the key "tags" has no setter to do so. The array must change
    // between the two calls, and both name the same kind, index and key. The index may equal the
    // current size, which appends, but not exceed it.
    void insertTag(std::string tag, std::size_t index)
    {
        willChange(plat::KeyValueChangeKind::Insertion, { index }, "tags");
        m_tags.insert(m_tags.begin() + static_cast<std::ptrdiff_t>(index), plat::Value(std::move(tag)));
        didChange(plat::KeyValueChangeKind::Insertion, { index }, "tags");
    }

protected:
    Person() = default;

private:
    std::string m_first;
    std::string m_last;
    int m_age {};
    plat::Ref<Person> m_friend;
    plat::Array m_tags;
};
PLAT_DEFINE_CLASS(Person)

class Watcher : public plat::Object {
    PLAT_OBJECT(Watcher, plat::Object)
public:
    static plat::Ref<Watcher> create() { return plat::makeObject<Watcher>(); }
    void observeValueForKeyPath(
        const std::string& keyPath, plat::Object*, const plat::KeyValueChange& change, void* context) override
    {
        // Keeps the path together with the new value, so one comparison of the list checks order,
        // source and content.
        heard.push_back(keyPath + "=" + change.newValue.stringValue());
        lastContext = context;
    }
    std::vector<std::string> heard;
    void* lastContext {};

protected:
    Watcher() = default;
};
PLAT_DEFINE_CLASS(Watcher)

void declareProperties()
{
    // The initializer of a local static runs once, so every test can call this and still pass when
    // run alone or in another order. The class object is shared by all the tests in the process.
    static bool s_done = [] {
        auto& cls = Person::staticClass();
        cls.addProperty("firstName", &Person::firstName, &Person::setFirstName);
        cls.addProperty("lastName", &Person::lastName, &Person::setLastName);
        // No setter is given, so the key can be read but a write to it raises.
        cls.addProperty("fullName", &Person::fullName);
        cls.addProperty("age", &Person::age, &Person::setAge);
        cls.addProperty("friend", &Person::friendPerson, &Person::setFriendPerson);
        cls.addProperty("tags", &Person::tags);
        // Lets a change of either name also count as a change of "fullName", which is computed and
        // never written itself.
        cls.setKeysAffectingValueForKey("fullName", { "firstName", "lastName" });
        return true;
    }();
    (void)s_done;
}

using Options = plat::KeyValueObservingOptions;

} // namespace

TEST(KeyValueCoding, ReadsAndWritesDeclaredPropertiesAndPaths)
{
    declareProperties();
    auto ada = Person::create();
    ada->setValue("Ada", "firstName");
    // The property is an int, so the string "12" has to be converted on the way to the setter.
    ada->setValue("12", "age");
    EXPECT_EQ(ada->firstName(), "Ada");
    EXPECT_EQ(ada->age(), 12);

    auto bob = Person::create();
    bob->setValue(plat::Value(ada), "friend");
    EXPECT_EQ(bob->valueForKeyPath("friend.firstName").stringValue(), "Ada");
    // The path is walked to its last object, and only the final key is written: bob's friend is
    // ada, so ada receives the last name.
    bob->setValueForKeyPath("Lovelace", "friend.lastName");
    EXPECT_EQ(ada->lastName(), "Lovelace");
    // ada has no friend, so the second step yields null and the last key is not asked of anything.
    EXPECT_TRUE(bob->valueForKeyPath("friend.friend.firstName").isNull()) << "a null step ends the path";
}

TEST(KeyValueCoding, UndefinedAndReadOnlyKeysRaise)
{
    declareProperties();
    auto ada = Person::create();
    // Caught by hand, not with EXPECT_THROW, because the name and the reason are examined too.
    try {
        ada->valueForKey("height");
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.name(), plat::ExceptionName::UndefinedKey);
        EXPECT_NE(e.reason().find("not key value coding-compliant for the key height."), std::string::npos);
    }
    EXPECT_THROW(ada->setValue("x", "fullName"), plat::Exception);
}

TEST(KeyValueObserving, OldAndNewValuesWithContext)
{
    declareProperties();
    auto ada = Person::create();
    std::vector<std::pair<std::string, std::string>> seen;
    auto token = ada->observe(
        "firstName", Options::New | Options::Old, [&](const std::string&, const plat::KeyValueChange& change) {
            seen.emplace_back(change.oldValue.stringValue(), change.newValue.stringValue());
        });
    ada->setValue("Ada", "firstName");
    ada->setValue("Augusta", "firstName");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], (std::pair<std::string, std::string>("Ada", "Augusta")));
    // Releasing the token ends the observation, so the count must stay at 2 through the next
    // write.
    token.reset();
    ada->setValue("Countess", "firstName");
    EXPECT_EQ(seen.size(), 2u) << "no notices after the token is gone";
    EXPECT_FALSE(ada->hasObservers());
}

TEST(KeyValueObserving, DependentKeyFiresItsObserver)
{
    declareProperties();
    auto ada = Person::create();
    auto watcher = Watcher::create();
    int context = 0;
    ada->addObserver(watcher, "fullName", Options::New, &context);
    ada->setValue("Ada", "firstName");
    ada->setValue("Lovelace", "lastName");
    // The first entry ends in a space because the last name is still empty when the first notice
    // arrives.
    EXPECT_EQ(watcher->heard, (std::vector<std::string> { "fullName=Ada ", "fullName=Ada Lovelace" }));
    EXPECT_EQ(watcher->lastContext, &context);
    ada->removeObserver(watcher.get(), "fullName");
    ada->setValue("A.", "firstName");
    EXPECT_EQ(watcher->heard.size(), 2u);
}

TEST(KeyValueObserving, PathsFollowTheObjectTheyPassThrough)
{
    declareProperties();
    auto bob = Person::create(), first = Person::create(), second = Person::create();
    bob->setFriendPerson(first);
    std::vector<std::string> heard;
    auto token
        = bob->observe("friend.firstName", Options::New, [&](const std::string&, const plat::KeyValueChange& change) {
              heard.push_back(change.newValue.stringValue());
          });
    first->setValue("one", "firstName");
    // Swapping the friend changes the value at the end of the path, so a notice comes with
    // second's first name, which is still empty. That is the "" in the expected list. The
    // observation must also move from first to second, or "stale" would be heard.
    bob->setValue(plat::Value(second), "friend");
    first->setValue("stale", "firstName");
    second->setValue("two", "firstName");
    EXPECT_EQ(heard, (std::vector<std::string> { "one", "", "two" }));
}

TEST(KeyValueObserving, PriorInitialAndIndexedNotices)
{
    declareProperties();
    auto ada = Person::create();
    std::vector<std::string> events;
    // Initial delivers the current value, 0, during observe() itself. Prior then adds a notice
    // ahead of each change, and that one carries no new value, hence the bare "prior ".
    auto token = ada->observe("age", Options::New | Options::Prior | Options::Initial,
        [&](const std::string&, const plat::KeyValueChange& change) {
            events.push_back((change.isPrior ? "prior " : "after ") + change.newValue.stringValue());
        });
    ada->setValue(3, "age");
    EXPECT_EQ(events, (std::vector<std::string> { "after 0", "prior ", "after 3" }));

    plat::KeyValueChange last;
    auto tags
        = ada->observe("tags", Options::New, [&](const std::string&, const plat::KeyValueChange& c) { last = c; });
    ada->insertTag("a", 0);
    ada->insertTag("b", 0);
    EXPECT_EQ(last.kind, plat::KeyValueChangeKind::Insertion);
    EXPECT_EQ(last.indexes, (std::vector<std::size_t> { 0 }));
    // An indexed notice carries only the inserted elements: the array is now b, a, yet the new
    // value holds just "b".
    EXPECT_EQ(last.newValue, plat::Value(plat::Array { "b" }));
}

TEST(KeyValueObserving, AutomaticNoticesCanBeTurnedOffPerKey)
{
    declareProperties();
    auto ada = Person::create();
    int notices = 0;
    auto token
        = ada->observe("lastName", Options::New, [&](const std::string&, const plat::KeyValueChange&) { ++notices; });
    // This switch belongs to the class, not to ada, so it is turned back on at the end; otherwise
    // later tests that rely on "lastName" notices would fail.
    Person::staticClass().setAutomaticallyNotifiesObservers("lastName", false);
    ada->setValue("x", "lastName");
    EXPECT_EQ(notices, 0);
    // A manual pair still notifies with the automatic notices off, even though the value does not
    // change in between.
    ada->willChangeValueForKey("lastName");
    ada->didChangeValueForKey("lastName");
    EXPECT_EQ(notices, 1);
    Person::staticClass().setAutomaticallyNotifiesObservers("lastName", true);
}

TEST(KeyValueObserving, ObserverRemovingItselfDuringNotice)
{
    declareProperties();
    auto ada = Person::create();
    int first = 0, second = 0;
    // Declared ahead of observe() because the first callback resets its own token through a
    // reference to it.
    plat::KeyValueObservationToken a, b;
    a = ada->observe("age", Options::None, [&](const std::string&, const plat::KeyValueChange&) {
        ++first;
        a.reset();
    });
    b = ada->observe("age", Options::None, [&](const std::string&, const plat::KeyValueChange&) { ++second; });
    // Both observers hear this change, although the first drops out in the middle of its delivery.
    // The second change reaches b alone, giving 1 and 2.
    ada->setValue(1, "age");
    ada->setValue(2, "age");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST(KeyValueObserving, PathCutDuringANoticeHearsNothingFromTheObjectItLeft)
{
    declareProperties();
    auto root = Person::create(), middle = Person::create(), leaf = Person::create();
    root->setFriendPerson(middle);
    middle->setFriendPerson(leaf);
    // Both observations pass through `middle` on its "friend" key; the first one, hearing of the
    // change, cuts the path at `root` while `middle` is still delivering.
    bool cut = false;
    auto cutter = root->observe("friend.friend", Options::None, [&](const std::string&, const plat::KeyValueChange&) {
        // Cutting the path changes "friend.friend" again and so can call this same callback from
        // within itself. The exchange returns the old flag, so only the first call does the cut.
        if (!std::exchange(cut, true))
            root->setValue(plat::Value(), "friend");
    });
    int heard = 0;
    auto deep = root->observe(
        "friend.friend.age", Options::None, [&](const std::string&, const plat::KeyValueChange&) { ++heard; });
    // middle announces its new friend and the cutter clears root's friend. That clearing is the
    // one notice `deep` counts; what middle has yet to deliver must no longer reach it.
    middle->setValue(plat::Value(Person::create()), "friend");
    EXPECT_EQ(heard, 1) << "only the cut itself, not the change of the object the path left";
    // leaf is kept alive by the local reference but is no longer reachable from root, so its age
    // says nothing about the path.
    leaf->setValue(5, "age");
    EXPECT_EQ(heard, 1);
}

TEST(KeyValueObserving, ObjectReleasedByItsObserverDuringAManualNotice)
{
    declareProperties();
    plat::Ref<Person> owner = Person::create();
    // A plain pointer adds no reference, so `owner` remains the only one the test holds, and the
    // callback below lets go of it.
    Person* person = owner.get();
    int fullNameNotices = 0;
    auto first = person->observe(
        "firstName", Options::None, [&](const std::string&, const plat::KeyValueChange&) { owner.reset(); });
    auto full = person->observe(
        "fullName", Options::None, [&](const std::string&, const plat::KeyValueChange&) { ++fullNameNotices; });
    // The class's own code posts the notice through a plain pointer, as a setter method would.
    person->willChangeValueForKey("firstName");
    // The firstName observer releases the object in the middle of this call, yet the dependent
    // "fullName" notice must still go out. The object therefore has to last until delivery is
    // finished.
    person->didChangeValueForKey("firstName");
    EXPECT_FALSE(owner);
    EXPECT_EQ(fullNameNotices, 1);
}
