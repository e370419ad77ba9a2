/*
 * Exercises HCCommand and HCCommandGroup: how a command reads its dictionary, which action and tag
 * it answers, what a clone keeps, and how a group orders and colours its members. Most tests build
 * commands straight from dictionary literals and query them without any registry. The last two
 * call makeRegistry() first, because key equivalents come from the active command set and the drag
 * image takes its colour from the command's group. Table-driven tests wrap each row in
 * SCOPED_TRACE, so a failure names the row that caused it.
 */
#include "CommandsTestSupport.h"

#include "Framework/Commands/HCCommandGroup.h"
#include "Framework/Controls/HCTokenAttachmentCell.h"
#include "Framework/Core/HCColor.h"
#include "Framework/ImageUtils/HCPSDImageRef.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Image.h"

#include <gtest/gtest.h>

using namespace commandstest;
using plat::Ref;

namespace {

using HCCommandTest = CommandsTest;

// Exists only so that the clone test can start from an object whose class is not HCCommand. With a
// plain HCCommand as the original, the check that the copy is of the base class would hold
// trivially.
class HostCommand : public HCCommand {
    PLAT_OBJECT(HostCommand, HCCommand)
public:
    static Ref<HostCommand> create() { return plat::makeObject<HostCommand>(); }
};
PLAT_DEFINE_CLASS(HostCommand)

} // namespace

TEST_F(HCCommandTest, ReadsTheHostDictionaryWithItsDefaults)
{
    installHost();
    Ref<HCCommand> plain = HCCommand::create("Plain", { { "downSelector", "plain:" } });
    EXPECT_EQ(plain->downSelector(), plat::Selector("plain:"));
    EXPECT_EQ(plain->downTag(), 0);
    EXPECT_TRUE(plain->downRepeats()) << "repeats unless told otherwise";
    EXPECT_FALSE(plain->upSelector());
    EXPECT_EQ(plain->iconIndex(), 0u);
    EXPECT_TRUE(plain->groupIdentifiers().empty());
    EXPECT_EQ(plain->repeatCount(), 0u);
    EXPECT_FALSE(plain->wantAppKit_handleKeyEquivalent());

    // Every key is given a value that differs from its default, so a key that was ignored would
    // show. The string "NO" has to read as false, just as a boolean would.
    Ref<HCCommand> full = HCCommand::create("Full",
        { { "downSelector", "down:" }, { "downTag", -3 }, { "downRepeats", "NO" }, { "upSelector", "up:" },
            { "upTag", 9 }, { "iconIndex", 4 }, { "groupIdentifiers", plat::Array { "A", "B" } } });
    EXPECT_EQ(full->downTag(), -3);
    EXPECT_FALSE(full->downRepeats());
    EXPECT_EQ(full->upSelector(), plat::Selector("up:"));
    EXPECT_EQ(full->upTag(), 9);
    EXPECT_EQ(full->iconIndex(), 4u);
    EXPECT_EQ(full->groupIdentifiers(), (std::vector<std::string> { "A", "B" }));
    EXPECT_EQ(full->name(), "Full") << "a table without the identifier gives the identifier";
    EXPECT_EQ(full->detailedDescription(), "Full");
    // The two setters replace the fallback to the identifier that was checked just above.
    full->_setName("Custom");
    full->_setDetailedDescription("Does things");
    EXPECT_EQ(full->name(), "Custom");
    EXPECT_EQ(full->detailedDescription(), "Does things");
    EXPECT_TRUE(full->detailedDescriptionTextColor());
}

TEST_F(HCCommandTest, WholeRealsReadAsNumbersOnlyWithinTheirRange)
{
    // XML lists may hold <real>; 2^63 and 2^64 are the first reals beyond the tag's and the
    // index's ranges, and read as no number (the default), never as a wrapped or undefined one.
    struct Row {
        double real;
        std::int64_t tag;
        std::uint64_t iconIndex;
    };
    // Each real is read twice, into a signed 64-bit tag and an unsigned 64-bit index, and each
    // range is judged separately. So 2^63 is out of range for the tag (0) but fits the index,
    // while -12.0 fits the tag and gives index 0. Doubles are 1024 apart just below 2^63 and 2048
    // apart just below 2^64, which gives the two "largest below" values. 12.5 is in range but not
    // whole, so both read 0.
    const Row rows[] = {
        { 12.0, 12, 12 },
        { -12.0, -12, 0 },
        { 9223372036854774784.0, 9223372036854774784, 9223372036854774784u }, // the largest below 2^63
        { 9223372036854775808.0, 0, 9223372036854775808u }, // 2^63
        { 18446744073709549568.0, 0, 18446744073709549568u }, // the largest below 2^64
        { 18446744073709551616.0, 0, 0 }, // 2^64
        { 12.5, 0, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.real);
        Ref<HCCommand> command
            = HCCommand::create("Real", { { "downTag", row.real }, { "upTag", row.real }, { "iconIndex", row.real } });
        EXPECT_EQ(command->downTag(), row.tag);
        EXPECT_EQ(command->upTag(), row.tag);
        EXPECT_EQ(command->iconIndex(), row.iconIndex);
    }
}

TEST_F(HCCommandTest, TheEventBeingDispatchedChoosesTheActionPair)
{
    // There is an upTag but no upSelector, so the key-up half of the pair is deliberately
    // incomplete.
    Ref<HCCommand> both = HCCommand::create("Both", { { "downSelector", "down:" }, { "downTag", 1 }, { "upTag", 2 } });
    EXPECT_EQ(both->action(), plat::Selector("down:")) << "no event: the key-down pair";
    EXPECT_EQ(both->tag(), 1);
    Ref<plat::Event> up = CommandsTest::keyUp(plat::KeyCode::A);
    both->_setCurrentEvent(up);
    // The event's type alone picks the pair. With a key-up current, the missing selector is not
    // filled in from the key-down side, and the tag still moves from 1 to 2.
    EXPECT_FALSE(both->action()) << "a key-up answers the key-up action even when there is none";
    EXPECT_EQ(both->tag(), 2);
    Ref<plat::Event> down = CommandsTest::keyDown(plat::KeyCode::A);
    both->_setCurrentEvent(down);
    EXPECT_EQ(both->action(), plat::Selector("down:"));
    both->_setCurrentEvent(nullptr);
    up = nullptr;
    EXPECT_EQ(both->_currentEvent(), nullptr);
}

TEST_F(HCCommandTest, ACopyKeepsTheActionsButNoTies)
{
    installHost();
    Ref<HostCommand> original = HostCommand::create();
    original->initWithCommandIdentifier("UpOnly",
        { { "upSelector", "up:" }, { "upTag", 5 }, { "downRepeats", false }, { "iconIndex", 2 },
            { "groupIdentifiers", plat::Array { "Transport" } } });
    // Gives the original one piece of state that must travel with the copy, the name, and two that
    // must not: the represented object and a repeat count of 1. Without them the null and zero
    // checks below would prove nothing.
    original->_setName("Up only");
    original->setRepresentedObject(plat::MenuItem::create());
    original->_incrementRepeatCount();
    Ref<HCCommand> copy = plat::objectCast<HCCommand>(original->clone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isMemberOf(HCCommand::staticClass())) << "always of the base class";
    EXPECT_EQ(copy->identifier(), "UpOnly");
    EXPECT_FALSE(copy->downSelector());
    EXPECT_EQ(copy->upSelector(), plat::Selector("up:"));
    EXPECT_EQ(copy->upTag(), 5);
    EXPECT_FALSE(copy->downRepeats());
    EXPECT_EQ(copy->iconIndex(), 2u);
    EXPECT_EQ(copy->name(), "Up only");
    EXPECT_TRUE(copy->groupIdentifiers().empty());
    EXPECT_EQ(copy->representedObject(), nullptr);
    EXPECT_EQ(copy->repeatCount(), 0u);
}

TEST_F(HCCommandTest, IconsComeFromSlicesOfTheIconSheet)
{
    installHost();
    // The sheet has to be in the host folder before the first appIcons() call, since the answer of
    // that call is kept and the file would not be looked for again.
    std::filesystem::copy_file(test::fixturePath("psd/images.psd"), m_hostFolder.path() / "NSQorCommandIcons.psd");
    Ref<HCPSDImageRef> sheet = HCCommand::appIcons();
    ASSERT_TRUE(sheet) << "a valid document is the sheet";
    EXPECT_EQ(HCCommand::appIcons(), sheet) << "looked up once";
    // A sheet that loads is not enough for an icon: index 1 still yields null, as does a command
    // that names no index at all.
    EXPECT_EQ(HCCommand::create("One", { { "iconIndex", 1 } })->icon(), nullptr) << "documents yield no slices";
    EXPECT_EQ(HCCommand::create("None", {})->icon(), nullptr);
}

TEST_F(HCCommandTest, GroupColoursComeFromThePaletteAtFortyPercent)
{
    struct Row {
        const char* name;
        std::int64_t index;
        std::optional<std::array<int, 3>> rgb;
    };
    // The palette has eight entries, 0 to 7, so 8 and -1 are the nearest indexes outside it on
    // either side. Components are listed on a 0 to 255 scale and divided when compared: 117
    // becomes about 0.459.
    const Row rows[] = {
        { "first", 0, std::array { 255, 117, 152 } },
        { "blue", 4, std::array { 102, 179, 255 } },
        { "last", 7, std::array { 255, 117, 255 } },
        { "past the palette", 8, std::nullopt },
        { "negative", -1, std::nullopt },
    };
    Ref<HCCommandGroup> group = HCCommandGroup::create("Colours");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts each row from a real colour, so that a null afterwards proves the bad index
        // cleared it and did not merely leave an unset colour alone.
        group->setColor(plat::Color::calibratedRGB(0, 0, 0));
        group->_setColorFromIndex(row.index);
        if (!row.rgb) {
            EXPECT_EQ(group->color(), nullptr);
            continue;
        }
        ASSERT_TRUE(group->color());
        EXPECT_NEAR(group->color()->redComponent(), (*row.rgb)[0] / 255.0, 1e-9);
        EXPECT_NEAR(group->color()->greenComponent(), (*row.rgb)[1] / 255.0, 1e-9);
        EXPECT_NEAR(group->color()->blueComponent(), (*row.rgb)[2] / 255.0, 1e-9);
        EXPECT_DOUBLE_EQ(group->color()->alphaComponent(), 0.4);
    }
    // The group forces its own opacity on colours set directly too: the alpha of 1.0 passed here
    // comes back as 0.4, while green stays 0.2.
    group->setColor(plat::Color::calibratedRGB(0.1, 0.2, 0.3, 1.0));
    EXPECT_DOUBLE_EQ(group->color()->alphaComponent(), 0.4);
    EXPECT_NEAR(group->color()->greenComponent(), 0.2, 1e-9);
    group->setColor(nullptr);
    EXPECT_EQ(group->color(), nullptr);
}

TEST_F(HCCommandTest, AGroupHoldsEachCommandOnceInOrder)
{
    Ref<HCCommandGroup> group = HCCommandGroup::create("Edit");
    Ref<HCCommand> a = HCCommand::create("A");
    Ref<HCCommand> b = HCCommand::create("B");
    Ref<HCCommand> c = HCCommand::create("C");
    group->addCommand(a);
    group->addCommand(b);
    // Neither a second add of a member nor a null add changes the list, so it stays A, B with A in
    // its first position.
    group->addCommand(a);
    group->addCommand(nullptr);
    EXPECT_EQ(group->commandIdentifiers(), (std::vector<std::string> { "A", "B" }));
    group->removeCommand(c);
    EXPECT_EQ(group->commandIdentifiers(), (std::vector<std::string> { "A", "B" }));
    // The replacement takes over the position of the old command instead of going to the end: A, B
    // becomes C, B.
    group->_replaceCommand(a, c);
    EXPECT_EQ(group->commandIdentifiers(), (std::vector<std::string> { "C", "B" }));
    // B is already a member, so putting it in C's place would list it twice. The result is the
    // single B.
    group->_replaceCommand(c, b);
    EXPECT_EQ(group->commandIdentifiers(), (std::vector<std::string> { "B" })) << "never a command twice";
    // Replacing a command with itself must not trip the duplicate rule and drop it.
    group->_replaceCommand(b, b);
    EXPECT_EQ(group->commandIdentifiers(), (std::vector<std::string> { "B" }));
    group->removeCommand(b);
    EXPECT_TRUE(group->commands().empty());

    Ref<HCCommandGroup> lower = HCCommandGroup::create("apple");
    Ref<HCCommandGroup> upper = HCCommandGroup::create("Zebra");
    // Upper-case letters come before lower-case ones in character order, so "Zebra" sorts ahead of
    // "apple"; a case-insensitive comparison would give the opposite result.
    EXPECT_EQ(upper->compareGroup(*lower), plat::ComparisonResult::Ascending) << "plain, case-sensitive order";
    upper->setIdentifier("b");
    EXPECT_EQ(upper->identifier(), "b");
}

TEST_F(HCCommandTest, KeyEquivalentsFollowTheActiveSet)
{
    ASSERT_TRUE(makeRegistry());
    Ref<HCCommand> save = command("Save");
    EXPECT_EQ(save->keyEquivalents(), (std::vector<std::string> { "\u2318S" }));
    EXPECT_EQ(save->valueForKey("keyEquivalents"), plat::Value(plat::Array { "\u2318S" }));
    // Passing true asks for modifiers spelled out as words; the command's own list uses the
    // symbols, U+2318 for Command and U+2325 for Option.
    EXPECT_EQ(registry->keyEquivalentsForCommand(save, true), (std::vector<std::string> { "Command-S" }));
    int notices = 0;
    plat::KeyValueObservationToken token = save->observe("keyEquivalents", plat::KeyValueObservingOptions::New,
        [&](const std::string&, const plat::KeyValueChange&) { ++notices; });
    // The binding is added to the set, not to the command, yet observers of the command must hear
    // of it exactly once. The new equivalent is appended after the existing one.
    registry->_activeCommandSet()->_addCommand(save, u'S', Flag::Command | Flag::Option);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(save->keyEquivalents(), (std::vector<std::string> { "\u2318S", "\u2325\u2318S" }));
}

TEST_F(HCCommandTest, TheDragImageIsATokenInTheGroupColour)
{
    ASSERT_TRUE(makeRegistry());
    Ref<plat::Image> image = command("Save")->_dragImage();
    ASSERT_TRUE(image);
    // The expected size is worked out from a separate cell made with the same name, so it follows
    // the font metrics of the platform. The image is 3 units taller than the cell.
    const plat::Size token = HCTokenAttachmentCell::createTextCell(command("Save")->name())->cellSize();
    EXPECT_EQ(image->size(), (plat::Size { token.width, token.height + 3 })) << "the token cell's own drag image";
    EXPECT_EQ(command("Save")->_dragImage(), image) << "kept for the life of the command";

    // Inside the token, beside its name: the first group's colour ("File", palette 0, at alpha
    // 0.4), and the framework's token colour for a command of no group.
    auto fill = [](const plat::Image& drag) {
        // Samples one pixel near the left edge at half height, where the fill is not covered by
        // the text.
        Ref<plat::BitmapImage> pixels = drag.bitmapImage();
        return pixels->colorAtX(4, pixels->height() / 2);
    };
    Ref<plat::Color> inGroup = fill(*image);
    ASSERT_TRUE(inGroup);
    // The tolerances are far wider than in the palette test because these values were read back
    // from pixels. One step of an 8-bit component is about 0.004, so 0.02 allows roughly five
    // steps.
    EXPECT_NEAR(inGroup->alphaComponent(), 0.4, 0.01);
    EXPECT_NEAR(inGroup->redComponent(), 1.0, 0.02);
    EXPECT_NEAR(inGroup->greenComponent(), 117.0 / 255, 0.02);
    EXPECT_NEAR(inGroup->blueComponent(), 152.0 / 255, 0.02);
    Ref<plat::Image> loose = HCCommand::create("Loose")->_dragImage();
    ASSERT_TRUE(loose);
    Ref<plat::Color> plain = fill(*loose);
    ASSERT_TRUE(plain);
    // Both colours are converted to sRGB first, so the four components can be compared one by one
    // whatever space each colour started in.
    const auto shown = plain->sRGBComponents();
    const auto expected = HCColor::tokenBackground()->sRGBComponents();
    ASSERT_TRUE(shown && expected);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR((*shown)[i], (*expected)[i], 0.02) << "component " << i;
}
