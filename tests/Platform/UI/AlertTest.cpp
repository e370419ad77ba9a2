/*
 * Checks that system alerts, modal alerts and sheets turn a scripted answer into the right
 * response, and that the request reaching the headless backend carries the right texts and
 * buttons. Each test queues its answers with scriptAlertAnswers before the alert is shown, then
 * reads the requests back through presentedAlerts. Answers name buttons by position from 0, so the
 * mapping from position to response is what most of the checks come down to.
 */
#include "Platform/UI/Alert.h"

#include "Platform/Foundation/Error.h"
#include "Platform/UI/Panel.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

using AlertTest = test::UITest;

// Sets no otherButton, so the alert has just the positions 0 and 1, and a scripted press of
// position 2 falls outside it.
SystemAlert resetAlert()
{
    SystemAlert alert;
    alert.timeout = 120;
    alert.level = SystemAlertLevel::Note;
    alert.iconURL = "file:///icons/App.icns";
    alert.header = "Delete?";
    alert.message = "All settings go.";
    alert.defaultButton = "Delete";
    alert.alternateButton = "Continue";
    return alert;
}

} // namespace

TEST_F(AlertTest, ASystemAlertAnswersFromTheScript)
{
    SKIP_UNLESS_HEADLESS();
    struct Row {
        const char* name;
        // Empty means that nothing is queued for the row. That differs from notShown(), which is a
        // queued failure, though both lead to an empty response.
        std::optional<AlertAnswer> scripted;
        std::optional<SystemAlertResponse> expected;
        double secondsPassed;
    };
    const Row rows[] = {
        { "default button", AlertAnswer::pressed(0), SystemAlertResponse::Default, 0 },
        { "alternate button", AlertAnswer::pressed(1), SystemAlertResponse::Alternate, 0 },
        { "left unanswered", AlertAnswer::timedOut(), SystemAlertResponse::Cancel, 120 },
        { "a button the alert lacks", AlertAnswer::pressed(2), std::nullopt, 0 },
        { "the server fails", AlertAnswer::notShown(), std::nullopt, 0 },
        { "no script", std::nullopt, std::nullopt, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.scripted)
            headless()->scriptAlertAnswers({ *row.scripted });
        const double before = m_clock->now();
        EXPECT_EQ(resetAlert().show(), row.expected);
        // An answered or failed alert takes no time on the clock. Only the unanswered one uses up
        // its timeout, moving the clock by exactly 120 seconds.
        EXPECT_EQ(m_clock->now() - before, row.secondsPassed);
    }
    // Failed and unscripted alerts are recorded too, so six rows give six requests. The assertion
    // stops the test here if the list is short, since front() needs an element.
    ASSERT_EQ(headless()->presentedAlerts().size(), std::size(rows));
    const AlertRequest& shown = headless()->presentedAlerts().front();
    EXPECT_EQ(shown.kind, AlertRequest::Kind::System);
    EXPECT_EQ(shown.header, "Delete?");
    EXPECT_EQ(shown.message, "All settings go.");
    EXPECT_EQ(shown.buttons, (std::vector<std::string> { "Delete", "Continue" }));
    EXPECT_EQ(shown.timeout, 120);
    EXPECT_EQ(shown.level, 1);
    EXPECT_EQ(shown.iconURL, "file:///icons/App.icns");
}

TEST_F(AlertTest, ASystemAlertWithoutButtonTextsHasAnOKButtonAndAThirdOneIsOther)
{
    SKIP_UNLESS_HEADLESS();
    SystemAlert alert;
    alert.otherButton = "More";
    // With no alternate text the buttons close up to "OK" and "More". Position 1 therefore means
    // Other here, while in the alert above it meant Alternate.
    headless()->scriptAlertAnswers({ AlertAnswer::pressed(1) });
    EXPECT_EQ(alert.show(), SystemAlertResponse::Other);
    EXPECT_EQ(headless()->presentedAlerts().back().buttons, (std::vector<std::string> { "OK", "More" }));
}

TEST_F(AlertTest, AModalAlertAnswersTheButtonCode)
{
    SKIP_UNLESS_HEADLESS();
    struct Row {
        const char* name;
        std::optional<AlertAnswer> scripted;
        std::int64_t expected;
    };
    const Row rows[] = {
        { "first", AlertAnswer::pressed(0), AlertResponse::FirstButton },
        { "third", AlertAnswer::pressed(2), AlertResponse::ThirdButton },
        { "not shown", AlertAnswer::notShown(), ModalResponse::Abort },
        { "no script", std::nullopt, ModalResponse::Abort },
    };
    // One alert serves all rows, which also shows that runModal can be repeated and that its
    // window is hidden again after each run.
    Ref<Alert> alert = Alert::create();
    alert->setMessageText("Save changes?");
    alert->setInformativeText("Your edits are lost otherwise.");
    for (const char* title : { "Save", "Cancel", "Don't Save" })
        EXPECT_TRUE(alert->addButtonWithTitle(title));
    // Three buttons are the limit. The refused fourth must also leave no trace in the request
    // checked below.
    EXPECT_FALSE(alert->addButtonWithTitle("Fourth"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.scripted)
            headless()->scriptAlertAnswers({ *row.scripted });
        EXPECT_EQ(alert->runModal(), row.expected);
        EXPECT_FALSE(alert->window()->isVisible());
    }
    const AlertRequest& shown = headless()->presentedAlerts().front();
    EXPECT_EQ(shown.kind, AlertRequest::Kind::Application);
    EXPECT_EQ(shown.buttons, (std::vector<std::string> { "Save", "Cancel", "Don't Save" }));
}

TEST_F(AlertTest, AnAlertMadeFromAnErrorHasOneOKButton)
{
    SKIP_UNLESS_HEADLESS();
    // The third argument becomes the message and the fourth the informative text. The OK button is
    // there before the alert has been run.
    Ref<Alert> alert = Alert::alertWithError(Error::make("Test", 3, "It broke.", "A part is missing."));
    EXPECT_EQ(alert->messageText(), "It broke.");
    EXPECT_EQ(alert->informativeText(), "A part is missing.");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string> { "OK" }));
    Ref<Alert> plain = Alert::create();
    headless()->scriptAlertAnswers({ AlertAnswer::pressed(0) });
    EXPECT_EQ(plain->runModal(), AlertResponse::FirstButton);
    EXPECT_EQ(plain->buttonTitles(), (std::vector<std::string> { "OK" })) << "an alert needs a button";
}

TEST_F(AlertTest, ASheetReturnsAtOnceAndAnswersLater)
{
    SKIP_UNLESS_HEADLESS();
    Ref<Window> document = makeWindow(makeRect(100, 100, 400, 300));
    document->makeKeyAndOrderFront(nullptr);
    Ref<Alert> alert = Alert::create();
    alert->setMessageText("Quit?");
    alert->addButtonWithTitle("Quit");
    alert->addButtonWithTitle("Cancel");
    headless()->scriptAlertAnswers({ AlertAnswer::pressed(1) });
    std::optional<std::int64_t> answered;
    alert->beginSheetModalForWindow(document, [&](std::int64_t code) { answered = code; });
    EXPECT_EQ(document->attachedSheet(), alert->window());
    // The answer is already queued, yet the handler must not run inside beginSheetModalForWindow.
    // It runs while handleEvents works, and the sheet is detached by then.
    EXPECT_FALSE(answered);
    handleEvents();
    EXPECT_EQ(answered, AlertResponse::SecondButton);
    EXPECT_FALSE(document->attachedSheet());
    EXPECT_EQ(headless()->presentedAlerts().back().sheetParentWindowNumber, document->windowNumber());
    document->orderOut(nullptr);
}
