/*
 * Edits arrays through a proxy obtained by key and checks that the owner's array and the posted
 * notices come out the same whichever way the owner is written. A Shelf is written through its
 * setter, an IndexedShelf through registered accessors, and a SelfAnnouncingShelf posts its own
 * notices. declareClasses() registers all of this and has to run before any key is used. A
 * Recorder turns each notice into a Notice that can be compared with a table row, while letters()
 * and joined() convert between arrays and short strings.
 */
#include "Platform/Foundation/MutableArrayProxy.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::Array;
using plat::KeyValueChangeKind;
using plat::Value;

// Two owners of the same "items" array: one edited through indexed accessors, one that only has
// a getter and a setter. The proxy must give both the same array and the same notices.
class Shelf : public plat::Object {
    PLAT_OBJECT(Shelf, plat::Object)
public:
    static plat::Ref<Shelf> create() { return plat::makeObject<Shelf>(); }
    Array items() const { return m_items; }
    void setItems(Array items)
    {
        // Counted so the tests can tell which route an edit took: one call for a plain Shelf, none
        // for one with accessors.
        ++setterCalls;
        m_items = std::move(items);
    }
    // Public so the tests can fill and read the array directly, without a notice or a counted
    // call.
    Array m_items;
    int setterCalls {};
    // Filled only by the registered insert and remove accessors, in call order, which lets a test
    // check the order of removals.
    std::vector<std::string> accessorCalls;

protected:
    Shelf() = default;
};
PLAT_DEFINE_CLASS(Shelf)

class IndexedShelf : public Shelf {
    PLAT_OBJECT(IndexedShelf, Shelf)
public:
    // Hides Shelf's create(), which would make a plain Shelf without the accessors.
    static plat::Ref<IndexedShelf> create() { return plat::makeObject<IndexedShelf>(); }

protected:
    IndexedShelf() = default;
};
PLAT_DEFINE_CLASS(IndexedShelf)

// Announces its own changes: the proxy must stay quiet for it.
class SelfAnnouncingShelf : public IndexedShelf {
    PLAT_OBJECT(SelfAnnouncingShelf, IndexedShelf)
public:
    static plat::Ref<SelfAnnouncingShelf> create() { return plat::makeObject<SelfAnnouncingShelf>(); }

protected:
    SelfAnnouncingShelf() = default;
};
PLAT_DEFINE_CLASS(SelfAnnouncingShelf)

// Has the array under a key it can neither set nor edit.
class Museum : public plat::Object {
    PLAT_OBJECT(Museum, plat::Object)
public:
    static plat::Ref<Museum> create() { return plat::makeObject<Museum>(); }
    Array pieces() const { return { Value("vase") }; }
    plat::Ref<Shelf> shelf() const { return m_shelf; }
    // Assigned directly by the tests, so replacing the shelf posts nothing.
    plat::Ref<Shelf> m_shelf;

protected:
    Museum() = default;
};
PLAT_DEFINE_CLASS(Museum)

void declareClasses()
{
    // Runs once per process, so each test can call it first and the registrations are not
    // repeated.
    static bool s_done = [] {
        Shelf::staticClass().addProperty("items", &Shelf::items, &Shelf::setItems);
        plat::Class::ArrayAccessors accessors;
        // The casts to Shelf hold because these accessors are registered only on IndexedShelf and
        // SelfAnnouncingShelf, which both derive from it.
        accessors.count = [](const plat::Object& o) { return static_cast<const Shelf&>(o).m_items.size(); };
        accessors.objectAtIndex
            = [](const plat::Object& o, std::size_t i) { return static_cast<const Shelf&>(o).m_items[i]; };
        accessors.insertObjectAtIndex = [](plat::Object& o, const Value& v, std::size_t i) {
            auto& shelf = static_cast<Shelf&>(o);
            shelf.accessorCalls.push_back("insert " + std::to_string(i));
            shelf.m_items.insert(shelf.m_items.begin() + static_cast<std::ptrdiff_t>(i), v);
        };
        accessors.removeObjectAtIndex = [](plat::Object& o, std::size_t i) {
            auto& shelf = static_cast<Shelf&>(o);
            shelf.accessorCalls.push_back("remove " + std::to_string(i));
            shelf.m_items.erase(shelf.m_items.begin() + static_cast<std::ptrdiff_t>(i));
        };
        IndexedShelf::staticClass().addArrayAccessors("items", accessors);
        // A copy in which only the insertion differs: it posts the change itself and records
        // nothing in accessorCalls.
        auto selfAnnouncing = accessors;
        selfAnnouncing.insertObjectAtIndex = [](plat::Object& o, const Value& v, std::size_t i) {
            auto& shelf = static_cast<Shelf&>(o);
            shelf.willChange(KeyValueChangeKind::Insertion, { i }, "items");
            shelf.m_items.insert(shelf.m_items.begin() + static_cast<std::ptrdiff_t>(i), v);
            shelf.didChange(KeyValueChangeKind::Insertion, { i }, "items");
        };
        SelfAnnouncingShelf::staticClass().addArrayAccessors("items", selfAnnouncing);
        // With the automatic notices off for this key, the pair posted inside the accessor is the
        // only announcement.
        SelfAnnouncingShelf::staticClass().setAutomaticallyNotifiesObservers("items", false);
        Museum::staticClass().addProperty("pieces", &Museum::pieces);
        Museum::staticClass().addProperty("shelf", &Museum::shelf);
        return true;
    }();
    (void)s_done;
}

Array letters(std::string_view text)
{
    // Makes one string value per character, so "ab" becomes an array of "a" and "b" and the tables
    // can write arrays as plain text.
    Array values;
    for (char c : text)
        values.emplace_back(std::string(1, c));
    return values;
}

std::string joined(const Array& values)
{
    // The inverse of letters(). A null element shows as "_", so it cannot be mistaken for an empty
    // string.
    std::string text;
    for (auto& value : values)
        text += value.isNull() ? "_" : value.stringValue();
    return text;
}

// A notice flattened to plain values. The defaulted comparison covers all four fields, so a wrong
// index fails a row even when the text is right.
struct Notice {
    KeyValueChangeKind kind;
    std::vector<std::size_t> indexes;
    std::string oldText;
    std::string newText;
    friend bool operator==(const Notice&, const Notice&) = default;
};

// The callback captures `this`, so a recorder must stay in place while it watches. The token is
// declared after the list and is therefore destroyed first, which ends the observation before the
// list goes.
struct Recorder {
    std::vector<Notice> notices;
    plat::KeyValueObservationToken token;
    void watch(plat::Object& object)
    {
        token = object.observe(
            "items", plat::KeyValueObservingOptions::New | plat::KeyValueObservingOptions::Old, [this](auto&, auto& c) {
                notices.push_back(
                    { c.kind, c.indexes, joined(c.oldValue.arrayValue()), joined(c.newValue.arrayValue()) });
            });
    }
};

struct EditRow {
    const char* name;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*edit)(plat::MutableArrayProxy&);
    const char* after;
    Notice notice;
};

// Each row starts from "abcd". The notice lists its indexes in ascending order, with the old and
// new text holding only the elements concerned.
const EditRow editRows[] = {
    { "insert at the start", [](auto& p) { p.insertObject(Value("x"), 0); }, "xabcd",
        { KeyValueChangeKind::Insertion, { 0 }, "", "x" } },
    { "add at the end", [](auto& p) { p.addObject(Value("x")); }, "abcdx",
        { KeyValueChangeKind::Insertion, { 4 }, "", "x" } },
    { "insert several",
        [](auto& p) {
            // The indexes are positions in the finished array: x at 1 gives "axbcd", then y at 3
            // gives "axbycd".
            p.insertObjects(letters("xy"), { 1, 3 });
        },
        "axbycd", { KeyValueChangeKind::Insertion, { 1, 3 }, "", "xy" } },
    { "remove one", [](auto& p) { p.removeObjectAtIndex(1); }, "acd", { KeyValueChangeKind::Removal, { 1 }, "b", "" } },
    { "remove several, given in any order",
        [](auto& p) {
            // The repeated 3 counts once and the order does not matter: a and d go, and the notice
            // says 0, 3.
            p.removeObjectsAtIndexes({ 3, 0, 3 });
        },
        "bc", { KeyValueChangeKind::Removal, { 0, 3 }, "ad", "" } },
    { "replace", [](auto& p) { p.replaceObjectAtIndex(2, Value("x")); }, "abxd",
        { KeyValueChangeKind::Replacement, { 2 }, "c", "x" } },
    { "remove by equality", [](auto& p) { p.removeObject(Value("c")); }, "abd",
        { KeyValueChangeKind::Removal, { 2 }, "c", "" } },
    { "remove a list", [](auto& p) { p.removeObjectsInArray(letters("db")); }, "ac",
        { KeyValueChangeKind::Removal, { 1, 3 }, "bd", "" } },
    { "remove all", [](auto& p) { p.removeAllObjects(); }, "",
        { KeyValueChangeKind::Removal, { 0, 1, 2, 3 }, "abcd", "" } },
};

TEST(MutableArrayProxy, AccessorsAndSetterGiveTheSameArraysAndNotices)
{
    declareClasses();
    for (const EditRow& row : editRows) {
        SCOPED_TRACE(row.name);
        // The same row runs over both kinds of owner, so any difference between the two routes
        // shows up as a failure in one of them.
        for (bool indexed : { true, false }) {
            SCOPED_TRACE(indexed ? "through indexed accessors" : "through the setter");
            plat::Ref<Shelf> shelf = indexed ? IndexedShelf::create() : Shelf::create();
            // Filled before the recorder starts, so only the proxy's edit can be recorded.
            shelf->m_items = letters("abcd");
            Recorder recorder;
            recorder.watch(*shelf);
            auto proxy = shelf->mutableArrayValueForKey("items");
            row.edit(*proxy);
            EXPECT_EQ(joined(shelf->m_items), row.after);
            // An edit of several elements is still a single notice. This is an assertion because
            // the next line reads the first entry.
            ASSERT_EQ(recorder.notices.size(), 1u);
            EXPECT_EQ(recorder.notices[0], row.notice);
            if (indexed) {
                EXPECT_EQ(shelf->setterCalls, 0);
                EXPECT_FALSE(shelf->accessorCalls.empty());
            } else {
                // Even an edit of several elements hands the changed array to the setter just
                // once.
                EXPECT_EQ(shelf->setterCalls, 1);
            }
        }
    }
}

TEST(MutableArrayProxy, RemovalsThroughAccessorsGoFromTheBackSoIndexesStayValid)
{
    declareClasses();
    auto shelf = IndexedShelf::create();
    shelf->m_items = letters("abcde");
    // Taking 3 first turns "abcde" into "abce", and 1 is still b. From the front, removing b would
    // leave "acde", where index 3 is e and no longer d.
    shelf->mutableArrayValueForKey("items")->removeObjectsAtIndexes({ 1, 3 });
    EXPECT_EQ(joined(shelf->m_items), "ace");
    EXPECT_EQ(shelf->accessorCalls, (std::vector<std::string> { "remove 3", "remove 1" }));
}

TEST(MutableArrayProxy, IndexesBeyondTheArrayRaiseBeforeAnythingChanges)
{
    declareClasses();
    struct Row {
        const char* name;
        void (*edit)(plat::MutableArrayProxy&);
    };
    // The array holds two elements. Inserting at 2 would be a legal append, so the first row uses
    // 3; for removing, replacing and reading, 2 is already out of range.
    const Row rows[] = {
        { "insert past the end", [](auto& p) { p.insertObject(Value("x"), 3); } },
        { "second of several past the end",
            [](auto& p) {
                // Index 0 is valid by itself, but 4 is still too far after one insertion, so x
                // must not go in either.
                p.insertObjects(letters("xy"), { 0, 4 });
            } },
        { "remove at the count", [](auto& p) { p.removeObjectAtIndex(2); } },
        { "one of several removals",
            [](auto& p) {
                p.removeObjectsAtIndexes({ 0, 7 });
            } },
        { "replace at the count", [](auto& p) { p.replaceObjectAtIndex(2, Value("x")); } },
        { "read at the count", [](auto& p) { (void)p.objectAtIndex(2); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto shelf = IndexedShelf::create();
        shelf->m_items = letters("ab");
        Recorder recorder;
        recorder.watch(*shelf);
        auto proxy = shelf->mutableArrayValueForKey("items");
        try {
            row.edit(*proxy);
            // Reached only if the edit did not raise. It records a failure and lets the checks
            // below and the remaining rows continue.
            ADD_FAILURE() << "no exception";
        } catch (const plat::Exception& e) {
            EXPECT_EQ(e.name(), plat::ExceptionName::Range);
            EXPECT_NE(e.reason().find(": index ("), std::string::npos) << e.reason();
            EXPECT_NE(e.reason().find(") beyond bounds (2)"), std::string::npos) << e.reason();
        }
        // All the indexes have to be checked before the first change or notice, or the valid half
        // of a row would show up here.
        EXPECT_EQ(joined(shelf->m_items), "ab");
        EXPECT_TRUE(recorder.notices.empty());
    }
}

TEST(MutableArrayProxy, OwnersThatAnnounceThemselvesAreNotAnnouncedTwice)
{
    declareClasses();
    auto shelf = SelfAnnouncingShelf::create();
    Recorder recorder;
    recorder.watch(*shelf);
    // The insertion accessor posts the notice itself, so a second one from the proxy would make
    // the count 2.
    shelf->mutableArrayValueForKey("items")->addObject(Value("a"));
    ASSERT_EQ(recorder.notices.size(), 1u);
    EXPECT_EQ(recorder.notices[0], (Notice { KeyValueChangeKind::Insertion, { 0 }, "", "a" }));
}

TEST(MutableArrayProxy, ReadsGoThroughAccessorsAndKeyValueCodingFindsTheArrayThere)
{
    declareClasses();
    auto shelf = IndexedShelf::create();
    shelf->m_items = letters("ab");
    auto proxy = shelf->mutableArrayValueForKey("items");
    EXPECT_EQ(proxy->count(), 2u);
    EXPECT_EQ(proxy->objectAtIndex(1), Value("b"));
    EXPECT_EQ(proxy->indexOfObject(Value("b")), 1u);
    // A missing value gives the NotFound sentinel, not the count.
    EXPECT_EQ(proxy->indexOfObject(Value("z")), plat::NotFound);

    // A key with indexed accessors and no getter of its own reads as the array they give.
    plat::Class::ArrayAccessors onlyIndexed;
    // Three elements computed from their index, 0, 10 and 20, with nothing stored. The key stays
    // on the class after this test, so its name must not clash with one used elsewhere.
    onlyIndexed.count = [](const plat::Object&) { return std::size_t(3); };
    onlyIndexed.objectAtIndex = [](const plat::Object&, std::size_t i) { return Value(static_cast<int>(i * 10)); };
    IndexedShelf::staticClass().addArrayAccessors("tens", onlyIndexed);
    EXPECT_EQ(shelf->valueForKey("tens"), Value(Array { Value(0), Value(10), Value(20) }));
}

TEST(MutableArrayProxy, IdentityEditsTellEqualObjectsApart)
{
    declareClasses();
    auto shelf = Shelf::create();
    auto first = Shelf::create(), second = Shelf::create();
    shelf->m_items = { Value(first), Value(second), Value(first) };
    auto proxy = shelf->mutableArrayValueForKey("items");
    EXPECT_EQ(proxy->indexOfObjectIdenticalTo(second.get()), 1u);
    // Removes every element that is this very object: both places holding first, 0 and 2, are
    // emptied, and second alone is left.
    proxy->removeObjectIdenticalTo(first.get());
    ASSERT_EQ(shelf->m_items.size(), 1u);
    EXPECT_EQ(shelf->m_items[0].objectIf(), second.get());
}

TEST(MutableArrayProxy, PathsKeysWithoutSetterAndOwnersThatHaveGone)
{
    declareClasses();
    auto museum = Museum::create();
    // The shelf is still null here, so the result is a null pointer and must be checked before
    // use.
    EXPECT_EQ(museum->mutableArrayValueForKeyPath("shelf.items"), nullptr) << "the path reaches no object";
    museum->m_shelf = Shelf::create();
    museum->mutableArrayValueForKeyPath("shelf.items")->addObject(Value("a"));
    EXPECT_EQ(joined(museum->m_shelf->m_items), "a");

    try {
        // "pieces" has a getter but neither a setter nor accessors, so there is nowhere to write
        // the edited array.
        museum->mutableArrayValueForKey("pieces")->addObject(Value("urn"));
        ADD_FAILURE() << "no exception";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.name(), plat::ExceptionName::UndefinedKey);
    }

    auto proxy = museum->m_shelf->mutableArrayValueForKey("items");
    // Drops the last reference to the shelf. The proxy does not keep its owner alive: it then
    // reports no owner, counts as empty and ignores edits without raising.
    museum->m_shelf = nullptr;
    EXPECT_EQ(proxy->owner(), nullptr);
    EXPECT_EQ(proxy->count(), 0u);
    proxy->addObject(Value("b")); // nothing to edit any more
    EXPECT_TRUE(proxy->array().empty());
}

} // namespace
