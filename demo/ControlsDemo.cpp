// The controls sheet: the framework's buttons, boxes, level indicators and text controls in the
// main appearance, in every state a person should be able to tell apart.
#include "DemoSections.h"
#include "Framework/Controls/HCBox.h"
#include "Framework/Controls/HCButton.h"
#include "Framework/Controls/HCButtonCell.h"
#include "Framework/Controls/HCComboBox.h"
#include "Framework/Controls/HCControlsClasses.h"
#include "Framework/Controls/HCDivider.h"
#include "Framework/Controls/HCHyperlinkLabel.h"
#include "Framework/Controls/HCLevelIndicatorCell.h"
#include "Framework/Controls/HCSearchField.h"
#include "Framework/Controls/HCTextField.h"
#include "Framework/Controls/HCTokenAttachmentCell.h"
#include "Framework/Controls/HCTokenField.h"
#include "Framework/Core/HCColor.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Box.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/LevelIndicator.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/Window.h"

#include <filesystem>

namespace {

using plat::makeRect;
using plat::Ref;

// A small "record" glyph (a red dot in a ring), drawn for the image buttons.
Ref<plat::Image> recordGlyph()
{
    // Three discs painted from back to front around the same centre, (7, 7): a light one 13 wide,
    // a dark one 10 wide and a red one 6 wide. What stays visible is a light ring 1.5 thick, a
    // dark gap of 2 and the red dot. The order of the fills matters, as each covers the middle of
    // the one before.
    return plat::Image::createByDrawing({ 14, 14 }, [](plat::GraphicsContext& context) {
        context.setFillColor(*plat::Color::sRGB(0.86, 0.87, 0.87));
        context.fillPath(plat::BezierPath::createWithOvalInRect(makeRect(0.5, 0.5, 13, 13))->graphicsPath());
        context.setFillColor(*plat::Color::sRGB(0.18, 0.18, 0.18));
        context.fillPath(plat::BezierPath::createWithOvalInRect(makeRect(2, 2, 10, 10))->graphicsPath());
        context.setFillColor(*plat::Color::sRGB(0.89, 0.25, 0.2));
        context.fillPath(plat::BezierPath::createWithOvalInRect(makeRect(4, 4, 6, 6))->graphicsPath());
    });
}

// Makes a push button unless another type is given, and returns it already in its parent. State,
// image, bezel and size are left to the caller.
Ref<HCButton> button(const plat::Ref<plat::View>& parent, const plat::Rect& frame, std::string_view title,
    plat::ButtonType type = plat::ButtonType::MomentaryPushIn)
{
    Ref<HCButton> b = HCButton::create(frame);
    b->setButtonType(type);
    b->setTitle(title);
    parent->addSubview(b);
    return b;
}

// Puts the framework's level cell into a plain platform indicator. The cell gets its style, limits
// and ticks first and is then handed over.
Ref<plat::LevelIndicator> level(const plat::Ref<plat::View>& parent, const plat::Rect& frame,
    plat::LevelIndicatorStyle style, double max, double value, double warning, double critical, std::int64_t ticks)
{
    Ref<plat::LevelIndicator> indicator = plat::LevelIndicator::create(frame);
    Ref<HCLevelIndicatorCell> cell = HCLevelIndicatorCell::create();
    cell->setLevelIndicatorStyle(style);
    cell->setMaxValue(max);
    cell->setWarningValue(warning);
    cell->setCriticalValue(critical);
    cell->setNumberOfTickMarks(ticks);
    // Any scale with at least two ticks gets three major ones; with no ticks there are no major
    // ones either. The discrete meter has 11 ticks, 3 of them major.
    cell->setNumberOfMajorTickMarks(ticks > 1 ? 3 : 0);
    indicator->setCell(cell);
    // Set after the cell is in place, so the value reaches the new cell and not the one it
    // replaces.
    indicator->setDoubleValue(value);
    parent->addSubview(indicator);
    return indicator;
}

// Returned as a plain view, because nothing on the sheet changes a label after it is made.
Ref<plat::View> label(const plat::Ref<plat::View>& parent, const plat::Rect& frame, std::string_view text)
{
    // A label is a text field that is neither editable nor selectable, without bezel or background.
    Ref<HCTextField> field = HCTextField::create(frame);
    field->setEditable(false);
    field->setSelectable(false);
    field->setBezeled(false);
    field->setDrawsBackground(false);
    field->setStringValue(text);
    field->setFont(plat::Font::systemFontOfSize(plat::Font::smallSystemFontSize()));
    parent->addSubview(field);
    return field;
}

// Leaves the field with its default look and editable, unlike `label`, so that it can take the
// field editor later.
Ref<HCTextField> textField(const plat::Ref<plat::View>& parent, const plat::Rect& frame, std::string_view text)
{
    Ref<HCTextField> field = HCTextField::create(frame);
    field->setStringValue(text);
    parent->addSubview(field);
    return field;
}

// Styled text with two links, in the accent colour and underlined as links are shown.
plat::AttributedString linkedText()
{
    // Left at its defaults, for the words between the links.
    plat::TextAttributes plain;
    plat::TextAttributes link;
    link.color = HCColor::focusRingColor();
    link.underline = plat::UnderlineStyle::Single;
    plat::AttributedString text("Read the ", plain);
    // One set of link attributes serves both links. The address has to be changed before each
    // append, since the text takes the attributes as they are at that moment. The result reads
    // "Read the manual or send notes".
    link.link = "https://example.org/halcyon/manual";
    text.append("manual", link);
    text.append(" or send ", plain);
    link.link = "mailto:editors@example.org";
    text.append("notes", link);
    return text;
}

// A window has one first responder, and its field editor shows either a selection or the caret.
// The sheet shows the focused button, the caret and the selection at once: each earlier state is
// drawn in a pass of its own, whose pixels stand in the final picture where that control is.
struct Pass {
    // The whole window as it looked in this pass, not just the control; the cut is made when the
    // picture is put together.
    Ref<plat::BitmapImage> pixels;
    plat::Rect rect; // the control's frame in the window's content, ring included
};

// Draws the window in its present state and keeps a picture of it. The rectangle is the control's
// frame grown by 4 points on each side for the focus ring: (20, 24, 80, 26) becomes (16, 20, 88,
// 34). A frame is relative to the superview, so the control has to sit directly in the window's
// content, not in a box.
Pass takePass(plat::Window& window, const plat::View& control)
{
    window.display();
    return { window.backingStore()->makeImage(), insetRect(control.frame(), -4, -4) };
}

// Uses the window's present state as the base and copies the area of each earlier pass over it.
// Where two areas overlap, the later pass in the list wins.
bool writeWithPasses(plat::Window& window, const std::vector<Pass>& passes, const std::string& path, plat::Error* error)
{
    window.display();
    const Ref<plat::Bitmap>& last = window.backingStore();
    // A separate bitmap, so the window's own backing store is not painted over.
    Ref<plat::Bitmap> sheet = plat::Bitmap::create(last->width(), last->height());
    Ref<plat::GraphicsContext> context = plat::GraphicsContext::create(sheet);
    // The full area in pixels. Each pass is drawn at this same size and cut by the clip, so its
    // control lands exactly where it was in the window.
    const plat::Rect all { {}, { double(sheet->width()), double(sheet->height()) } };
    context->drawImage(*last->makeImage(), all);
    for (const Pass& pass : passes) {
        // A clip can only be made smaller within one state. Without saving and restoring, the
        // second pass would be limited to what it shares with the first, which for separate
        // controls is nothing.
        context->saveGraphicsState();
        // The pass holds points while the sheet is measured in pixels, so the rectangle is
        // converted first.
        context->clipToRect(window.convertRectToBacking(pass.rect));
        context->drawImage(*pass.pixels, all);
        context->restoreGraphicsState();
    }
    return sheet->writePNG(path, error);
}

} // namespace

// Fills the window from fixed frames, with y counted from the bottom, so the text controls created
// last stand at the top. After that the window is made key, two passes are taken, and the third
// state stays live as the base of the picture.
void demo::controlsSheet(const std::string& folder)
{
    print("\n== Controls (buttons, boxes and level indicators in the main appearance)");
    // Done before the first framework control is created.
    registerControlsClasses();
    Ref<plat::Window> window = plat::Window::create(makeRect(120, 120, 660, 530), plat::WindowStyleMask::Titled);
    window->setTitle("Controls");
    window->setAppearance(Halcyon::mainAppearance());
    window->setBackgroundColor(HCColor::windowBackgroundColor());
    Ref<plat::View> content = window->contentView();

    // Push buttons: normal, default (Return), pressed, disabled, with an image to the left.
    label(content, makeRect(20, 366, 200, 16), "Push buttons");
    button(content, makeRect(20, 332, 96, 26), "Cancel");
    Ref<HCButton> ok = button(content, makeRect(122, 332, 96, 26), "OK");
    // Return as the key equivalent is what makes this the default button.
    ok->setKeyEquivalent("\r");
    Ref<HCButton> pressed = button(content, makeRect(224, 332, 96, 26), "Pressed");
    // Shows the pressed look without a mouse press, so it holds still for the picture.
    pressed->setHighlighted(true);
    Ref<HCButton> disabled = button(content, makeRect(326, 332, 96, 26), "Disabled");
    disabled->setEnabled(false);
    Ref<HCButton> record = button(content, makeRect(428, 332, 112, 26), "Record");
    record->setImage(recordGlyph());
    record->setImagePosition(plat::CellImagePosition::ImageLeft);
    // Setting the control size below does not lay the button out again here, so the smaller frame
    // is given by hand, raised 2 points to stay roughly centred on the row.
    Ref<HCButton> small = button(content, makeRect(548, 334, 90, 23), "Small");
    small->setControlSize(plat::ControlSize::Small);

    // On/off buttons in their three states.
    label(content, makeRect(20, 300, 200, 16), "On/off buttons");
    const std::pair<const char*, std::int64_t> states[] = { { "On", plat::ControlStateValue::On },
        { "Off", plat::ControlStateValue::Off }, { "Mixed", plat::ControlStateValue::Mixed } };
    double x = 20;
    // The three buttons stand at x 20, 122 and 224. The loop leaves x at 326, which the next two
    // buttons build on: the square one at 336 and the disclosure button at 370.
    for (auto [title, state] : states) {
        Ref<HCButton> onOff = button(content, makeRect(x, 266, 96, 26), title, plat::ButtonType::OnOff);
        // The mixed state has to be allowed before it is set, or the "Mixed" button could not take
        // it.
        onOff->setAllowsMixedState(true);
        onOff->setState(state);
        x += 102;
    }
    Ref<HCButton> square = button(content, makeRect(x + 10, 268, 22, 22), "", plat::ButtonType::MomentaryPushIn);
    square->setBezelStyle(plat::BezelStyle::SmallSquare);
    square->setImage(recordGlyph());
    square->setImagePosition(plat::CellImagePosition::ImageOnly);
    // An on/off button, because a disclosure keeps its open or closed state; it is shown open.
    Ref<HCButton> disclosure = button(content, makeRect(x + 44, 268, 120, 22), "Details", plat::ButtonType::OnOff);
    disclosure->setBezelStyle(plat::BezelStyle::Disclosure);
    disclosure->setBordered(false);
    disclosure->setAlignment(plat::TextAlignment::Left);
    disclosure->setState(plat::ControlStateValue::On);

    // A titled box holding check boxes and a radio group.
    Ref<HCBox> options = HCBox::create(makeRect(20, 110, 300, 146));
    options->setTitle("Export options");
    content->addSubview(options);
    // Controls go into the box's content view, so their frames below are relative to the inside of
    // the box and not to the window.
    const Ref<plat::View>& inside = options->contentView();
    const std::pair<const char*, std::int64_t> checks[] = { { "Include audio", plat::ControlStateValue::On },
        { "Burn in timecode", plat::ControlStateValue::Off }, { "Some tracks", plat::ControlStateValue::Mixed } };
    // Counts down by 26 for each row: 82, 56 and 30. The loop ends with y at 4, where the disabled
    // check box goes.
    double y = 82;
    for (auto [title, state] : checks) {
        Ref<HCButton> check = button(inside, makeRect(8, y, 150, 20), title, plat::ButtonType::Switch);
        check->setAllowsMixedState(true);
        check->setState(state);
        y -= 26;
    }
    Ref<HCButton> disabledCheck = button(inside, makeRect(8, y, 150, 20), "Disabled", plat::ButtonType::Switch);
    disabledCheck->setState(plat::ControlStateValue::On);
    disabledCheck->setEnabled(false);
    const char* rates[] = { "24 fps", "25 fps", "29.97 fps" };
    // Back to the top row, so the radio buttons line up with the check boxes beside them.
    y = 82;
    for (const char* rate : rates) {
        Ref<HCButton> radio = button(inside, makeRect(170, y, 110, 20), rate, plat::ButtonType::Radio);
        // The radio buttons share one superview and one action, and a rate added to the list
        // should keep to both to belong to the group.
        radio->setAction(plat::Selector("rateChanged:"));
        // Turns on the button of the second row, "25 fps". The rows are whole numbers and exact in
        // a double, so the comparison holds, but moving the rows means changing the 56 as well.
        radio->setState(y == 56 ? plat::ControlStateValue::On : plat::ControlStateValue::Off);
        y -= 26;
    }

    // Level indicators: a meter with warning and critical levels, a discrete one with ticks, a
    // rating, and an image view beside a separator.
    Ref<HCBox> meters = HCBox::create(makeRect(340, 110, 300, 146));
    meters->setTitle("Levels");
    content->addSubview(meters);
    const Ref<plat::View>& levels = meters->contentView();
    // With limits of 75 and 90, the value 62 stays below both, while the 84 of the next meter has
    // passed the warning level but not the critical one.
    level(levels, makeRect(8, 90, 270, 16), plat::LevelIndicatorStyle::ContinuousCapacity, 100, 62, 75, 90, 0);
    level(levels, makeRect(8, 66, 270, 16), plat::LevelIndicatorStyle::ContinuousCapacity, 100, 84, 75, 90, 0);
    // A scale from 0 to 10 needs 11 ticks, one at each end and nine between. The value 7 is just
    // under the warning level of 8.
    level(levels, makeRect(8, 42, 270, 22), plat::LevelIndicatorStyle::DiscreteCapacity, 10, 7, 8, 9, 11);
    // Three stars of five; a rating has no use for warning levels or ticks, so they are 0.
    level(levels, makeRect(8, 12, 96, 16), plat::LevelIndicatorStyle::Rating, 5, 3, 0, 0, 0);
    Ref<plat::ImageView> glyph = plat::ImageView::create(makeRect(250, 6, 28, 28));
    glyph->setImage(recordGlyph());
    glyph->setImageFrameStyle(plat::ImageFrameStyle::GrayBezel);
    levels->addSubview(glyph);

    Ref<HCBox> separator = HCBox::create(makeRect(20, 88, 620, 8));
    separator->setBoxType(plat::BoxType::Separator);
    content->addSubview(separator);
    Ref<HCDivider> divider = HCDivider::create(makeRect(20, 70, 620, 2));
    divider->setBackgroundColor(HCColor::focusRingColor());
    content->addSubview(divider);

    // Mini and small push buttons and a focused one (the window's first responder, key window).
    Ref<HCButton> focused = button(content, makeRect(20, 24, 80, 26), "Focused");
    Ref<HCButton> mini = button(content, makeRect(110, 27, 70, 20), "Mini");
    mini->setControlSize(plat::ControlSize::Mini);
    Ref<HCButton> round = button(content, makeRect(190, 24, 28, 28), "");
    round->setBezelStyle(plat::BezelStyle::Circular);
    round->setImage(recordGlyph());
    round->setImagePosition(plat::CellImagePosition::ImageOnly);

    // Text controls: fields being edited, a search field, a combo box, tokens and links.
    label(content, makeRect(20, 500, 200, 16), "Text fields");
    // This field and the next are kept in variables because each is edited in turn once the window
    // is on screen.
    Ref<HCTextField> edited = textField(content, makeRect(20, 470, 200, 22), "Interview take 3");
    Ref<HCTextField> typing = textField(content, makeRect(232, 470, 120, 22), "A001_C003");
    Ref<HCSearchField> search = HCSearchField::create(makeRect(364, 470, 140, 22));
    search->setStringValue("dialogue");
    content->addSubview(search);
    Ref<HCComboBox> frameRates = HCComboBox::create(makeRect(516, 470, 124, 22));
    frameRates->comboBoxCell()->addItemsWithObjectValues({ plat::Value("23.976 fps"), plat::Value("25 fps") });
    // Works on an index, so the items have to be there first; 1 is the second item, "25 fps".
    frameRates->comboBoxCell()->selectItemAtIndex(1);
    content->addSubview(frameRates);
    label(content, makeRect(20, 440, 200, 16), "Tokens and links");
    Ref<HCTokenField> roles = HCTokenField::create(makeRect(20, 408, 332, 24));
    // The value is an array, and each of its strings becomes a token of its own.
    roles->setObjectValue(plat::Value(
        plat::Array { plat::Value("Dialogue"), plat::Value("Music"), plat::Value("Effects"), plat::Value("Titles") }));
    content->addSubview(roles);
    // One token selected, as the field editor's selection would leave it.
    const plat::AttributedString tokens = roles->cell()->attributedStringValue();
    // Index 1 is the second run, so the string needs at least two. The mark is set on the token
    // cell reached through the field's text, and it shows because the field draws with that same
    // cell. If the attachment holds another kind of cell, nothing is marked.
    if (tokens.runs().size() > 1) {
        if (auto token
            = plat::objectCast<HCTokenAttachmentCell>(tokens.runs()[1].attributes.attachment->attachmentCell()))
            token->setTokenSelected(true);
    }
    Ref<HCHyperlinkLabel> links = HCHyperlinkLabel::create(makeRect(364, 411, 276, 18));
    links->setAttributedStringValue(linkedText());
    content->addSubview(links);

    // Comes before any focus is set, because a control shows its focus only in the key window.
    window->makeKeyAndOrderFront(nullptr);
    // The focused button, the second field with the caret after its text, then the first field
    // with a word selected.
    std::vector<Pass> passes;
    // Each `takePass` has to follow its own focus change directly, as the next change takes the
    // focus away from this control again.
    window->makeFirstResponder(focused);
    passes.push_back(takePass(*window, *focused));
    // Starts editing the field, which is what gives it a current editor for the next line to use.
    typing->selectText(nullptr);
    // An empty range at the end of the text is the caret: { 9, 0 } for the nine characters of
    // "A001_C003".
    typing->currentEditor()->setSelectedRange({ typing->currentEditor()->length(), 0 });
    passes.push_back(takePass(*window, *typing));
    // Moves the editing over from the second field. No pass is taken for this state, since it is
    // the one `writeWithPasses` draws as the base.
    edited->selectText(nullptr);
    // "Interview " takes up positions 0 to 9, so 4 characters from position 10 are "take". Another
    // text in this field needs another range.
    edited->currentEditor()->setSelectedRange({ 10, 4 });
    print("  editing \"" + edited->currentEditor()->string()
        + "\" with \"take\" selected; tokens: " + roles->stringValue());
    const std::string path = (std::filesystem::path(folder) / "controls.png").string();
    plat::Error error;
    if (writeWithPasses(*window, passes, path, &error))
        print("controls sheet written to " + path);
    else
        print("could not write the controls sheet: " + error.localizedDescription());
    // Hidden only after the sheet is written, because `writeWithPasses` draws the window once
    // more.
    window->orderOut(nullptr);
}
