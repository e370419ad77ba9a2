// The segmented scrubber cell's archives (keyed and sequential) and its copy.
#include "Framework/Scrubbers/HCSegmentedScrubberCell.h"

#include "Framework/Controls/HCButtonCell.h"
#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Framework/Timecode/HCVideoTimecode.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Formatter.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"

#include <algorithm>

namespace {

// Saves, restores and duplicates a segmented scrubber cell. createWithCoder() makes a cell and
// initWithCoder() fills it: the base class reads its part first, the common setup follows, then
// the keyed or the sequential decoder lays archived values over the defaults. encodeWithCoder()
// makes the same choice by asking the coder whether it allows keys. Keyed values are found by
// name, while the sequential form works only if writer and reader keep one exact order. Both
// decoders apply the style before the colours, because setStyle() wipes custom colours. Copying
// runs through clone(), which passes the base class's copy to copyFrom().
constexpr std::string_view VersionKey = "NSQorSegmentedScrubberCellVersion";
// These strings are part of the keyed archive format. Renaming one means that values saved under
// the old name are no longer found.
constexpr std::string_view StyleKey = "NSQorSegmentedScrubberStyle";
constexpr std::string_view ScalesTextToFitKey = "NSQorSegmentedScrubberScalesTextToFit";
constexpr std::string_view DrawsBackgroundKey = "NSQorSegmentedScrubberDrawsBackground";
constexpr std::string_view AutorepeatKey = "NSQorSegmentedScrubberAutorepeat";
constexpr std::string_view IsRomanOnlyKey = "NSQorSegmentedScrubberIsRomanOnly";
constexpr std::string_view TintIndexKey = "NSQorSegmentedScrubberTintIndex";
constexpr std::string_view UseInitialValueAsPlaceholderKey = "NSQorSegmentedScrubberUseInitialValueAsPlaceholder";
constexpr std::string_view InitialValueKey = "NSQorSegmentedScrubberInitialValue";
constexpr std::string_view HasCustomBackgroundColorKey = "NSQorSegmentedScrubberHasCustomBackgroundColor";
constexpr std::string_view HasCustomTextColorKey = "NSQorSegmentedScrubberHasCustomTextColor";
constexpr std::string_view HasCustomNonScrubbingTextColorKey = "NSQorSegmentedScrubberHasCustomNonScrubbingTextColor";
constexpr std::string_view HasCustomRolloverBackgroundColorKey
    = "NSQorSegmentedScrubberHasCustomRolloverBackgroundColor";
constexpr std::string_view BackgroundColorKey = "NSQorSegmentedScrubberBackgroundColor";
constexpr std::string_view TextColorKey = "NSQorSegmentedScrubberTextColor";
constexpr std::string_view NonScrubbingTextColorKey = "NSQorSegmentedScrubberNonScrubbingTextColor";
constexpr std::string_view RolloverBackgroundColorKey = "NSQorSegmentedScrubberRolloverBackgroundColor";
constexpr std::string_view DragToleranceKey = "NSQorSegmentedScrubberDragTolerance";
constexpr std::string_view NormalSensitivityKey = "NSQorSegmentedScrubberNormalSensitivity";
constexpr std::string_view CoarseSensitivityKey = "NSQorSegmentedScrubberCoarseSensitivity";
constexpr std::string_view FineSensitivityKey = "NSQorSegmentedScrubberFineSensitivity";
constexpr std::string_view FontKey = "NSQorSegmentedScrubberFont";
constexpr std::string_view AlignmentKey = "NSQorSegmentedScrubberAlignment";
constexpr std::string_view ExtendedTimecodeArchivedName = "NSQorExtendedTimecode";

// An initial value an archive may hold: a number or a timecode.
plat::Value acceptedInitialValue(const plat::Value& value)
{
    // An object of another kind, such as a string, becomes an empty value, so both decoders go on
    // as if no initial value had been stored.
    return value.isNumber() || value.objectAs<HCVideoTimecode>() ? value : plat::Value();
}

// Gives null when the value holds no colour. The sequential decoder reads its colours as untyped
// objects, so this is where an object of the wrong class drops out.
plat::Ref<plat::Color> colourOrNone(const plat::Value& value)
{
    return value.objectAs<plat::Color>();
}

} // namespace

// Returns null when initWithCoder() refuses the archive, so a half-built cell does not reach the
// caller.
plat::Ref<HCSegmentedScrubberCell> HCSegmentedScrubberCell::createWithCoder(plat::Coder& coder)
{
    auto cell = plat::makeObject<HCSegmentedScrubberCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

// Returns false only when the base class cannot read its part. A sequential archive that breaks
// off later still yields a cell, with the defaults standing in for what was not read.
bool HCSegmentedScrubberCell::initWithCoder(plat::Coder& coder)
{
    // Older archives hold their timecodes under the older class name.
    if (auto* keyed = dynamic_cast<plat::KeyedUnarchiver*>(&coder))
        keyed->setClass(&HCExtendedTimecode::staticClass(), ExtendedTimecodeArchivedName);
    else if (auto* sequential = dynamic_cast<plat::Unarchiver*>(&coder))
        sequential->decodeClassName(ExtendedTimecodeArchivedName, &HCExtendedTimecode::staticClass());
    // The class name must be registered before this call, since the base class may already meet
    // archived timecodes while it reads its own part.
    if (!TextFieldCell::initWithCoder(coder))
        return false;
    // Has to run before the decoders, or the common setup would overwrite what they restored.
    commonInitSegmentedScrubberCell();
    if (coder.allowsKeyedCoding())
        decodeKeyed(coder);
    else
        decodeSequential(coder);
    // The base class may have restored a formatter. If so it is kept and only the observing is set
    // up here; if not, the cell gets the timecode formatter.
    if (!formatter())
        setFormatterType(TimecodeFormatterType);
    else
        observeFormatter();
    return true;
}

// Restores from a keyed archive. The style is read early but applied late, because setStyle()
// resets colours and their flags, and the background setters look at the current style.
void HCSegmentedScrubberCell::decodeKeyed(plat::Coder& coder)
{
    coder.decodeInt32ForKey(VersionKey);
    const std::int32_t archivedStyle = coder.decodeInt32ForKey(StyleKey);
    // Written straight to the flag, since setScalesTextToFit() would turn down true while the
    // archived style is not yet in force. The later setStyle() clears it again for styles other
    // than the display style.
    m_flags.scalesTextToFit = coder.decodeBoolForKey(ScalesTextToFitKey);
    m_flags.drawsBackground = coder.decodeBoolForKey(DrawsBackgroundKey);
    m_flags.autorepeat = coder.decodeBoolForKey(AutorepeatKey);
    setRomanOnly(coder.decodeBoolForKey(IsRomanOnlyKey));
    setTintIndex(static_cast<std::uint32_t>(coder.decodeInt32ForKey(TintIndexKey)));
    // One archived value serves two roles, and this flag tells which setter receives it.
    const bool placeholder = coder.decodeBoolForKey(UseInitialValueAsPlaceholderKey);
    const plat::Value initial = acceptedInitialValue(coder.decodeObjectForKey(InitialValueKey));
    if (placeholder)
        setPlaceholderValue(initial);
    else
        setInitialValue(initial);
    // Held in locals because setStyle() below sets all four flags to false.
    const bool hasBackground = coder.decodeBoolForKey(HasCustomBackgroundColorKey);
    const bool hasText = coder.decodeBoolForKey(HasCustomTextColorKey);
    const bool hasNonScrubbing = coder.decodeBoolForKey(HasCustomNonScrubbingTextColorKey);
    const bool hasRollover = coder.decodeBoolForKey(HasCustomRolloverBackgroundColorKey);
    // A style outside the four reads as the last one.
    setStyle(static_cast<std::uint64_t>(std::max<std::int32_t>(archivedStyle, 0)));
    // Must follow setStyle(): the background setters take a colour only in the display style, and
    // a style change would discard colours set before it.
    setCustomBackgroundColor(colourOrNone(coder.decodeObjectOfClass(plat::Color::staticClass(), BackgroundColorKey)));
    setCustomTextColor(colourOrNone(coder.decodeObjectOfClass(plat::Color::staticClass(), TextColorKey)));
    setCustomNonScrubbingTextColor(
        colourOrNone(coder.decodeObjectOfClass(plat::Color::staticClass(), NonScrubbingTextColorKey)));
    setCustomRolloverBackgroundColor(
        colourOrNone(coder.decodeObjectOfClass(plat::Color::staticClass(), RolloverBackgroundColorKey)));
    // The flags say what the archive held; a colour its setter refused is not there.
    m_flags.hasCustomBackgroundColor = hasBackground && m_customBackgroundColor;
    m_flags.hasCustomTextColor = hasText && m_customTextColor;
    m_flags.hasCustomNonScrubbingTextColor = hasNonScrubbing && m_nonScrubbingTextColor;
    m_flags.hasCustomRolloverBackgroundColor = hasRollover && m_rolloverBackgroundColor;
    // Comes after setStyle(), which resets the button cells, so that the update meets the buttons
    // the cell will keep.
    updateButtonAutorepeat();
}

// Restores from a sequential archive, group by group in the order encodeWithCoder() writes them.
// Each group is read whole and checked before it is applied, so a failure keeps the earlier groups
// and leaves the later ones at their defaults.
void HCSegmentedScrubberCell::decodeSequential(plat::Coder& coder)
{
    const std::int64_t version = coder.versionForClassName(ArchivedClassName);
    // The slots are fixed by position: 0 is the style, 1 to 4 are scaling, background, autorepeat
    // and Roman-only, 5 to 8 say which custom colours exist, and 9 is the tint index.
    std::int32_t flags[10] {};
    coder.decodeValues("iiiiiiiiii", &flags[0], &flags[1], &flags[2], &flags[3], &flags[4], &flags[5], &flags[6],
        &flags[7], &flags[8], &flags[9]);
    if (coder.failed())
        return;
    m_flags.scalesTextToFit = flags[1] != 0;
    m_flags.drawsBackground = flags[2] != 0;
    m_flags.autorepeat = flags[3] != 0;
    setRomanOnly(flags[4] != 0);
    setTintIndex(static_cast<std::uint32_t>(flags[9]));
    // Negative styles are raised to 0 before the unsigned cast. Without that, -1 would wrap to a
    // huge number and setStyle() would take it for the last style.
    setStyle(static_cast<std::uint64_t>(std::max<std::int32_t>(flags[0], 0)));
    // These four follow setStyle(), which clears them.
    m_flags.hasCustomBackgroundColor = flags[5] != 0;
    m_flags.hasCustomTextColor = flags[6] != 0;
    m_flags.hasCustomNonScrubbingTextColor = flags[7] != 0;
    m_flags.hasCustomRolloverBackgroundColor = flags[8] != 0;
    updateButtonAutorepeat();

    plat::Value colours[4];
    // All four objects are read even if some are empty, because the doubles come right after them
    // in the stream. The order is background, text, non-scrubbing text, rollover background.
    for (plat::Value& colour : colours)
        colour = coder.decodeObject();
    if (coder.failed())
        return;
    m_customBackgroundColor = colourOrNone(colours[0]);
    m_customTextColor = colourOrNone(colours[1]);
    m_nonScrubbingTextColor = colourOrNone(colours[2]);
    m_rolloverBackgroundColor = colourOrNone(colours[3]);

    double doubles[4] {};
    coder.decodeValues("dddd", &doubles[0], &doubles[1], &doubles[2], &doubles[3]);
    if (coder.failed())
        return;
    m_dragTolerance = doubles[0];
    m_normalSensitivity = doubles[1];
    m_coarseSensitivity = doubles[2];
    m_fineSensitivity = doubles[3];

    // Font and alignment come after setStyle(), which installs the style's own font and centres
    // the text; applied earlier, both would be lost.
    const plat::Value archivedFont = coder.decodeObject();
    std::int32_t archivedAlignment = 0;
    coder.decodeValues("i", &archivedAlignment);
    if (coder.failed())
        return;
    // Without an archived font the cell keeps the one that setStyle() chose.
    if (plat::Ref<plat::Font> decodedFont = archivedFont.objectAs<plat::Font>())
        setFont(decodedFont);
    // The number is checked before it becomes an enum value. A value of -1, or one above Natural,
    // is dropped and the text stays centred.
    if (archivedAlignment >= 0 && archivedAlignment <= static_cast<std::int32_t>(plat::TextAlignment::Natural))
        setAlignment(static_cast<plat::TextAlignment>(archivedAlignment));

    // Archives of version 0 end here. Reading on would take bytes that belong to whatever follows
    // the cell.
    if (version == 0)
        return;
    // Both items are read before the failure check, so the value is not applied without knowing
    // its role.
    const plat::Value initial = acceptedInitialValue(coder.decodeObject());
    std::int32_t placeholder = 0;
    coder.decodeValues("i", &placeholder);
    if (coder.failed())
        return;
    if (placeholder != 0)
        setPlaceholderValue(initial);
    else
        setInitialValue(initial);
}

// Writes the base class's part first, as initWithCoder() reads it first. In the sequential branch
// a value added, removed or moved must be matched in decodeSequential(), with a version check for
// archives already written.
void HCSegmentedScrubberCell::encodeWithCoder(plat::Coder& coder) const
{
    TextFieldCell::encodeWithCoder(coder);
    if (coder.allowsKeyedCoding()) {
        coder.encodeInt32(ClassVersion, VersionKey);
        coder.encodeInt32(static_cast<std::int32_t>(style()), StyleKey);
        coder.encodeBool(m_flags.scalesTextToFit, ScalesTextToFitKey);
        coder.encodeBool(m_flags.drawsBackground, DrawsBackgroundKey);
        coder.encodeBool(m_flags.autorepeat, AutorepeatKey);
        coder.encodeBool(m_flags.isRomanOnly, IsRomanOnlyKey);
        coder.encodeInt32(static_cast<std::int32_t>(tintIndex()), TintIndexKey);
        coder.encodeBool(m_flags.useInitialValueAsPlaceholder, UseInitialValueAsPlaceholderKey);
        // Written whether or not the value serves as a placeholder; the flag before it keeps the
        // two cases apart.
        coder.encodeObject(m_initialValue, InitialValueKey);
        coder.encodeBool(m_flags.hasCustomBackgroundColor, HasCustomBackgroundColorKey);
        coder.encodeBool(m_flags.hasCustomTextColor, HasCustomTextColorKey);
        coder.encodeBool(m_flags.hasCustomNonScrubbingTextColor, HasCustomNonScrubbingTextColorKey);
        coder.encodeBool(m_flags.hasCustomRolloverBackgroundColor, HasCustomRolloverBackgroundColorKey);
        coder.encodeObject(plat::Value(m_customBackgroundColor), BackgroundColorKey);
        coder.encodeObject(plat::Value(m_customTextColor), TextColorKey);
        coder.encodeObject(plat::Value(m_nonScrubbingTextColor), NonScrubbingTextColorKey);
        coder.encodeObject(plat::Value(m_rolloverBackgroundColor), RolloverBackgroundColorKey);
        coder.encodeDouble(m_dragTolerance, DragToleranceKey);
        coder.encodeDouble(m_normalSensitivity, NormalSensitivityKey);
        coder.encodeDouble(m_coarseSensitivity, CoarseSensitivityKey);
        coder.encodeDouble(m_fineSensitivity, FineSensitivityKey);
        coder.encodeObject(plat::Value(font()), FontKey);
        coder.encodeInteger(static_cast<std::int64_t>(alignment()), AlignmentKey);
        return;
    }
    // The coder takes addresses of 32-bit integers, so the flags are converted and gathered in an
    // array instead of being passed directly.
    auto i32 = [](std::uint32_t v) { return static_cast<std::int32_t>(v); };
    const std::int32_t flags[10] { i32(style()), i32(m_flags.scalesTextToFit), i32(m_flags.drawsBackground),
        i32(m_flags.autorepeat), i32(m_flags.isRomanOnly), i32(m_flags.hasCustomBackgroundColor),
        i32(m_flags.hasCustomTextColor), i32(m_flags.hasCustomNonScrubbingTextColor),
        i32(m_flags.hasCustomRolloverBackgroundColor), i32(tintIndex()) };
    coder.encodeValues("iiiiiiiiii", &flags[0], &flags[1], &flags[2], &flags[3], &flags[4], &flags[5], &flags[6],
        &flags[7], &flags[8], &flags[9]);
    // A null colour is still encoded, so the stream holds four objects here and the reader stays
    // in step.
    for (const plat::Ref<plat::Color>& colour :
        { m_customBackgroundColor, m_customTextColor, m_nonScrubbingTextColor, m_rolloverBackgroundColor })
        coder.encodeObject(plat::Value(colour));
    coder.encodeValues("dddd", &m_dragTolerance, &m_normalSensitivity, &m_coarseSensitivity, &m_fineSensitivity);
    coder.encodeObject(plat::Value(font()));
    const auto archivedAlignment = static_cast<std::int32_t>(alignment());
    coder.encodeValues("i", &archivedAlignment);
    // This and the placeholder flag are the part that decodeSequential() skips for version 0,
    // which is why they stand at the end.
    coder.encodeObject(m_initialValue);
    const std::int32_t placeholder = i32(m_flags.useInitialValueAsPlaceholder);
    coder.encodeValues("i", &placeholder);
}

// Returns null when the base class's copy is not a cell of this class, as copyFrom() needs this
// class's fields.
plat::Ref<plat::Object> HCSegmentedScrubberCell::clone() const
{
    plat::Ref<HCSegmentedScrubberCell> copy = plat::objectCast<HCSegmentedScrubberCell>(TextFieldCell::clone());
    if (!copy)
        return nullptr;
    copy->copyFrom(*this);
    return copy;
}

// Takes over settings and displayed state from the source, then drops what ties a cell to its own
// editing, layout and observing. It expects a cell fresh from the base class's clone.
void HCSegmentedScrubberCell::copyFrom(const HCSegmentedScrubberCell& source)
{
    m_flags = source.m_flags;
    m_customBackgroundColor = source.m_customBackgroundColor;
    m_customTextColor = source.m_customTextColor;
    m_nonScrubbingTextColor = source.m_nonScrubbingTextColor;
    m_rolloverBackgroundColor = source.m_rolloverBackgroundColor;
    m_dragTolerance = source.m_dragTolerance;
    m_normalSensitivity = source.m_normalSensitivity;
    m_coarseSensitivity = source.m_coarseSensitivity;
    m_fineSensitivity = source.m_fineSensitivity;
    m_textCell = source.m_textCell;
    m_selectedSegmentTag = source.m_selectedSegmentTag;
    m_rolloverSegmentTag = source.m_rolloverSegmentTag;
    m_initialValue = source.m_initialValue;
    m_displayedString = source.m_displayedString;
    m_isDisplayingPlaceHolder = source.m_isDisplayingPlaceHolder;
    // The copy reads its own formatter, and lays out, measures and steps on its own.
    m_formatterObservations.clear();
    // Stays null when the source has no formatter or when its clone is not a formatter.
    plat::Ref<plat::Formatter> formatterCopy
        = source.formatter() ? plat::objectCast<plat::Formatter>(source.formatter()->clone()) : nullptr;
    // The formatter left by the base class's clone is taken off through the base setter, past this
    // class's own. setFormatter() then installs the new one on a cell that holds none.
    TextFieldCell::setFormatter(nullptr);
    setFormatter(formatterCopy);
    // Segment bounds and count are emptied together, since the count is what guards access by
    // index.
    m_segmentBounds.clear();
    m_segmentCount = 0;
    m_previousValue = {};
    m_previousString.reset();
    m_isEditing = false;
    m_textStorage = nullptr;
    m_layoutManager = nullptr;
    m_textContainer = nullptr;
    // Cleared first, so that resetButtonCells() does not go on with buttons the base class's clone
    // may have carried over from the source.
    m_decrementButtonCell = nullptr;
    m_incrementButtonCell = nullptr;
    resetButtonCells();
    invalidateLayout();
}
