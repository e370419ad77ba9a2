/*
 * Runs save and open panels against a presenter that answers from a script, so no dialog has to be
 * shown. The fixture installs it as the shared presenter. A panel passes its settings on as a
 * request, the presenter records the request and gives the next scripted answer, and the panel
 * turns that into a response code and paths. Answers have to be queued before the panel is
 * presented, since a missing one counts as a cancel.
 */
#include "Platform/UI/SavePanel.h"

#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

class SavePanelTest : public test::UITest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the presenter is installed just
        // while the rest of the environment exists.
        test::UITest::SetUp();
        presenter = std::make_shared<HeadlessFilePanelPresenter>();
        FilePanelPresenter::setShared(presenter);
    }
    void TearDown() override
    {
        // Empties the shared slot, so that tests run later do not get this presenter's answers.
        FilePanelPresenter::setShared(nullptr);
        test::UITest::TearDown();
    }

    std::shared_ptr<HeadlessFilePanelPresenter> presenter;
};

} // namespace

TEST_F(SavePanelTest, ASavePanelAnswersFromTheScriptAndGivesTheNameAnAllowedExtension)
{
    struct Row {
        const char* name;
        std::optional<FilePanelAnswer> scripted;
        std::int64_t expected;
        std::string path;
    };
    // Keys.txt keeps its foreign extension and gets the first allowed type appended, giving
    // Keys.txt.commandset, while Keys.keys passes because keys is in the list too. A save panel
    // names one place, so an answer with two paths counts as a cancel.
    const Row rows[] = {
        { "a name without the extension gets it", FilePanelAnswer::chose({ "/tmp/out/Keys" }),
            FileHandlingPanelResponse::OK, "/tmp/out/Keys.commandset" },
        { "an allowed extension stays", FilePanelAnswer::chose({ "/tmp/out/Keys.keys" }), FileHandlingPanelResponse::OK,
            "/tmp/out/Keys.keys" },
        { "another extension gets the first allowed one", FilePanelAnswer::chose({ "/tmp/out/Keys.txt" }),
            FileHandlingPanelResponse::OK, "/tmp/out/Keys.txt.commandset" },
        { "cancelled", FilePanelAnswer::cancelled(), FileHandlingPanelResponse::Cancel, "" },
        { "two files for one place", FilePanelAnswer::chose({ "/a", "/b" }), FileHandlingPanelResponse::Cancel, "" },
        { "no script: the user went away", std::nullopt, FileHandlingPanelResponse::Cancel, "" },
    };
    Ref<SavePanel> panel = SavePanel::create();
    panel->setAllowedFileTypes({ "commandset", "keys" });
    panel->setNameFieldStringValue("Keys");
    panel->setDirectory("/tmp/out");
    // One panel serves all rows, so the empty paths of the last three also show that a path from
    // an earlier OK does not linger.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each run uses up one answer, so the row without one finds the script empty.
        if (row.scripted)
            presenter->scriptAnswers({ *row.scripted });
        EXPECT_EQ(panel->runModal(), row.expected);
        EXPECT_EQ(panel->path(), row.path);
    }
    // Cancelled runs reached the presenter as well, hence one request per row.
    ASSERT_EQ(presenter->presentedPanels().size(), std::size(rows));
    const FilePanelRequest& request = presenter->presentedPanels().front();
    EXPECT_EQ(request.kind, FilePanelRequest::Kind::Save);
    EXPECT_EQ(request.nameFieldStringValue, "Keys");
    EXPECT_EQ(request.directory, "/tmp/out");
    EXPECT_EQ(request.allowedFileTypes, (std::vector<std::string> { "commandset", "keys" }));
    // The panel ran by itself and not as a sheet, so there is no parent window to name.
    EXPECT_EQ(request.sheetParentWindowNumber, 0);
}

TEST_F(SavePanelTest, AnOpenPanelTakesOneOrSeveralFiles)
{
    Ref<OpenPanel> panel = OpenPanel::create();
    presenter->scriptAnswers({ FilePanelAnswer::chose({ "/a", "/b" }) });
    EXPECT_EQ(panel->runModal(), FileHandlingPanelResponse::Cancel) << "two files where one may be chosen";
    // The answer is refused as a whole and not cut down to its first file.
    EXPECT_TRUE(panel->paths().empty());
    panel->setAllowsMultipleSelection(true);
    // One answer for each of the two runs below, taken in this order.
    presenter->scriptAnswers({ FilePanelAnswer::chose({ "/a", "/b" }), FilePanelAnswer::chose({}) });
    EXPECT_EQ(panel->runModal(), FileHandlingPanelResponse::OK);
    EXPECT_EQ(panel->paths(), (std::vector<std::string> { "/a", "/b" }));
    EXPECT_EQ(panel->runModal(), FileHandlingPanelResponse::Cancel) << "confirmed with nothing chosen";
    const FilePanelRequest& request = presenter->presentedPanels().back();
    EXPECT_EQ(request.kind, FilePanelRequest::Kind::Open);
    EXPECT_TRUE(request.allowsMultipleSelection);
    // Neither of these was set, so they show what an open panel starts with: files can be chosen,
    // directories cannot.
    EXPECT_TRUE(request.canChooseFiles);
    EXPECT_FALSE(request.canChooseDirectories);
}

TEST_F(SavePanelTest, ASheetReturnsAtOnceAndAnswersOnALaterTurn)
{
    Ref<Window> document = makeWindow();
    document->orderFront(nullptr);
    Ref<OpenPanel> panel = OpenPanel::create();
    presenter->scriptAnswers({ FilePanelAnswer::chose({ "/tmp/Keys.commandset" }) });
    std::optional<std::int64_t> answered;
    // The handler writes to `answered` by reference, so that variable has to live until the events
    // are handled below.
    panel->beginSheetModalForWindow(document, [&](std::int64_t code) { answered = code; });
    EXPECT_FALSE(answered);
    // The presenter has not been asked yet either: the presentation itself waits for the later
    // turn, not just the answer.
    EXPECT_TRUE(presenter->presentedPanels().empty());
    handleEvents();
    EXPECT_EQ(answered, FileHandlingPanelResponse::OK);
    EXPECT_EQ(panel->path(), "/tmp/Keys.commandset");
    EXPECT_EQ(presenter->presentedPanels().back().sheetParentWindowNumber, document->windowNumber());
    document->orderOut(nullptr);
}
