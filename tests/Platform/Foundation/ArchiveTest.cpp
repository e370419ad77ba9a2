/*
 * Sends small objects through the keyed and the sequential archive forms, compares what comes
 * back, and checks that bad bytes end in an error or a null value. The test classes write and read
 * themselves through a coder, choosing their branch by allowsKeyedCoding(), so each reader must
 * match its writer in both forms. Class registration is shared by the whole process: tests that
 * decode Sample, Other or Picky call registerArchiveClasses() first, and only the first call does
 * the work. The fixture test compares stored files with freshly built values by archiving both
 * again in keyed form.
 */
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/NumberFormatter.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Registration.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Archives itself in both forms; the sequential form writes one group and reads it piecewise.
class Sample : public plat::Object {
    PLAT_OBJECT(Sample, plat::Object)
public:
    static plat::Ref<Sample> create() { return plat::makeObject<Sample>(); }
    // Mirrors encodeWithCoder branch for branch. Keyed values are found by name, so their order
    // here is free; the sequential branch must take values in exactly the order they were written:
    // double, int32, int64, label, child. On that path flag keeps its default of false.
    static plat::Ref<Sample> createWithCoder(plat::Coder& coder)
    {
        auto sample = create();
        if (coder.allowsKeyedCoding()) {
            sample->flag = coder.decodeBoolForKey("flag");
            sample->small = coder.decodeInt32ForKey("small");
            sample->big = coder.decodeInt64ForKey("big");
            sample->real = coder.decodeDoubleForKey("real");
            sample->label = coder.decodeObjectForKey("label");
            sample->child = coder.decodeObjectOfClass<Sample>("child");
        } else {
            // The writer put d, i and q down in one "diq" call; three separate reads take that
            // group apart. Their codes must still spell d, i, q in turn, since a code that doesn't
            // match the next value fails the decode.
            coder.decodeValues("d", &sample->real);
            std::int32_t small = 0;
            coder.decodeValueOfType('i', &small);
            sample->small = small;
            coder.decodeValues("q", &sample->big);
            sample->label = coder.decodeObject();
            // The child slot is written even when a sample has no child, so one object is read
            // here in every case. Skipping it for a leaf would leave the stream one object behind
            // for whatever is read next.
            sample->child = plat::objectCast<Sample>(coder.decodeObject().object());
        }
        return sample;
    }
    // Encoding the child brings the archiver back to this method for the nested sample, and the
    // recursion ends at a sample whose child is empty.
    void encodeWithCoder(plat::Coder& coder) const override
    {
        if (coder.allowsKeyedCoding()) {
            coder.encodeBool(flag, "flag");
            coder.encodeInt32(small, "small");
            coder.encodeInt64(big, "big");
            coder.encodeDouble(real, "real");
            coder.encodeObject(label, "label");
            coder.encodeObject(plat::Value(child), "child");
        } else {
            // The pointers must point to the types the codes name, in the same order: d a double,
            // i an int32, q an int64. The compiler can't be relied on to check this through the
            // type string.
            coder.encodeValues("diq", &real, &small, &big);
            coder.encodeObject(label);
            coder.encodeObject(plat::Value(child));
        }
    }

    bool flag {};
    std::int32_t small {};
    std::int64_t big {};
    double real {};
    plat::Value label;
    plat::Ref<Sample> child;

protected:
    Sample() = default;
};
PLAT_DEFINE_CLASS(Sample)

class Other : public plat::Object {
    PLAT_OBJECT(Other, plat::Object)
public:
    static plat::Ref<Other> create() { return plat::makeObject<Other>(); }
    // Takes nothing from the coder, matching encodeWithCoder, which writes nothing; the two agree
    // in both forms for that reason.
    static plat::Ref<Other> createWithCoder(plat::Coder&) { return create(); }
    void encodeWithCoder(plat::Coder&) const override { }

protected:
    Other() = default;
};
PLAT_DEFINE_CLASS(Other)

// Indexes a table with a value from the archive, as careless decoding code does; the library
// it calls throws its own exceptions.
class Picky : public plat::Object {
    PLAT_OBJECT(Picky, plat::Object)
public:
    static plat::Ref<Picky> create() { return plat::makeObject<Picky>(); }
    // Returns an object only when the archived index is 0 or 1.
    static plat::Ref<Picky> createWithCoder(plat::Coder& coder)
    {
        std::int64_t index = 0;
        if (coder.allowsKeyedCoding())
            index = coder.decodeInt64ForKey("index");
        else
            coder.decodeValues("q", &index);
        auto picky = create();
        // at() checks the range, so an index of 7 throws std::out_of_range from the middle of
        // decoding. A negative index turns into a huge size_t in the cast and throws in the same
        // way.
        picky->entry = std::vector<int> { 10, 20 }.at(static_cast<std::size_t>(index));
        return picky;
    }
    void encodeWithCoder(plat::Coder& coder) const override
    {
        if (coder.allowsKeyedCoding())
            coder.encodeInt64(index, "index");
        else
            coder.encodeValues("q", &index);
    }

    std::int64_t index {};
    int entry {};

protected:
    Picky() = default;
};
PLAT_DEFINE_CLASS(Picky)

void registerArchiveClasses()
{
    // A local static is initialised once per process, so the class settings below are made a
    // single time however many tests call this function and in whatever order they run.
    static bool s_done = [] {
        plat::ClassRegistry::registerClass(Sample::staticClass());
        plat::ClassRegistry::registerClass(Other::staticClass());
        plat::ClassRegistry::registerClass(Picky::staticClass());
        Sample::staticClass().setSupportsSecureCoding(true);
        // The sequential test reads this 7 back from the archive, so the two numbers must change
        // together.
        Sample::staticClass().setVersion(7);
        // Archives name the class "OldSample" from here on, and the alias below leads that name
        // back to Sample when they are read. The two lines belong together: without the alias the
        // archived name would have no class registered under it here.
        Sample::staticClass().setArchivedName("OldSample");
        plat::ClassRegistry::registerAlias("OldSample", Sample::staticClass());
        return true;
    }();
    (void)s_done;
}

// Builds a new tree on each call, so comparing a decoded label with makeTree()->label tests
// content and not identity. The values sit at edges: the smallest int64, a double with no exact
// binary form, a null inside an array, and a child that has no child itself.
plat::Ref<Sample> makeTree()
{
    auto root = Sample::create();
    root->flag = true;
    root->small = -7;
    root->big = std::numeric_limits<std::int64_t>::min();
    root->real = 0.1;
    root->label = plat::Value(plat::Array { "a", plat::Dictionary { { "k", 2 } }, plat::Value() });
    root->child = Sample::create();
    root->child->label = "child";
    root->child->big = 42;
    return root;
}

} // namespace

// Goes through every field of the root and the child's label and big, so a field dropped from
// either side of Sample's keyed branch shows up here.
TEST(KeyedArchive, RoundTripsEveryType)
{
    registerArchiveClasses();
    auto data = plat::KeyedArchiver::archivedData(plat::Value(makeTree()));
    ASSERT_TRUE(data);
    plat::Error error;
    auto decoded = plat::objectCast<Sample>(plat::KeyedUnarchiver::unarchivedObject(*data, &error).object());
    ASSERT_TRUE(decoded) << error.localizedFailureReason();
    EXPECT_TRUE(decoded->flag);
    EXPECT_EQ(decoded->small, -7);
    EXPECT_EQ(decoded->big, std::numeric_limits<std::int64_t>::min());
    // Exact comparison is meant: the double has to come back bit for bit, and a form that rounded
    // 0.1 on the way would fail.
    EXPECT_EQ(decoded->real, 0.1);
    EXPECT_EQ(decoded->label, makeTree()->label);
    ASSERT_TRUE(decoded->child);
    EXPECT_EQ(decoded->child->label.stringValue(), "child");
    EXPECT_EQ(decoded->child->big, 42);
    EXPECT_FALSE(decoded->child->child);
}

// Asks the unarchiver directly at the top level, without decoding the root object first. A missing
// key gives zero, false or null, and containsValueForKey is what tells it apart from a stored
// zero.
TEST(KeyedArchive, MissingKeysReadAsZero)
{
    registerArchiveClasses();
    auto data = plat::KeyedArchiver::archivedData(plat::Value(Other::create()));
    auto unarchiver = plat::KeyedUnarchiver::create(*data);
    ASSERT_TRUE(unarchiver);
    EXPECT_FALSE(unarchiver->containsValueForKey("nothing"));
    EXPECT_EQ(unarchiver->decodeInt64ForKey("nothing"), 0);
    EXPECT_FALSE(unarchiver->decodeBoolForKey("nothing"));
    EXPECT_TRUE(unarchiver->decodeObjectForKey("nothing").isNull());
}

// The archive is sound but holds an Other where a Sample is asked for, so the refusal comes from
// the class alone. The second half decodes a real Sample tree by the same call; without it, a
// decoder that refused everything would pass.
TEST(KeyedArchive, SecureDecodingRefusesAnotherClass)
{
    registerArchiveClasses();
    auto data = plat::KeyedArchiver::archivedData(plat::Value(Other::create()));
    plat::Error error;
    EXPECT_TRUE(plat::KeyedUnarchiver::unarchivedObjectOfClass(Sample::staticClass(), *data, &error).isNull());
    EXPECT_FALSE(error.isNull());

    auto good = plat::KeyedArchiver::archivedData(plat::Value(makeTree()));
    EXPECT_TRUE(plat::KeyedUnarchiver::unarchivedObjectOfClass(Sample::staticClass(), *good).object());
}

// The name "Other" in the archive is mapped to Sample on this unarchiver, before the root is
// decoded. Sample::createWithCoder then finds none of its keys, and its fields fall back to zero
// as in the missing-key test, so an object is still made.
TEST(KeyedArchive, PerDecoderClassMapping)
{
    registerArchiveClasses();
    auto data = plat::KeyedArchiver::archivedData(plat::Value(Other::create()));
    auto unarchiver = plat::KeyedUnarchiver::create(*data);
    unarchiver->setClass(&Sample::staticClass(), "Other");
    EXPECT_TRUE(plat::objectCast<Sample>(unarchiver->decodeObjectForKey("root").object()));
}

// Puts one object into an array twice and expects one object back. The pointers are compared,
// since two equal copies would mean that a change to one no longer reached the other.
TEST(KeyedArchive, SharedObjectsStayShared)
{
    registerArchiveClasses();
    auto shared = Sample::create();
    auto data = plat::KeyedArchiver::archivedData(plat::Value(plat::Array { shared, shared }));
    auto decoded = plat::KeyedUnarchiver::unarchivedObject(*data);
    ASSERT_EQ(decoded.count(), 2u);
    EXPECT_EQ(decoded[0].object(), decoded[1].object());
}

// Reads a group written by one call in three steps, and looks class versions up by the name in the
// archive.
TEST(SequentialArchive, GroupsReadBackPiecewiseAndVersionsByArchivedName)
{
    registerArchiveClasses();
    auto data = plat::Archiver::archivedData(plat::Value(makeTree()));
    ASSERT_TRUE(data);
    auto unarchiver = plat::Unarchiver::create(*data);
    ASSERT_TRUE(unarchiver);
    // The versions can be asked for before any object is decoded. They are filed under the
    // archived name: "OldSample" gives 7, while the class's own name "Sample" is not found.
    EXPECT_EQ(unarchiver->versionForClassName("OldSample"), 7);
    EXPECT_EQ(unarchiver->versionForClassName("Sample"), plat::Coder::VersionNotFound);
    EXPECT_EQ(unarchiver->versionForClassName("Object"), 0);
    auto decoded = plat::objectCast<Sample>(unarchiver->decodeObject().object());
    ASSERT_TRUE(decoded) << unarchiver->error().localizedFailureReason();
    EXPECT_EQ(decoded->real, 0.1);
    EXPECT_EQ(decoded->small, -7);
    EXPECT_EQ(decoded->label, makeTree()->label);
    EXPECT_EQ(decoded->child->big, 42);
    // Being at the end shows that the sequential branch read exactly as much as was written, with
    // no value left over.
    EXPECT_TRUE(unarchiver->isAtEnd());
}

// The stream starts with a double, so asking for an int32 fails, and the failure lasts. The second
// read asks for "d", which does match the value waiting there, and still gets nothing.
TEST(SequentialArchive, TypeMismatchFailsTheDecode)
{
    auto archiver = plat::Archiver::create();
    double seconds = 1.5;
    std::int32_t mode = 3;
    archiver->encodeValues("di", &seconds, &mode);
    auto unarchiver = plat::Unarchiver::create(*archiver->encodedData());
    // 99 is neither zero nor the archived 3, so a write of either would be noticed.
    std::int32_t wrong = 99;
    unarchiver->decodeValueOfType('i', &wrong);
    EXPECT_TRUE(unarchiver->failed());
    EXPECT_EQ(wrong, 99) << "the out value stays untouched";
    double d = 0;
    unarchiver->decodeValues("d", &d);
    EXPECT_EQ(d, 0) << "nothing is read after a failure";
}

// Feeds broken input to the unarchivers in two rounds: bytes that are no complete archive, then
// well-formed property lists whose contents don't hold together. Each must give a null value, and
// the keyed unarchiver must also fill in the error.
TEST(Archive, HostileArchivesFailCleanly)
{
    registerArchiveClasses();
    auto good = *plat::KeyedArchiver::archivedData(plat::Value(makeTree()));
    struct Row {
        const char* name;
        plat::Data data;
    };
    // The truncated row is the first half of a real keyed archive, so it starts out plausible and
    // breaks off midway, unlike the other two.
    std::vector<Row> rows = {
        { "empty", {} },
        { "truncated", plat::Data(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)) },
        { "garbage", plat::Data(64, 0xAB) },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        plat::Error error;
        EXPECT_TRUE(plat::KeyedUnarchiver::unarchivedObject(row.data, &error).isNull());
        EXPECT_FALSE(error.isNull());
        // The sequential unarchiver gets the same bytes, none of which it wrote, and has to give
        // null as well.
        EXPECT_TRUE(plat::Unarchiver::unarchivedObject(row.data).isNull());
    }

    // Structurally valid property lists with lies inside.
    auto keyed = [](plat::Value objects, plat::Value top) {
        // Gives each case a regular header, so the decoder has to find the problem in $objects or
        // $top and can't stop at the archiver name or version.
        plat::Dictionary archive { { "$archiver", "plat.KeyedArchiver" }, { "$version", 1 },
            { "$objects", std::move(objects) }, { "$top", std::move(top) } };
        return *plat::PropertyList::write(plat::Value(std::move(archive)), plat::PropertyList::Format::Binary);
    };
    // A $ref is a position in $objects. Paired with an empty list below, 99 points at nothing,
    // while ref0 points the root at the first entry.
    plat::Dictionary ref99 { { "root", plat::Dictionary { { "$ref", 99 } } } };
    plat::Dictionary ref0 { { "root", plat::Dictionary { { "$ref", 0 } } } };
    plat::Array unknownClass { plat::Dictionary { { "$class", "NoSuchClass" } } };
    // Entry 0 names entry 0 as its child, so decoding the child needs the very object that is
    // still being made. The decoder must notice this and not follow the reference round without
    // end.
    plat::Array selfChild { plat::Dictionary {
        { "$class", "Sample" }, { "child", plat::Dictionary { { "$ref", 0 } } } } };
    for (auto& [name, data] : std::vector<std::pair<const char*, plat::Data>> {
             { "reference out of range", keyed(plat::Array {}, ref99) },
             { "unknown class", keyed(unknownClass, ref0) },
             { "object containing itself", keyed(selfChild, ref0) },
         }) {
        SCOPED_TRACE(name);
        plat::Error error;
        EXPECT_TRUE(plat::KeyedUnarchiver::unarchivedObject(data, &error).isNull());
        EXPECT_FALSE(error.isNull());
    }
}

// The index is only looked up while decoding, so archiving 7 succeeds in both forms. The
// out_of_range thrown by Picky::createWithCoder must then reach the caller as an error and not as
// an exception.
TEST(Archive, ExceptionsOfDecodingCodeBecomeErrors)
{
    registerArchiveClasses();
    auto picky = Picky::create();
    picky->index = 7;
    auto keyed = plat::KeyedArchiver::archivedData(plat::Value(picky));
    auto sequential = plat::Archiver::archivedData(plat::Value(picky));
    ASSERT_TRUE(keyed && sequential);
    plat::Error keyedError, sequentialError;
    EXPECT_TRUE(plat::KeyedUnarchiver::unarchivedObject(*keyed, &keyedError).isNull());
    EXPECT_FALSE(keyedError.isNull());
    EXPECT_TRUE(plat::Unarchiver::unarchivedObject(*sequential, &sequentialError).isNull());
    EXPECT_FALSE(sequentialError.isNull());
}

// A plain Object can't be archived, and trying throws. The archiver has to take further values
// afterwards, and its output must hold them.
TEST(KeyedArchive, ArchiverStaysUsableAfterAnObjectRefusesToBeArchived)
{
    registerArchiveClasses();
    auto archiver = plat::KeyedArchiver::create();
    auto plain = plat::makeObject<plat::Object>();
    EXPECT_THROW(archiver->encodeObject(plat::Value(plain), "plain"), plat::Exception);
    archiver->encodeInt32(3, "after");
    EXPECT_EQ(archiver->archiveValue()["$top"]["after"].integerValue(), 3);
    // The same object is tried again under another key. Had the first attempt left it noted as
    // already written, this call would quietly store a reference in place of throwing.
    EXPECT_THROW(archiver->encodeObject(plat::Value(plain), "again"), plat::Exception)
        << "not a reference to the object that was never written";
}

namespace {

// Everything an archive says, as the keyed archiver writes it: two values that give the same
// form hold the same settings, whatever their classes compare by.
plat::Value keyedForm(const plat::Value& value)
{
    // Each value gets an archiver of its own, so nothing encoded for one value can show up in the
    // form of another.
    auto archiver = plat::KeyedArchiver::create();
    archiver->encodeObject(value, "root");
    return archiver->archiveValue();
}

} // namespace

// The archives in fixtures/archives/ are also the seeds of the archive fuzzer. This test writes
// them into the folder HALCYON_WRITE_ARCHIVE_SEEDS names (scripts/test compares what it writes with
// the committed ones); they must go on reading as what they were written from, and so must those
// in archives/earlier/, written by the earlier property-list writer (which shared equal objects).
TEST(ArchiveFixtures, SeedsReadAsWhatTheyWereWrittenFrom)
{
    registerArchiveClasses();
    // Two rows archive a NumberFormatter, a class that registerArchiveClasses() doesn't register.
    plat::registerFoundationClasses();
    enum class Form { Keyed, Sequential };
    struct Row {
        const char* file;
        Form form;
        plat::Value (*make)();
    };
    static constexpr auto tree = [] { return plat::Value(makeTree()); };
    // The sequential form of a sample leaves out its flag.
    static constexpr auto sequentialTree = [] {
        // Matches what createWithCoder leaves on the sequential path. With the flag still true,
        // the keyed forms compared at the end would differ in that one key.
        auto root = makeTree();
        root->flag = false;
        return plat::Value(root);
    };
    static constexpr auto shared = [] {
        auto one = Sample::create();
        one->label = "shared";
        return plat::Value(plat::Array { one, one, plat::Value() });
    };
    static constexpr auto plain = [] {
        // One value of each plain kind, with a nested list that mixes an integer, a fraction, a
        // bool and null. The unsigned maximum doesn't fit an int64, so it must not be narrowed to
        // a signed number on the way.
        return plat::Value(plat::Dictionary { { "text", "two words" }, { "data", plat::Data { 0, 1, 255 } },
            { "date", plat::Date { 1.5 } }, { "list", plat::Array { 1, -2.5, true, plat::Value() } },
            { "unsigned", std::numeric_limits<std::uint64_t>::max() } });
    };
    static constexpr auto formatter = [] {
        auto f = plat::NumberFormatter::create();
        f->setNumberStyle(plat::NumberFormatter::Style::Decimal);
        f->setMaximumFractionDigits(2);
        f->setUsesGroupingSeparator(true);
        f->setMinimum(-1000.0);
        return plat::Value(f);
    };
    // The unary plus turns each lambda into the plain function pointer that Row::make holds, which
    // works only while the lambdas capture nothing. A new row needs its file in both fixture
    // folders.
    const Row rows[] = {
        { "sample-tree.keyed", Form::Keyed, +tree },
        { "sample-tree.sequential", Form::Sequential, +sequentialTree },
        { "shared-objects.keyed", Form::Keyed, +shared },
        { "shared-objects.sequential", Form::Sequential, +shared },
        { "plain-values.keyed", Form::Keyed, +plain },
        { "plain-values.sequential", Form::Sequential, +plain },
        { "number-formatter.keyed", Form::Keyed, +formatter },
        { "number-formatter.sequential", Form::Sequential, +formatter },
    };
    // An unset variable and an empty one both mean that nothing is written.
    const char* writing = std::getenv("HALCYON_WRITE_ARCHIVE_SEEDS");
    for (auto& row : rows) {
        SCOPED_TRACE(row.file);
        plat::Value written = row.make();
        // Writing comes on top of the check and doesn't replace it: the loop below still reads
        // from the fixture folders, whichever folder the variable names.
        if (writing && *writing) {
            auto data = row.form == Form::Keyed ? plat::KeyedArchiver::archivedData(written)
                                                : plat::Archiver::archivedData(written);
            ASSERT_TRUE(data);
            ASSERT_TRUE(plat::writeFileAtomically(std::string(writing) + "/" + row.file, *data));
        }
        // Both folders use the same file names. A missing or unreadable file ends the whole test
        // at the ASSERT, so later rows are then not checked.
        for (const char* folder : { "archives/", "archives/earlier/" }) {
            SCOPED_TRACE(folder);
            auto bytes = plat::readFileContents(test::fixturePath(folder + std::string(row.file)), 1 << 20);
            ASSERT_TRUE(bytes);
            plat::Error error;
            plat::Value read = row.form == Form::Keyed ? plat::KeyedUnarchiver::unarchivedObject(*bytes, &error)
                                                       : plat::Unarchiver::unarchivedObject(*bytes, &error);
            ASSERT_TRUE(error.isNull()) << error.localizedFailureReason();
            // Compares archive forms, since two formatters, for example, might not compare equal
            // as objects even with the same settings.
            EXPECT_EQ(keyedForm(read), keyedForm(written));
        }
    }
}

TEST(SequentialArchive, FlagsReadBackAsTrueOrFalse)
{
    // An archive may hold any byte where a flag was written; a bool holding another byte is
    // undefined to read.
    auto archiver = plat::Archiver::create();
    // Neither 5 nor 200 is a valid bool byte, so storing them unchanged would be caught; both must
    // come back as 1.
    std::int8_t small = 5;
    std::uint8_t wide = 200;
    archiver->encodeValues("cC", &small, &wide);
    auto unarchiver = plat::Unarchiver::create(*archiver->encodedData());
    bool a = false, b = false;
    unarchiver->decodeValues("cC", &a, &b);
    std::uint8_t stored[2] {};
    // Copies the raw byte out. Comparing the bools directly could hide a stored 5, because the
    // compiler may assume that a bool holds only 0 or 1.
    std::memcpy(&stored[0], &a, 1);
    std::memcpy(&stored[1], &b, 1);
    EXPECT_EQ(stored[0], 1);
    EXPECT_EQ(stored[1], 1);
}

namespace {

// A base read through `initWithCoder`, and subclasses that add nothing, read a key of their own,
// can only be made with an argument, or will not be filled in by archives.
class Shape : public plat::Object {
    PLAT_OBJECT(Shape, plat::Object)
public:
    static plat::Ref<Shape> create() { return plat::makeObject<Shape>(); }
    static plat::Ref<Shape> createWithCoder(plat::Coder& coder)
    {
        auto shape = create();
        // A refusal by initWithCoder becomes a null reference, which the unarchiver reports as a
        // failed decode.
        return shape->initWithCoder(coder) ? shape : nullptr;
    }
    void encodeWithCoder(plat::Coder& coder) const override { coder.encodeInt64(sides, "sides"); }
    std::int64_t sides {};
    // Shape neither writes nor reads this, so it comes back empty unless a subclass archives it.
    std::string label;

protected:
    Shape() = default;
    bool initWithCoder(plat::Coder& coder)
    {
        sides = coder.decodeInt64ForKey("sides");
        // Negative sides are refused; zero, which a missing key also gives, is accepted.
        return sides >= 0;
    }
};
PLAT_DEFINE_CLASS(Shape)

class Square : public Shape {
    PLAT_OBJECT(Square, Shape)
public:
    // Square has no createWithCoder or initWithCoder of its own, yet must come back as a Square
    // and not as the Shape that the base's create() would make.
    static plat::Ref<Square> create() { return plat::makeObject<Square>(); }
};
PLAT_DEFINE_CLASS(Square)

class LabelledShape : public Shape {
    PLAT_OBJECT(LabelledShape, Shape)
public:
    static plat::Ref<LabelledShape> create() { return plat::makeObject<LabelledShape>(); }
    void encodeWithCoder(plat::Coder& coder) const override
    {
        // The base writes "sides" first. Without this call the key would be missing, and sides
        // would read back as 0.
        Shape::encodeWithCoder(coder);
        coder.encodeObject(plat::Value(label), "label");
    }

protected:
    // Hides the base's method, which isn't virtual, so it runs only where the decoding code knows
    // the object as a LabelledShape. If the base's version ran in its place, the label "five"
    // would come back empty.
    bool initWithCoder(plat::Coder& coder)
    {
        if (!Shape::initWithCoder(coder))
            return false;
        const plat::Value text = coder.decodeObjectForKey("label");
        label = text.stringIf() ? *text.stringIf() : "none";
        return true;
    }
};
PLAT_DEFINE_CLASS(LabelledShape)

class SizedShape : public Shape {
    PLAT_OBJECT(SizedShape, Shape)
public:
    // Needs a size, which an archive has no way to pass, so canDecode() is expected to be false.
    static plat::Ref<SizedShape> create(double size) { return plat::makeObject<SizedShape>(size); }

protected:
    explicit SizedShape(double) { }
};
PLAT_DEFINE_CLASS(SizedShape)

class CodeMadeShape : public Shape {
    PLAT_OBJECT(CodeMadeShape, Shape)
public:
    static plat::Ref<CodeMadeShape> create() { return plat::makeObject<CodeMadeShape>(); }

protected:
    // Deleting this template is how the class opts out of decoding. Its create() takes no
    // argument, so without this line it would look just as decodable as Square.
    template <class Self> static plat::Ref<Self> createForDecoding() = delete;
};
PLAT_DEFINE_CLASS(CodeMadeShape)

} // namespace

TEST(KeyedArchive, SubclassesDecodeAsThemselvesOrNotAtAll)
{
    for (const plat::Class* cls : { &Shape::staticClass(), &Square::staticClass(), &LabelledShape::staticClass(),
             &SizedShape::staticClass(), &CodeMadeShape::staticClass() })
        plat::ClassRegistry::registerClass(*cls);
    struct Row {
        plat::Ref<Shape> shape;
        bool decodes;
        const char* label;
    };
    const Row rows[] = {
        { Shape::create(), true, "" },
        { Square::create(), true, "" },
        { LabelledShape::create(), true, "five" },
        { SizedShape::create(2), false, "" },
        { CodeMadeShape::create(), false, "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shape->className());
        // All rows share sides of 5, set after creation; the label differs by row, and only
        // LabelledShape archives it.
        row.shape->sides = 5;
        row.shape->label = row.label;
        EXPECT_EQ(row.shape->objectClass().canDecode(), row.decodes);
        auto data = plat::KeyedArchiver::archivedData(plat::Value(plat::Ref<plat::Object>(row.shape)));
        ASSERT_TRUE(data);
        plat::Error error;
        auto back = plat::objectCast<Shape>(plat::KeyedUnarchiver::unarchivedObject(*data, &error).object());
        // Archiving has already succeeded at this point, so the refusal belongs to decoding, and
        // its message has to name the class.
        if (!row.decodes) {
            EXPECT_FALSE(back);
            EXPECT_NE(error.localizedFailureReason().find("cannot decode object of class (" + row.shape->className()),
                std::string::npos)
                << error.localizedFailureReason();
            continue;
        }
        ASSERT_TRUE(back) << error.localizedFailureReason();
        // The cast to Shape above would also accept a Square that came back as a bare Shape; this
        // line tells them apart.
        EXPECT_TRUE(back->isMemberOf(row.shape->objectClass())) << back->className();
        EXPECT_EQ(back->sides, 5);
        EXPECT_EQ(back->label, row.label) << "a subclass's own keys are read by its own initWithCoder";
    }

    // The subclass's initWithCoder refusing the archive fails the decode as the base's does.
    auto damaged = LabelledShape::create();
    // Shape::initWithCoder rejects -1, and LabelledShape passes that false on before it reads its
    // label.
    damaged->sides = -1;
    auto data = plat::KeyedArchiver::archivedData(plat::Value(plat::Ref<plat::Object>(damaged)));
    ASSERT_TRUE(data);
    EXPECT_TRUE(plat::KeyedUnarchiver::unarchivedObject(*data).isNull());
}
