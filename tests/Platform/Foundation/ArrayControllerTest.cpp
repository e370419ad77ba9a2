/*
 * Checks how an array controller keeps its content, its arranged view and its selection in step,
 * and what its observers hear of it. The fixture starts from A, B, C, D with B and D selected and
 * records notices in order; tests then edit the controller and compare lists, indexes and notices.
 * Further tests cover key-value access, objects that are equal but distinct, and a model bound to
 * the content, whose edits travel both ways. The last one leaves the controller aside and checks
 * the sort order that descriptors give.
 */
#include "Platform/Foundation/ArrayController.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/IndexSetObject.h"
#include "Platform/Foundation/Object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using plat::Array;
using plat::ArrayController;
using plat::IndexSet;
using plat::KeyValueChangeKind;
using plat::KeyValueObservingOptions;
using plat::Value;

std::vector<std::string> texts(const Array& array)
{
    std::vector<std::string> result;
    for (const Value& value : array)
        result.push_back(value.stringValue());
    return result;
}

// Records what observers of the controller hear, in order.
struct Notice {
    std::string key;
    KeyValueChangeKind kind;
    std::vector<std::size_t> indexes;
    // Filled only for insertions and removals; a Setting leaves both lists empty.
    std::vector<std::string> newValues;
    std::vector<std::string> oldValues;
    bool operator==(const Notice&) const = default;
};

// GoogleTest finds this function by its name and argument type and uses it when a comparison of
// notices fails. It has to stay in the same namespace as Notice to be found.
void PrintTo(const Notice& notice, std::ostream* out)
{
    // The comma goes in front of each item but the first, so the indexes 2 and 5 print as [2,5]
    // and an empty list as [].
    auto list = [](const auto& items) {
        std::string text;
        for (const auto& item : items)
            text += (text.empty() ? "" : ",") + ::testing::PrintToString(item);
        return "[" + text + "]";
    };
    *out << notice.key << " kind " << static_cast<int>(notice.kind) << " at " << list(notice.indexes) << " new "
         << list(notice.newValues) << " old " << list(notice.oldValues);
}

class ArrayControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp also runs by hand for each row of the first table, so what the previous row left
        // has to go before a new controller is made.
        tokens.clear();
        notices.clear();
        controller = ArrayController::create({ Value("A"), Value("B"), Value("C"), Value("D") });
        // Selects B and D before anything is observed, so notices holds only what the test itself
        // causes.
        controller->setSelectionIndexes(IndexSet { 1, 3 });
        for (const char* key : { "arrangedObjects", "selectionIndexes" })
            tokens.push_back(controller->observe(key, KeyValueObservingOptions::New | KeyValueObservingOptions::Old,
                [this](const std::string& keyPath, const plat::KeyValueChange& change) {
                    // Insertions and removals carry arrays of the objects concerned, which become
                    // texts. For a Setting only the key and kind are kept, as selectionNotice
                    // expects.
                    const bool indexed = change.kind != KeyValueChangeKind::Setting;
                    notices.push_back({ keyPath, change.kind, change.indexes,
                        indexed ? texts(change.newValue.arrayValue()) : std::vector<std::string> {},
                        indexed ? texts(change.oldValue.arrayValue()) : std::vector<std::string> {} });
                }));
    }
    plat::Ref<ArrayController> controller;
    std::vector<plat::KeyValueObservationToken> tokens;
    std::vector<Notice> notices;
};

const Notice selectionNotice { "selectionIndexes", KeyValueChangeKind::Setting, {}, {}, {} };

// The selection belongs to objects and not to positions. With B and D selected at 1 and 3, an
// insertion at the front turns the indexes into 2 and 4, while an append leaves them alone.
TEST_F(ArrayControllerTest, EditsAnnounceTheirArrangedIndexesAndTheSelectionFollowsItsObjects)
{
    using K = KeyValueChangeKind;
    // arranged is the list after sorting and filtering, content the list underneath; the filter
    // and sort rows are where the two differ.
    struct Row {
        const char* name;
        std::function<void(ArrayController&)> edit;
        std::vector<std::string> arranged;
        std::vector<std::string> content;
        Notice arrangedNotice;
        IndexSet selection;
    };
    const Row rows[] = {
        { "add appends", [](ArrayController& c) { c.addObject(Value("E")); }, { "A", "B", "C", "D", "E" },
            { "A", "B", "C", "D", "E" }, { "arrangedObjects", K::Insertion, { 4 }, { "E" }, {} }, { 1, 3 } },
        { "insert at the front", [](ArrayController& c) { c.insertObjectAtArrangedObjectIndex(Value("X"), 0); },
            { "X", "A", "B", "C", "D" }, { "X", "A", "B", "C", "D" },
            { "arrangedObjects", K::Insertion, { 0 }, { "X" }, {} }, { 2, 4 } },
        { "insert at the count",
            [](ArrayController& c) {
                // Indexes are places in the finished list, not in the old one. X ends at 2 and Y
                // at 5 of six objects, so 5 is valid although only four were there before; C moves
                // from 2 to 3 and D from 3 to 4.
                c.insertObjectsAtArrangedObjectIndexes({ Value("X"), Value("Y") }, { 2, 5 });
            },
            { "A", "B", "X", "C", "D", "Y" }, { "A", "B", "X", "C", "D", "Y" },
            { "arrangedObjects", K::Insertion, { 2, 5 }, { "X", "Y" }, {} }, { 1, 4 } },
        { "remove a selected object", [](ArrayController& c) { c.removeObject(Value("B")); }, { "A", "C", "D" },
            { "A", "C", "D" }, { "arrangedObjects", K::Removal, { 1 }, {}, { "B" } }, { 2 } },
        { "remove arranged indexes",
            [](ArrayController& c) {
                // Indexes count in the list before the removal: 0 and 2 are A and C. B and D then
                // close up to 0 and 1 and stay selected.
                c.removeObjectsAtArrangedObjectIndexes({ 0, 2 });
            },
            { "B", "D" }, { "B", "D" }, { "arrangedObjects", K::Removal, { 0, 2 }, {}, { "A", "C" } }, { 0, 1 } },
        { "a filter that takes one away",
            [](ArrayController& c) { c.setFilterPredicate(plat::Predicate::predicateWithFormat("SELF != 'C'")); },
            { "A", "B", "D" }, { "A", "B", "C", "D" }, { "arrangedObjects", K::Removal, { 2 }, {}, { "C" } },
            { 1, 2 } },
        { "a sort is a setting",
            [](ArrayController& c) {
                // Sorting downwards puts D at 0 and B at 2, so the selection becomes 0 and 2. The
                // content keeps its order, and the notice carries no indexes.
                c.setSortDescriptors({ { "self", false } });
            },
            { "D", "C", "B", "A" }, { "A", "B", "C", "D" }, { "arrangedObjects", K::Setting, {}, {}, {} }, { 0, 2 } },
        { "new content that drops a selected object",
            [](ArrayController& c) {
                // B is gone from the new content and leaves the selection; D is still there, now
                // at 0.
                c.setContent({ Value("D"), Value("A"), Value("Z") });
            },
            { "D", "A", "Z" }, { "D", "A", "Z" }, { "arrangedObjects", K::Setting, {}, {}, {} }, { 0 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Gives every row the same four objects and selection, since the edit before it changed
        // them.
        SetUp();
        row.edit(*controller);
        EXPECT_EQ(texts(controller->arrangedObjects()), row.arranged);
        EXPECT_EQ(texts(controller->content()), row.content);
        EXPECT_EQ(controller->selectionIndexes(), row.selection);
        ASSERT_FALSE(notices.empty());
        EXPECT_EQ(notices.front(), row.arrangedNotice);
        const std::vector<Notice> after(notices.begin() + 1, notices.end());
        // 1 and 3 are the selection that SetUp made, so only a row that ends elsewhere expects a
        // selection notice.
        const bool selectionMoved = row.selection != IndexSet { 1, 3 };
        EXPECT_EQ(after, selectionMoved ? std::vector<Notice> { selectionNotice } : std::vector<Notice> {})
            << "the selection is announced once, after the arranged objects, and only when it moved";
    }
}

TEST_F(ArrayControllerTest, SortedAndFilteredControllersPlaceAddedObjectsAndKeepManualInsertsWhereTheyWent)
{
    controller->setSortDescriptors({ { "self", true } });
    controller->setFilterPredicate(plat::Predicate::predicateWithFormat("SELF != 'Q'"));
    // The sort and the filter may have sent notices of their own; dropping them makes front() the
    // notice of the addition.
    notices.clear();
    // Q fails the filter, so it joins the content but not the arrangement. BB sorts between B and
    // C and is announced at 2, while in the content both go to the end in the order given.
    controller->addObjects({ Value("BB"), Value("Q") });
    EXPECT_EQ(texts(controller->arrangedObjects()), (std::vector<std::string> { "A", "B", "BB", "C", "D" }));
    EXPECT_EQ(texts(controller->content()), (std::vector<std::string> { "A", "B", "C", "D", "BB", "Q" }));
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.front(), (Notice { "arrangedObjects", KeyValueChangeKind::Insertion, { 2 }, { "BB" }, {} }));

    // An explicit index wins over the sort order: Z stays at 0 until rearrangeObjects() sorts
    // again and moves it to the end.
    controller->insertObjectAtArrangedObjectIndex(Value("Z"), 0);
    EXPECT_EQ(texts(controller->arrangedObjects()), (std::vector<std::string> { "Z", "A", "B", "BB", "C", "D" }));
    controller->rearrangeObjects();
    EXPECT_EQ(texts(controller->arrangedObjects()), (std::vector<std::string> { "A", "B", "BB", "C", "D", "Z" }));
}

TEST_F(ArrayControllerTest, IndexesOutsideTheArrangementRaiseBeforeAnythingChanges)
{
    struct Row {
        const char* name;
        std::function<void(ArrayController&)> edit;
        std::string_view exception;
    };
    // The limits differ by operation. With four objects, inserting at 4 would append and 5 is too
    // far, while for removal 3 is the last valid index and 4 is already outside.
    const Row rows[] = {
        { "insert past the count", [](ArrayController& c) { c.insertObjectAtArrangedObjectIndex(Value("X"), 5); },
            plat::ExceptionName::Range },
        { "remove past the end",
            [](ArrayController& c) {
                // Index 1 is valid and 4 is not; B must still be there afterwards, so the check
                // has to cover all the indexes before the first removal.
                c.removeObjectsAtArrangedObjectIndexes({ 1, 4 });
            },
            plat::ExceptionName::Range },
        { "more objects than indexes",
            [](ArrayController& c) {
                c.insertObjectsAtArrangedObjectIndexes({ Value("X"), Value("Y") }, { 0 });
            },
            plat::ExceptionName::InvalidArgument },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            row.edit(*controller);
            ADD_FAILURE() << "no exception";
        } catch (const plat::Exception& exception) {
            EXPECT_EQ(exception.name(), row.exception);
        }
        // Runs after each row on the same controller, with no new SetUp between rows, so a partial
        // change would also spoil the rows that follow.
        EXPECT_EQ(texts(controller->arrangedObjects()), (std::vector<std::string> { "A", "B", "C", "D" }));
        EXPECT_TRUE(notices.empty());
    }
    // A selection beyond the arrangement keeps only what is there.
    EXPECT_TRUE(controller->setSelectionIndexes(IndexSet { 0, 4, plat::NotFound - 1 }));
    // Of the three indexes only 0 lies within the four objects. The call returned true because 1
    // and 3 became 0; setting 0 again changes nothing and returns false.
    EXPECT_EQ(controller->selectionIndexes(), IndexSet { 0 });
    EXPECT_FALSE(controller->setSelectionIndexes(IndexSet { 0 }));
}

TEST_F(ArrayControllerTest, SelectedObjectsAreReadAndSetThroughKeyValueCoding)
{
    EXPECT_EQ(texts(controller->valueForKey("selectedObjects").arrayValue()), (std::vector<std::string> { "B", "D" }));
    // With 1 and 3 selected, the single index is the lower one.
    EXPECT_EQ(controller->selectionIndex(), 1u);
    int selectedObjectsNotices = 0;
    std::vector<std::string> lastSelected;
    auto token = controller->observe(
        "selectedObjects", KeyValueObservingOptions::New, [&](const std::string&, const plat::KeyValueChange& change) {
            ++selectedObjectsNotices;
            lastSelected = texts(change.newValue.arrayValue());
        });
    // "nowhere" isn't in the arrangement and is passed over, which leaves C at 2.
    EXPECT_TRUE(controller->setSelectedObjects({ Value("C"), Value("nowhere") }));
    EXPECT_EQ(controller->selectionIndexes(), IndexSet { 2 });
    // Key-value coding passes Values, so the index set travels inside an IndexSetObject.
    controller->setValue(Value(plat::IndexSetObject::create(IndexSet { 0 })), "selectionIndexes");
    EXPECT_EQ(texts(controller->selectedObjects()), (std::vector<std::string> { "A" }));
    controller->removeObject(Value("B")); // the selection stays at 0: no selection notice
    // The three are the change to C, the change to A, and the removal of B, which changes the
    // arrangement although A stays selected at 0.
    EXPECT_EQ(selectedObjectsNotices, 3) << "selectedObjects depends on the selection and the arrangement";
    // The last object selected, then taken away: every notice reads a selection of the arrangement it has.
    controller->setSelectionIndexes(IndexSet { 2 });
    // A, C and D are left, so index 2 is D, the selected object and the last one. An observer must
    // not be shown index 2 when only two objects remain.
    controller->removeObjectAtArrangedObjectIndex(2);
    EXPECT_TRUE(lastSelected.empty());
    EXPECT_TRUE(controller->selectionIndexes().isEmpty());
    controller->setSelectionIndexes({});
    // An empty selection has no lowest index and gives NotFound.
    EXPECT_EQ(controller->selectionIndex(), plat::NotFound);
}

TEST_F(ArrayControllerTest, ObjectsKeepTheirIdentityThroughInsertAndRemove)
{
    // Two equal but distinct objects: the arrangement tells them apart.
    auto first = plat::IndexSetObject::create(IndexSet { 7 });
    auto second = plat::IndexSetObject::create(IndexSet { 7 });
    auto objects = ArrayController::create({ Value(first) });
    // The new object goes in front of its equal, so pointers are compared here; comparing values
    // couldn't tell the two apart.
    objects->insertObjectAtArrangedObjectIndex(Value(second), 0);
    ASSERT_EQ(objects->arrangedObjects().size(), 2u);
    EXPECT_EQ(objects->arrangedObjects()[0].objectIf(), second.get());
    EXPECT_EQ(objects->content()[0].objectIf(), second.get()) << "placed before the arranged object it displaced";
    // Index 1 is the first object made. Looking for it in the content by equality would hit second
    // at 0 and remove the wrong one, which the check below would show.
    objects->removeObjectAtArrangedObjectIndex(1);
    ASSERT_EQ(objects->content().size(), 1u);
    EXPECT_EQ(objects->content()[0].objectIf(), second.get());
}

// A model whose array the controller's content is bound to.
class Playlist : public plat::Object {
    PLAT_OBJECT(Playlist, plat::Object)
public:
    static plat::Ref<Playlist> create()
    {
        // Registers the songs property before the first playlist is made, and only once. Key-value
        // coding and the binding reach the array through this getter and setter.
        staticClass().initializeOnce([] { staticClass().addProperty("songs", &Playlist::songs, &Playlist::setSongs); });
        return plat::makeObject<Playlist>();
    }
    Array songs() const { return m_songs; }
    void setSongs(Array songs)
    {
        // Counts calls of the setter; writing m_songs directly, as the test does to prepare the
        // playlist, isn't counted.
        ++sets;
        m_songs = std::move(songs);
    }
    Array m_songs;
    int sets {};

protected:
    Playlist() = default;
};
PLAT_DEFINE_CLASS(Playlist)

TEST_F(ArrayControllerTest, ABoundContentArrayTakesTheControllersEditsBack)
{
    auto playlist = Playlist::create();
    playlist->m_songs = { Value("one"), Value("two") };
    auto songs = ArrayController::create();
    songs->bind("contentArray", playlist, "songs");
    EXPECT_EQ(texts(songs->arrangedObjects()), (std::vector<std::string> { "one", "two" }));

    songs->addObject(Value("three"));
    songs->removeObjectAtArrangedObjectIndex(0);
    EXPECT_EQ(texts(playlist->m_songs), (std::vector<std::string> { "two", "three" }));
    // One write for each of the two edits, and none from binding itself: one, two, three after the
    // addition, then two, three.
    EXPECT_EQ(playlist->sets, 2);

    // The model changes through key-value coding this time, and the controller has to follow.
    playlist->setValue(Value(Array { Value("four") }), "songs");
    EXPECT_EQ(texts(songs->arrangedObjects()), (std::vector<std::string> { "four" }));
    songs->unbind("contentArray");
    // After unbinding, the edit stays in the controller, and the playlist still holds only "four".
    songs->addObject(Value("five"));
    EXPECT_EQ(texts(playlist->m_songs), (std::vector<std::string> { "four" }));
    const std::vector<std::string> bindings = songs->exposedBindings();
    ASSERT_FALSE(bindings.empty());
    EXPECT_EQ(bindings.back(), "contentArray");
}

TEST(SortDescriptorTest, ValuesOfEveryKindHaveOneOrder)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Puts the value two dictionaries deep, so sorting has to follow the key path take.k.
    auto entry = [](Value value) {
        return Value(plat::Dictionary { { "take", plat::Dictionary { { "k", value } } } });
    };
    const Array mixed = { entry(Value("b")), entry(Value(2)), entry(Value()), entry(Value(nan)), entry(Value(1.5)),
        entry(Value(plat::Date { 5 })), entry(Value("a")), entry(Value(plat::Date { -1 })), Value("no dictionary") };
    auto describe = [](const Array& sorted) {
        std::vector<std::string> result;
        for (const Value& value : sorted) {
            // The plain string "no dictionary" has nothing under "take" and is shown as "none",
            // apart from an entry whose k is null.
            const Value* take = value.find("take");
            if (!take) {
                result.push_back("none");
                continue;
            }
            const Value k = (*take)["k"];
            result.push_back(k.isDate()
                    ? "date " + std::to_string(static_cast<int>(k.dateIf()->secondsSinceReferenceDate))
                    : k.isNumber() && std::isnan(k.doubleValue()) ? std::string("nan")
                    : k.isNull()                                  ? std::string("null")
                                                                  : k.stringValue());
        }
        return result;
    };
    // Ascending order runs null, numbers, text, dates, with nan after the other numbers. The
    // missing path ranks equal to null and follows it because it came later in the input.
    EXPECT_EQ(describe(plat::sortedArray(mixed, { { "take.k", true } })),
        (std::vector<std::string> { "null", "none", "1.5", "2", "nan", "a", "b", "date -1", "date 5" }));
    // The kinds turn round, but null still comes before none: they are a tie, and ties keep their
    // input order in both directions.
    EXPECT_EQ(describe(plat::sortedArray(mixed, { { "take.k", false } })),
        (std::vector<std::string> { "date 5", "date -1", "b", "a", "nan", "2", "1.5", "null", "none" }));
    // With no descriptors every pair is a tie, so the order stays as it was.
    EXPECT_EQ(describe(plat::sortedArray(mixed, {})), describe(mixed));

    // Ties on the first key fall to the second; ties on all keep their order.
    auto row = [](int group, const char* name) {
        return Value(plat::Dictionary { { "group", Value(group) }, { "name", Value(name) } });
    };
    const Array rows = { row(2, "b"), row(1, "z"), row(2, "a"), row(1, "z2"), row(2, "a") };
    std::vector<std::string> order;
    // Group 1 comes first with its names downwards, z2 before z; group 2 follows with b and then
    // the two a's.
    for (const Value& value : plat::sortedArray(rows, { { "group", true }, { "name", false } }))
        order.push_back(value["name"].stringValue());
    EXPECT_EQ(order, (std::vector<std::string> { "z2", "z", "b", "a", "a" }));
}

} // namespace
