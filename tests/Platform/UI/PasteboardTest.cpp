/*
 * Checks how pasteboards are found by name, which writes and reads their declared types allow, and
 * when an owner is asked for data. Types have to be declared before anything can be set; after
 * that a test writes the contents itself or leaves them to an owner. In the second case a read of
 * an unfilled type calls LazyOwner, which writes back into the same pasteboard and counts the
 * call. Contents go to uniquely named pasteboards that are released again, so nothing stays behind
 * under a shared name.
 */
#include "Platform/UI/Pasteboard.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Provides its text only when a reader asks, and hears when it loses the pasteboard.
class LazyOwner : public Object, public PasteboardOwner {
    PLAT_OBJECT(LazyOwner, Object)
public:
    static Ref<LazyOwner> create() { return makeObject<LazyOwner>(); }
    // Runs inside the read that found the type unfilled; storing under the very type asked for is
    // what lets that read return a value.
    void pasteboardProvideDataForType(Pasteboard& pasteboard, std::string_view type) override
    {
        ++provided;
        pasteboard.setString("provided", type);
    }
    void pasteboardChangedOwner(Pasteboard&) override { ++lost; }
    int provided {};
    int lost {};

protected:
    LazyOwner() = default;
};

PLAT_DEFINE_CLASS(LazyOwner)

const std::string Text(PasteboardType::String);
const std::string Private = "application/x-halcyon-test";

} // namespace

TEST(PasteboardTest, NamesFindTheSamePasteboard)
{
    Ref<Pasteboard> find = Pasteboard::pasteboardWithName(PasteboardName::Find);
    EXPECT_EQ(Pasteboard::pasteboardWithName("Find"), find);
    EXPECT_EQ(Pasteboard::generalPasteboard()->name(), "General");
    Ref<Pasteboard> a = Pasteboard::pasteboardWithUniqueName();
    Ref<Pasteboard> b = Pasteboard::pasteboardWithUniqueName();
    EXPECT_NE(a->name(), b->name());
    a->declareTypes({ Text }, nullptr);
    a->setString("kept");
    const std::string name = a->name();
    // Frees the name but not the object: `a` still holds a reference, so the next lookup by that
    // name has to make a new, empty pasteboard.
    a->releaseGlobally();
    Ref<Pasteboard> fresh = Pasteboard::pasteboardWithName(name);
    EXPECT_NE(fresh, a);
    EXPECT_TRUE(fresh->types().empty());
    EXPECT_EQ(a->stringForType(), "kept") << "a released pasteboard keeps what it holds for its holders";
    fresh->releaseGlobally();
    b->releaseGlobally();
}

TEST(PasteboardTest, DeclaredTypesHoldStringsAndPropertyLists)
{
    Ref<Pasteboard> pasteboard = Pasteboard::pasteboardWithUniqueName();
    // Later counts are compared with this one, so no starting value is assumed.
    const std::int64_t before = pasteboard->changeCount();
    EXPECT_FALSE(pasteboard->setString("undeclared")) << "types come first";
    EXPECT_EQ(pasteboard->declareTypes({ Text, Private }, nullptr), before + 1);
    EXPECT_TRUE(pasteboard->setString("héllo"));
    EXPECT_EQ(pasteboard->stringForType(), "héllo");
    // image/png is not declared, so the search moves on to the second entry.
    EXPECT_EQ(pasteboard->availableTypeFromArray({ "image/png", Private }), Private);
    EXPECT_FALSE(pasteboard->availableTypeFromArray({ "image/png" }));
    EXPECT_FALSE(pasteboard->stringForType(Private)) << "declared, never provided";

    Value list(Dictionary { { "name", "timeline" }, { "tracks", Array { 1, 2, 3 } } });
    EXPECT_TRUE(pasteboard->setPropertyList(list, Private));
    EXPECT_EQ(pasteboard->propertyListForType(Private), list);
    EXPECT_FALSE(pasteboard->setPropertyList(Value(Ref<Object>(LazyOwner::create())), Private)) << "no property list";
    EXPECT_EQ(pasteboard->propertyListForType(Private), list) << "the contents stay";

    // Contents that are not what their reader expects read as nothing.
    EXPECT_TRUE(pasteboard->setData({ 0xff, 0xfe, 0x00 }, Text));
    EXPECT_FALSE(pasteboard->stringForType()) << "not UTF-8";
    EXPECT_TRUE(pasteboard->setData({ 'b', 'p', 'l', 'i', 's', 't' }, Private));
    EXPECT_FALSE(pasteboard->propertyListForType(Private)) << "not a whole property list";

    // From `before`, declareTypes made the first step and this makes the second; the writes in
    // between did not advance the count.
    EXPECT_EQ(pasteboard->clearContents(), before + 2);
    EXPECT_TRUE(pasteboard->types().empty());
    pasteboard->releaseGlobally();
}

TEST(PasteboardTest, OwnersProvideOnDemandAndHearWhenReplaced)
{
    Ref<Pasteboard> pasteboard = Pasteboard::pasteboardWithUniqueName();
    Ref<LazyOwner> owner = LazyOwner::create();
    pasteboard->declareTypes({ Text }, owner);
    EXPECT_EQ(owner->provided, 0);
    EXPECT_EQ(pasteboard->stringForType(), "provided");
    EXPECT_EQ(pasteboard->stringForType(), "provided");
    EXPECT_EQ(owner->provided, 1) << "asked once";
    // Adding types keeps the owner and what was provided, where declaring types starts afresh and
    // drops both.
    pasteboard->addTypes({ Private }, owner);
    EXPECT_EQ(pasteboard->types(), (std::vector<std::string> { Text, Private }));
    EXPECT_EQ(owner->lost, 0);
    pasteboard->declareTypes({ Text }, nullptr);
    EXPECT_EQ(owner->lost, 1);
    EXPECT_FALSE(pasteboard->stringForType());

    // An owner that has gone provides nothing.
    pasteboard->declareTypes({ Text }, LazyOwner::create());
    EXPECT_FALSE(pasteboard->stringForType());
    pasteboard->releaseGlobally();
}
