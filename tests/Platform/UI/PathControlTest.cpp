// Path controls: components made from URLs and paths, their layout when room is short, clicks on
// a component, archives.
#include "Platform/UI/PathControl.h"
#include "ControlTestSupport.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Graphics/Color.h"

#include <gtest/gtest.h>

using namespace plat;

namespace test {
namespace {

    // Lists the titles in path order, so that one comparison checks both number and order.
    std::vector<std::string> titles(const PathCell& cell)
    {
        std::vector<std::string> out;
        for (const Ref<PathComponentCell>& c : cell.pathComponentCells())
            out.push_back(c->stringValue());
        return out;
    }

    // Gives a component with a title and no URL set, which is enough for layout and archives.
    Ref<PathComponentCell> component(const std::string& title)
    {
        Ref<PathComponentCell> c = PathComponentCell::create();
        c->setStringValue(title);
        return c;
    }

    using PathControlTest = ControlTest;

} // namespace

TEST_F(PathControlTest, AURLOrPathGivesOneComponentPerElement)
{
    struct Row {
        const char* name;
        const char* url;
        std::vector<std::string> titles;
        std::vector<std::string> urls;
    };
    // Titles are unescaped while URLs keep their escapes: Reel%201 is shown as "Reel 1", but its
    // URL still ends in Reel%201. Each URL reaches from the root to its own element, so the one
    // for Take.mov holds the whole path. The last five rows give no components.
    const Row rows[] = {
        { "a file URL with an escape", "file:///Media/Reel%201/Take.mov", { "Media", "Reel 1", "Take.mov" },
            { "file:///Media", "file:///Media/Reel%201", "file:///Media/Reel%201/Take.mov" } },
        { "a path with doubled and trailing slashes", "/Media//Reel/", { "Media", "Reel" },
            { "file:///Media", "file:///Media/Reel" } },
        { "the root", "file:///", {}, {} },
        { "empty", "", {}, {} },
        { "a relative path", "Media/Reel", {}, {} },
        { "another scheme", "https://example.org/Media", {}, {} },
        { "a NUL escape", "file:///Media/%00x", {}, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<PathCell> cell = PathCell::create();
        cell->setURL(row.url);
        // The string comes back as it was set, even where it gave no components or, as with
        // /Media//Reel/, the components' URLs drop the extra slashes.
        EXPECT_EQ(cell->URL(), row.url);
        EXPECT_EQ(titles(*cell), row.titles);
        std::vector<std::string> urls;
        for (const Ref<PathComponentCell>& c : cell->pathComponentCells())
            urls.push_back(c->URL());
        EXPECT_EQ(urls, row.urls);
    }
}

TEST_F(PathControlTest, ComponentsBeforeTheLastGiveUpRoomFirstToLast)
{
    Ref<PathCell> cell = PathCell::create();
    cell->setPathComponentCells({ component("Project Media"), component("Interviews"), nullptr, component("Take 12") });
    ASSERT_EQ(cell->pathComponentCells().size(), 3u) << "null entries are dropped";
    // Natural widths depend on the font, so they are measured here and not written as numbers.
    std::vector<double> natural;
    for (const Ref<PathComponentCell>& c : cell->pathComponentCells())
        natural.push_back(c->cellSize().width);
    // A margin of 4 at either end and 15 between neighbours. With natural widths of 100, 80 and
    // 50, full is 4 + 100 + 15 + 80 + 15 + 50 + 4 = 268.
    const double full = 4 + natural[0] + 15 + natural[1] + 15 + natural[2] + 4;
    struct Row {
        const char* name;
        double width;
        std::vector<double> widths;
    };
    // With widths of 100, 80 and 50, the second row is 258 wide and the first component shrinks to
    // 90. The third row is 268 - 76 - 5 = 187 wide: the first stops at its minimum of 24, having
    // given up 76, and the second gives the remaining 5 and is left with 75. The last component
    // keeps its natural width throughout.
    const Row rows[] = {
        { "room enough", full + 20, natural },
        { "the first gives up what is missing", full - 10, { natural[0] - 10, natural[1], natural[2] } },
        { "then the second", full - (natural[0] - 24) - 5, { 24, natural[1] - 5, natural[2] } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Rect frame = makeRect(0, 0, row.width, 22);
        // Starts after the left margin and steps by expected width plus gap, so spare room must
        // stay at the right end and not spread between components.
        double x = 4;
        for (std::size_t i = 0; i < row.widths.size(); ++i) {
            const Rect r = cell->rectOfPathComponentCell(*cell->pathComponentCells()[i], frame, nullptr);
            EXPECT_DOUBLE_EQ(r.origin.x, x) << "component " << i;
            EXPECT_DOUBLE_EQ(r.size.width, row.widths[i]) << "component " << i;
            x += row.widths[i] + 15;
        }
    }
    // A component that is not in the cell has no place, however much room the frame has.
    EXPECT_EQ(cell->rectOfPathComponentCell(*component("stranger"), makeRect(0, 0, 300, 22), nullptr), Rect {});
}

TEST_F(PathControlTest, AClickOnAComponentMakesItTheClickedOneAndSendsTheAction)
{
    Ref<PathControl> control = place(PathControl::create(makeRect(10, 10, 280, 22)));
    control->setURL("file:///Media/Reel/Take.mov");
    control->setTarget(recorder);
    control->setAction(ActionRecorder::action());
    Ref<PathCell> cell = control->pathCell();
    // Asks the cell for its layout at each call; converting to a null view gives window
    // coordinates, which the injected events take.
    const auto pointOn = [&](std::size_t index) {
        const Rect r
            = cell->rectOfPathComponentCell(*cell->pathComponentCells()[index], control->bounds(), control.get());
        return control->convertPointToView({ midX(r), midY(r) }, nullptr);
    };
    Ref<PathComponentCell> seen;
    // Reads the clicked component inside the action, as a handler would; a look after run() could
    // not show that it was set before the action went out.
    recorder->onAction = [&] { seen = control->clickedPathComponentCell(); };
    inject().click(*window, pointOn(1));
    run();
    ASSERT_EQ(recorder->received.size(), 1u);
    EXPECT_EQ(seen, cell->pathComponentCells()[1]) << "known while the action runs";
    EXPECT_EQ(control->clickedPathComponentCell()->URL(), "file:///Media/Reel");

    // Released over another component, or pressed between them: no click.
    inject().mouseDown(*window, pointOn(0));
    dragTo(pointOn(2));
    inject().mouseUp(*window, pointOn(2));
    const Rect first = cell->rectOfPathComponentCell(*cell->pathComponentCells()[0], control->bounds(), control.get());
    // The gap is 15 wide, so 7 past the first component's right edge lands about in its middle; 11
    // is half the control's height of 22.
    inject().click(*window, control->convertPointToView({ maxX(first) + 7, 11 }, nullptr));
    run();
    // Still the one action from the first click, so neither later attempt sent anything.
    EXPECT_EQ(recorder->received.size(), 1u);
}

TEST_F(PathControlTest, ArchivesKeepThePathInBothForms)
{
    // The two archivers are separate ways through the same cell, so each has to restore it on its
    // own.
    for (bool keyed : { true, false }) {
        SCOPED_TRACE(keyed ? "keyed" : "sequential");
        Ref<PathCell> cell = PathCell::create();
        cell->setURL("file:///Media/Reel");
        cell->setBackgroundColor(Color::sRGB(0.2, 0.2, 0.2));
        cell->setPlaceholderString("No clip");
        Error error;
        const std::optional<Data> data = keyed ? KeyedArchiver::archivedData(Value(Ref<Object>(cell)), &error)
                                               : Archiver::archivedData(Value(Ref<Object>(cell)), &error);
        ASSERT_TRUE(data) << error.localizedDescription();
        const Value decoded
            = keyed ? KeyedUnarchiver::unarchivedObject(*data, &error) : Unarchiver::unarchivedObject(*data, &error);
        Ref<PathCell> back = decoded.objectAs<PathCell>();
        ASSERT_TRUE(back) << error.localizedDescription();
        EXPECT_EQ(back->URL(), "file:///Media/Reel");
        EXPECT_EQ(titles(*back), (std::vector<std::string> { "Media", "Reel" }));
        EXPECT_EQ(back->pathComponentCells()[1]->URL(), "file:///Media/Reel");
        // Checked first because the next line dereferences it; the decoded color is another
        // object, hence the comparison by value.
        ASSERT_TRUE(back->backgroundColor());
        EXPECT_TRUE(back->backgroundColor()->isEqual(*cell->backgroundColor()));
        EXPECT_EQ(back->placeholderString(), "No clip");
    }
}

namespace {

    // A path cell whose archive lists things that are no components among its components.
    class StrangePath : public PathCell {
        PLAT_OBJECT(StrangePath, PathCell)
    public:
        static Ref<StrangePath> create() { return makeObject<StrangePath>(); }
        // Starts from Cell's encoder and passes over PathCell's, so the two path keys hold just
        // what is put here.
        void encodeWithCoder(Coder& coder) const override
        {
            Cell::encodeWithCoder(coder);
            coder.encodeObject(Value(7), "PathURL");
            // A plain Cell has the wrong class, the string is no cell at all, and the last entry
            // is a real component that has to survive the other two.
            coder.encodeObject(Value(Array { Value(Ref<Object>(Cell::create())), Value(std::string("x")),
                                   Value(Ref<Object>(component("Kept"))) }),
                "PathComponents");
        }

    protected:
        StrangePath() = default;
    };
    PLAT_DEFINE_CLASS(StrangePath)

} // namespace

TEST_F(PathControlTest, ADamagedArchiveKeepsOnlyTrueComponents)
{
    registerUIClasses();
    // Archives under PathCell's name, so that the unarchiver makes a PathCell from what a
    // StrangePath wrote.
    StrangePath::staticClass().setArchivedName("PathCell");
    const std::optional<Data> data = KeyedArchiver::archivedData(Value(Ref<Object>(StrangePath::create())));
    // The name belongs to the class and not to this archive. It is taken back before the first
    // ASSERT, since a failed one leaves the test at once and the name would stay set for later
    // tests.
    StrangePath::staticClass().setArchivedName({});
    ASSERT_TRUE(data);
    Error error;
    Ref<PathCell> back = KeyedUnarchiver::unarchivedObject(*data, &error).objectAs<PathCell>();
    ASSERT_TRUE(back) << error.localizedDescription();
    // The number 7 reads as no URL and the bad entries are dropped one by one; neither makes the
    // decoding fail.
    EXPECT_EQ(back->URL(), "");
    EXPECT_EQ(titles(*back), (std::vector<std::string> { "Kept" }));
}

} // namespace test
