/*
 * Sets up the scrubber cell and keeps its value, formatter and selected segment in step with each
 * other. The formatter decides how a value splits into segments, so a new formatter, a format
 * notification or a new value leads to a layout invalidation and, where a view exists, a redraw.
 * setObjectValue is the central path: it updates a running edit, stores the value, tells the
 * binding and observers, and lays out again. The selection is kept as a segment tag and turned
 * into an index on demand against the current value, or against the value from before the edit
 * while one is running. Most steps tolerate a cell without a view, window or formatter and then do
 * less.
 */
#include "Framework/Scrubbers/HCSegmentedScrubberCell.h"

#include "Framework/Scrubbers/HCDisplaySegmentedScrubberTextFieldCell.h"

#include "Framework/Controls/HCButtonCell.h"
#include "Framework/Controls/HCTextFieldCell.h"
#include "Framework/Core/HCClass.h"
#include "Framework/Scrubbers/HCSegmentedScrubberControlInterface.h"
#include "Framework/Scrubbers/Internal/HCScrubberTableSupport.h"
#include "Framework/Scrubbers/Internal/HCScrubberValueOrder.h"
#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Framework/Timecode/HCScrubbableNumberFormatter.h"
#include "Framework/Timecode/HCTimecodeFormatter.h"
#include "Framework/Timecode/HCTimecodeFormatterDefaults.h"
#include "Framework/Timecode/HCTimecodeProtocols.h"
#include "Framework/Timecode/HCVideoTimecode.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Formatter.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/LayoutManager.h"
#include "Platform/Graphics/TextContainer.h"
#include "Platform/Graphics/TextStorage.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/Window.h"

HC_DEFINE_CLASS(HCSegmentedScrubberCell)

namespace {

// A copy the caller owns: objects (timecodes) are cloned, plain values copied.
plat::Value copiedValue(const plat::Value& value)
{
    // Without the clone, a timecode handed in or out would be shared, and changing it on one side
    // would change the other. A null value holds no object, so it falls through to the plain copy
    // below.
    if (plat::Ref<plat::Object> object = value.object())
        return plat::Value(object->clone());
    return value;
}

} // namespace

std::string_view PlaceholderStringForSegmentLayout()
{
    return "0123456789";
}

// Construction -------------------------------------------------------------------------------------

plat::Ref<HCSegmentedScrubberCell> HCSegmentedScrubberCell::create()
{
    return createTextCell("");
}

plat::Ref<HCSegmentedScrubberCell> HCSegmentedScrubberCell::createTextCell(std::string_view text)
{
    // Initialising is a separate step after makeObject, because the setup asks for a reference to
    // the cell itself (selfAs in observeFormatter) and so needs an object that a Ref already owns.
    auto cell = plat::makeObject<HCSegmentedScrubberCell>();
    cell->initTextCell(text);
    return cell;
}

plat::Ref<HCSegmentedScrubberCell> HCSegmentedScrubberCell::createImageCell(plat::Ref<plat::Image> image)
{
    auto cell = plat::makeObject<HCSegmentedScrubberCell>();
    cell->initImageCell(std::move(image));
    return cell;
}

HCSegmentedScrubberCell::~HCSegmentedScrubberCell() = default;

// The formatter comes last: commonInit resets the selection and style first, and _setupFormatter
// then goes through setFormatter, which also starts observing the new formatter.
void HCSegmentedScrubberCell::initTextCell(std::string_view text)
{
    TextFieldCell::initTextCell(text);
    commonInit();
    _setupFormatter();
}

// Unlike initTextCell this sets up no formatter. As long as there is none, scrubbableFormatter()
// is null, selectedSegmentIndex() answers -1 and moving the selection does nothing.
void HCSegmentedScrubberCell::initImageCell(plat::Ref<plat::Image> image)
{
    TextFieldCell::initImageCell(std::move(image));
    commonInit();
}

void HCSegmentedScrubberCell::commonInit()
{
    commonInitCell();
    commonInitSegmentedScrubberCell();
}

void HCSegmentedScrubberCell::commonInitCell()
{
    setBezelStyle(plat::TextFieldBezelStyle::Rounded);
    setTitle("");
    setPlaceholderString("");
    setDrawsBackground(true);
    setBezeled(true);
    // The qualified calls go straight to the base class. The cell's own setAlignment would also
    // invalidate a layout that does not exist yet.
    TextFieldCell::setAlignment(plat::TextAlignment::Center);
    setContinuous(true);
    TextFieldCell::setEditable(true);
    setSelectable(true);
    TextFieldCell::setEnabled(true);
    setScrollable(true);
    setRomanOnly(true);
}

void HCSegmentedScrubberCell::commonInitSegmentedScrubberCell()
{
    m_normalSensitivity = 1.0;
    m_coarseSensitivity = 10.0;
    m_fineSensitivity = 0.1;
    m_displayedString = {};
    m_flags.autorepeat = true;
    m_dragTolerance = 3.0;
    m_flags.scalesTextToFit = false;
    setStyle(BezelStyle);
    TextFieldCell::setAlignment(plat::TextAlignment::Center);
    _setVerticallyCentered(true);
    m_flags.editingSegment = false;
    m_flags.acceptsFirstResponderDuringEdit = false;
    m_flags.hasRollover = false;
    m_flags.isScrubbing = false;
    clearSelectedSegment();
    m_flags.performingLayout = false;
    // The helper cells are made last because createTextCell() reads the style, the scaling flag,
    // the text colour and the font, so the settings above have to be in place by then.
    resetButtonCells();
    createTextCell();
}

void HCSegmentedScrubberCell::_setupFormatter()
{
    setFormatter(HCScrubbableNumberFormatter::createWholeNumberType());
}

// Builds the helper cell that carries the text during an edit; setObjectValue writes to it and
// copies its string into the field editor. The special class is chosen when the style is a display
// style and text scales to fit, so the choice holds for the settings at the time of the call.
// Colour and font are likewise read once here. It draws no background or bezel of its own.
void HCSegmentedScrubberCell::createTextCell()
{
    plat::Ref<HCTextFieldCell> cell = isDisplayStyle() && scalesTextToFit()
        ? HCDisplaySegmentedScrubberTextFieldCell::create()
        : HCTextFieldCell::create();
    cell->setEditable(true);
    cell->setEnabled(true);
    cell->setDrawsBackground(false);
    cell->setBezeled(false);
    cell->setTextColor(textColor());
    cell->setFont(font());
    cell->setAlignment(plat::TextAlignment::Center);
    cell->setScrollable(true);
    m_textCell = cell;
}

void HCSegmentedScrubberCell::setRomanOnly(bool romanOnly)
{
    m_flags.isRomanOnly = romanOnly;
    setAllowedInputSourceLocales(romanOnly
            ? std::vector<std::string> { std::string(plat::AllRomanInputSourcesLocaleIdentifier) }
            : std::vector<std::string> {});
}

// Properties ------------------------------------------------------------------------------------------

plat::Value HCSegmentedScrubberCell::initialValue() const
{
    return copiedValue(m_initialValue);
}

// Shares its storage with the placeholder: setting an initial value replaces a placeholder set
// earlier and stops the value from being shown as one.
void HCSegmentedScrubberCell::setInitialValue(const plat::Value& value)
{
    m_initialValue = copiedValue(value);
    m_flags.useInitialValueAsPlaceholder = false;
}

// Hands out the stored value itself, where initialValue() hands out a clone, so callers should not
// modify an object they get from here.
plat::Value HCSegmentedScrubberCell::placeholderValue() const
{
    return m_flags.useInitialValueAsPlaceholder ? m_initialValue : plat::Value();
}

void HCSegmentedScrubberCell::setPlaceholderValue(const plat::Value& value)
{
    setInitialValue(value);
    // Must follow setInitialValue, which clears this flag; in the other order the placeholder
    // would never show.
    m_flags.useInitialValueAsPlaceholder = true;
}

// The segment layout is measured from the text, so a new font or alignment makes the old one
// stale.
void HCSegmentedScrubberCell::setFont(plat::Ref<plat::Font> font)
{
    invalidateLayout();
    TextFieldCell::setFont(std::move(font));
}

void HCSegmentedScrubberCell::setAlignment(plat::TextAlignment alignment)
{
    invalidateLayout();
    TextFieldCell::setAlignment(alignment);
}

// Remembers the state from before an edit. While isEditing() holds, currentObjectValue() answers
// with this value, so segment indexes are worked out against it and not against half-typed text.
void HCSegmentedScrubberCell::setPreviousValue(const plat::Value& value, std::optional<std::string> text)
{
    m_previousValue = value;
    m_previousString = std::move(text);
}

// Formatter -----------------------------------------------------------------------------------------

HCScrubbableFormatter* HCSegmentedScrubberCell::scrubbableFormatter() const
{
    return dynamic_cast<HCScrubbableFormatter*>(formatter().get());
}

// Swaps the formatter and makes the value fit it. A value the new formatter cannot show is
// replaced: switching from a timecode to a number type gives 0.0, and switching from a number to
// the timecode type gives a new timecode, while a number kept across WholeNumber and Digit
// survives. An unknown type removes the formatter but keeps the value.
void HCSegmentedScrubberCell::setFormatterType(std::int64_t type)
{
    if (formatterType() == type && formatter())
        return;
    // Read before the swap and set again after it, so that the value is laid out with the new
    // formatter; setObjectValue does not skip an equal value while the layout is invalid.
    plat::Value value = objectValue();
    plat::Ref<plat::Formatter> made;
    switch (type) {
    case NoFormatterType:
        value = plat::Value();
        break;
    case WholeNumberFormatterType:
    case DigitFormatterType: {
        auto number = HCScrubbableNumberFormatter::create();
        number->setScrubbingType(type == WholeNumberFormatterType
                ? HCScrubbableNumberFormatter::WholeNumberScrubbingType
                : HCScrubbableNumberFormatter::DigitScrubbingType);
        if (!value.isNumber())
            value = plat::Value(0.0);
        made = number;
        break;
    }
    case TimecodeFormatterType:
        made = HCTimecodeFormatter::create();
        if (!value.objectAs<HCVideoTimecode>())
            value = plat::Value(HCExtendedTimecode::create());
        break;
    default:
        break;
    }
    setFormatter(made);
    setObjectValue(value);
}

// Derived from the class of the current formatter and not stored, so it stays right when
// setFormatter is called directly. A formatter of some other class reports NoFormatterType, just
// as having none does.
std::int64_t HCSegmentedScrubberCell::formatterType() const
{
    const plat::Formatter* current = formatter().get();
    if (dynamic_cast<const HCTimecodeFormatter*>(current))
        return TimecodeFormatterType;
    if (auto* number = dynamic_cast<const HCScrubbableNumberFormatter*>(current))
        return number->scrubbingType() == HCScrubbableNumberFormatter::WholeNumberScrubbingType
            ? WholeNumberFormatterType
            : DigitFormatterType;
    return NoFormatterType;
}

// Compares identity, not settings: passing the formatter already in use does nothing, and changes
// inside it arrive through its notifications. The order matters, as the old formatter's
// observations are dropped before the swap and the new one's are added once formatter() returns
// it.
void HCSegmentedScrubberCell::setFormatter(plat::Ref<plat::Formatter> newFormatter)
{
    if (newFormatter == formatter())
        return;
    invalidateLayout();
    willRemoveFormatter();
    TextFieldCell::setFormatter(std::move(newFormatter));
    didSetFormatter();
}

void HCSegmentedScrubberCell::willRemoveFormatter()
{
    m_formatterObservations.clear();
}

void HCSegmentedScrubberCell::didSetFormatter()
{
    observeFormatter();
}

// Clearing first makes repeated calls harmless, since otherwise one notification would be handled
// twice. A timecode formatter gets two observations, one for the general format change and one for
// its own, which also carries the minimum or maximum flag.
void HCSegmentedScrubberCell::observeFormatter()
{
    m_formatterObservations.clear();
    const plat::Ref<plat::Formatter>& current = formatter();
    if (!current)
        return;
    auto& center = *plat::NotificationCenter::defaultCenter();
    // The blocks hold the cell weakly, so being registered with the notification centre does not
    // keep it alive, and a notification that comes after its end is ignored.
    plat::Weak<HCSegmentedScrubberCell> weak = selfAs<HCSegmentedScrubberCell>();
    m_formatterObservations.push_back(center.addObserver(
        HCScrubbableFormatterFormatChangedNotification, current, [weak](const plat::Notification& n) {
            if (auto cell = weak.lock())
                cell->scrubbableFormatterFormatChangedNotification(n);
        }));
    if (dynamic_cast<HCTimecodeFormatter*>(current.get()))
        m_formatterObservations.push_back(center.addObserver(
            HCTimecodeFormatterFormatChangedNotification, current, [weak](const plat::Notification& n) {
                if (auto cell = weak.lock())
                    cell->timecodeFormatterFormatChangedNotification(n);
            }));
}

void HCSegmentedScrubberCell::scrubbableFormatterFormatChangedNotification(const plat::Notification& notification)
{
    if (notification.object() != formatter())
        return;
    // The format changed, so the text and its segments did too, whether or not the value moved.
    _updateForMinMaxChangeNotification(notification);
    // Follows the clamp on purpose: setObjectValue may just have laid the text out, and this marks
    // the layout stale even when the clamp changed nothing.
    invalidateLayout();
    markControlViewNeedsDisplay();
}

void HCSegmentedScrubberCell::timecodeFormatterFormatChangedNotification(const plat::Notification& notification)
{
    if (notification.object() != formatter())
        return;
    plat::Ref<plat::Object> object = qorObjectValueContents(*this).object();
    auto* timecode = dynamic_cast<HCBasicTimecode*>(object.get());
    if (!timecode)
        return;
    auto* timecodeFormatter = dynamic_cast<HCTimecodeFormatter*>(formatter().get());
    // A negative timecode cannot stay once the formatter stops allowing negatives, so it is
    // cleared before the limits are applied.
    if (timecode->isNegative() && timecodeFormatter && !timecodeFormatter->allowsNegative())
        timecode->clearTimecode();
    const bool changed = _updateForMinMaxChangeNotification(notification);
    auto minOrMax = notification.userInfo().find(HCTimecodeFormatterMinOrMaxChangedKey);
    // When just a limit moved and the value still lies within it, the text and segments are as
    // before, so layout and redraw are skipped. If the maximum drops from 100 to 50, a value of 30
    // stops here, while a value of 80 is clamped and goes on.
    if (minOrMax != notification.userInfo().end() && minOrMax->second.boolValue() && !changed)
        return;
    invalidateLayout();
    markControlViewNeedsDisplay();
}

// Negative, zero or positive as a compares below, equal to or above b; numbers by value,
// timecodes by their own order; 0 for values that do not compare.
int compareScrubberValues(const plat::Value& a, const plat::Value& b)
{
    // With a = 3 and b = 5 the answer is -1. If either number is NaN, both comparisons fail and
    // the answer is 0, which the clamp treats as within the limit.
    if (a.isNumber() && b.isNumber()) {
        const double x = a.doubleValue(), y = b.doubleValue();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (auto timecode = a.objectAs<HCVideoTimecode>()) {
        const std::int64_t order = timecode->compare(b.object());
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    return 0;
}

// Brings the value inside the formatter's limits and tells whether it had to change. With limits 0
// and 100, a value of 120 passes the minimum test, fails the maximum test and becomes 100, and the
// answer is true. Cells in a table view are left alone, as are null values and formatters that do
// not offer a minimum. A null limit counts as no limit.
bool HCSegmentedScrubberCell::_updateForMinMaxChangeNotification(const plat::Notification&)
{
    if (isTableView(controlView().get()))
        return false;
    const plat::Value value = qorObjectValueContents(*this);
    HCScrubbableFormatter* scrubbable = scrubbableFormatter();
    if (value.isNull() || !scrubbable || !scrubbable->answersCompanion(HCScrubbableCompanion::Minimum))
        return false;
    const plat::Value minimum = scrubbable->scrubbableMinimum();
    const plat::Value maximum = scrubbable->answersCompanion(HCScrubbableCompanion::Maximum)
        ? scrubbable->scrubbableMaximum()
        : plat::Value();
    bool changed = false;
    if (!minimum.isNull() && compareScrubberValues(minimum, value) > 0) {
        // The limit is cloned so that the cell does not share a timecode object with the
        // formatter.
        setObjectValue(copiedValue(minimum));
        changed = true;
    }
    if (!maximum.isNull() && compareScrubberValues(maximum, value) < 0) {
        setObjectValue(copiedValue(maximum));
        changed = true;
    }
    return changed;
}

void HCSegmentedScrubberCell::willRequestObjectValueFromFormatter()
{
    defaultWillRequestObjectValueFromFormatter(*this);
}

void HCSegmentedScrubberCell::didRequestObjectValueFromFormatter()
{
    defaultDidRequestObjectValueFromFormatter(*this);
}

bool HCSegmentedScrubberCell::_objectValue(plat::Value* out, std::string_view text, std::string* errorDescription)
{
    // The parse is bracketed by the two hooks, and its answer is kept in a local so that the
    // closing hook runs for rejected text too. isEntryAcceptable and _validateEntryString follow
    // the same pattern.
    willRequestObjectValueFromFormatter();
    const bool answer = TextFieldCell::_objectValue(out, text, errorDescription);
    didRequestObjectValueFromFormatter();
    return answer;
}

bool HCSegmentedScrubberCell::isEntryAcceptable(std::string_view text)
{
    willRequestObjectValueFromFormatter();
    const bool answer = TextFieldCell::isEntryAcceptable(text);
    didRequestObjectValueFromFormatter();
    return answer;
}

bool HCSegmentedScrubberCell::_validateEntryString(std::string_view text, bool* uiHandled)
{
    willRequestObjectValueFromFormatter();
    const bool answer = TextFieldCell::_validateEntryString(text, uiHandled);
    didRequestObjectValueFromFormatter();
    return answer;
}

// Value -------------------------------------------------------------------------------------------------

void HCSegmentedScrubberCell::setObjectValue(const plat::Value& value)
{
    const plat::Value contents = qorObjectValueContents(*this);
    const bool same = (value.objectIf() && value.objectIf() == contents.objectIf())
        || (!value.isNull() && !contents.isNull() && value == contents);
    if (same && m_flags.isLayoutValid)
        return;
    // This method ends by laying out, so a call made from within a layout would start another one
    // inside it. Such a call is dropped and its value is not stored.
    if (m_flags.performingLayout)
        return;
    plat::Ref<plat::View> view = controlView();
    if (isEditing() && m_textCell) {
        if (!m_flags.editingSegment) {
            m_textCell->setObjectValue(value);
        } else if (HCScrubbableFormatter* scrubbable = scrubbableFormatter()) {
            const std::string text = formatter()->stringForObjectValue(value);
            // In a segment edit the field holds one segment, so its part is cut from the full
            // text. If the text is "01:02:03:04" and the formatter puts the selected segment at
            // position 3 with length 2, the field gets "02".
            const std::int64_t tag = scrubbable->segmentTagForIndex(selectedSegmentIndex(), value);
            const plat::Range range = scrubbable->substringRangeForSegmentWithTag(tag, value);
            m_textCell->setStringValue(plat::substring(text, range));
        }
        // The field editor has its own copy of the text, so changing the text cell alone would
        // leave the old text on screen.
        if (plat::Ref<plat::Window> window = view ? view->window() : nullptr)
            if (plat::Ref<plat::TextView> editor = window->fieldEditor(false, view))
                editor->setString(m_textCell->stringValue());
    }
    if (view)
        view->willChangeValueForKey("scrubberValue");
    TextFieldCell::setObjectValue(value);
    if (view) {
        // Committed after the cell has stored the value and before didChangeValueForKey, so
        // observers told of the change find the cell and the bound model already agreeing.
        if (plat::Ref<plat::Binding> binding = view->bindingNamed("value"))
            binding->commitValue(value);
        view->didChangeValueForKey("scrubberValue");
    }
    invalidateLayout();
    // Without a view the layout runs on the title rectangle of an empty rectangle.
    layoutTextAndSegmentsWithFrame(titleRectForBounds(view ? view->bounds() : plat::Rect {}), false);
    markControlViewNeedsDisplay();
}

void HCSegmentedScrubberCell::setStringValue(std::string_view text)
{
    // Ignored during an edit, so a string set from outside does not replace what the user is
    // typing; setObjectValue, by contrast, does go through.
    if (isEditing())
        return;
    TextFieldCell::setStringValue(text);
}

plat::Value HCSegmentedScrubberCell::currentObjectValue() const
{
    if (isEditing())
        return m_previousValue;
    // The cast is needed because _activeObjectValue() also records in a flag whether the real
    // value is null.
    return const_cast<HCSegmentedScrubberCell*>(this)->_activeObjectValue();
}

// Picks the value that stands for the cell: the real one, then the placeholder, then the
// formatter's default prototype. A formatter with a nil symbol gets no prototype, because
// _activeStringValue() shows that symbol in place of a value.
plat::Value HCSegmentedScrubberCell::_activeObjectValue()
{
    const plat::Value& value = objectValue();
    m_flags.hasNilValue = value.isNull();
    if (!value.isNull())
        return value;
    if (plat::Value placeholder = placeholderValue(); !placeholder.isNull())
        return placeholder;
    HCScrubbableFormatter* scrubbable = scrubbableFormatter();
    if (!scrubbable || scrubbable->answersCompanion(HCScrubbableCompanion::NilSymbol))
        return {};
    if (scrubbable->answersCompanion(HCScrubbableCompanion::DefaultObjectPrototype))
        return scrubbable->defaultObjectPrototype();
    return {};
}

// The text counterpart of _activeObjectValue(), with the same precedence of value, placeholder,
// then formatter. The default nil symbol is asked for when the formatter supports nil symbols but
// currently gives none. A placeholder without a formatter gives an empty string.
std::string HCSegmentedScrubberCell::_activeStringValue() const
{
    if (!objectValue().isNull())
        return stringValue();
    const plat::Value placeholder = placeholderValue();
    const plat::Ref<plat::Formatter>& current = formatter();
    if (!placeholder.isNull())
        return current ? current->stringForObjectValue(placeholder) : std::string();
    HCScrubbableFormatter* scrubbable = scrubbableFormatter();
    if (scrubbable && scrubbable->answersCompanion(HCScrubbableCompanion::NilSymbol)) {
        if (auto symbol = scrubbable->scrubbableNilSymbol())
            return *symbol;
        if (scrubbable->answersCompanion(HCScrubbableCompanion::DefaultNilSymbol))
            return scrubbable->defaultNilSymbol().value_or(std::string());
    }
    return {};
}

std::optional<std::string> HCSegmentedScrubberCell::_placeHolderStringformatterTypeBased() const
{
    if (formatterType() == TimecodeFormatterType)
        return std::string("--:--:--:--");
    return std::nullopt;
}

// Segment selection -------------------------------------------------------------------------------------

void HCSegmentedScrubberCell::setSelectedSegmentTag(std::int64_t tag, bool)
{
    m_selectedSegmentTag = tag;
    m_flags.hasSelection = true;
}

// Not a plain getter: when the stored tag names no segment of the current value, it is replaced by
// the formatter's default tag. For example, a tag that maps to index 4 when there are 4 segments,
// numbered 0 to 3, is out of range and gets replaced. Without a scrubbable formatter the answer is
// -1 and the tag stays as it is.
std::int64_t HCSegmentedScrubberCell::selectedSegmentIndex()
{
    HCScrubbableFormatter* scrubbable = scrubbableFormatter();
    if (!scrubbable)
        return -1;
    const plat::Value current = currentObjectValue();
    const std::int64_t index = scrubbable->segmentIndexForTag(m_selectedSegmentTag, current);
    // An index past the segments names no segment any more than a negative one does.
    if (index >= 0 && index < scrubbable->segmentCountInObjectValue(current))
        return index;
    const plat::Value& value = objectValue();
    m_selectedSegmentTag = scrubbable->defaultSelectedSegmentTagInObjectValue(value);
    return scrubbable->segmentIndexForTag(m_selectedSegmentTag, value);
}

void HCSegmentedScrubberCell::clearSelectedSegment()
{
    m_flags.hasSelection = false;
    m_flags.hasFocus = false;
    m_flags.isSegmentFocus = false;
    m_selectedSegmentTag = NoSegmentTag;
    // The control redraws and refreshes what depends on the selection. A cell without a control
    // just resets its state.
    if (auto control = std::dynamic_pointer_cast<plat::Control>(controlView()))
        control->updateCellInside(selfAs<plat::Cell>());
}

// Keeps a selection that still names a segment, unless forced. Without a scrubbable formatter the
// selection stays unchanged.
void HCSegmentedScrubberCell::setDefaultSegmentSelectionIfNecessary(bool force)
{
    if (!force && m_flags.hasSelection && m_selectedSegmentTag != NoSegmentTag && selectedSegmentIndex() >= 0)
        return;
    if (HCScrubbableFormatter* scrubbable = scrubbableFormatter())
        setSelectedSegmentTag(scrubbable->defaultSelectedSegmentTagInObjectValue(objectValue()), false);
}

// Stops at the first segment and does not wrap round; an index of 0 or -1 fails the test.
void HCSegmentedScrubberCell::moveSelectedSegmentLeft()
{
    HCScrubbableFormatter* scrubbable = scrubbableFormatter();
    const std::int64_t index = selectedSegmentIndex();
    if (scrubbable && index >= 1)
        setSelectedSegmentTag(scrubbable->segmentTagForIndex(index - 1, objectValue()), false);
}

void HCSegmentedScrubberCell::moveSelectedSegmentRight()
{
    HCScrubbableFormatter* scrubbable = scrubbableFormatter();
    const std::int64_t index = selectedSegmentIndex();
    // With 4 segments, index 3 gives 4 < 4, which fails, so the selection stays on the last one.
    // The null test on the formatter has to come first because the count is asked from it.
    if (scrubbable && index + 1 < scrubbable->segmentCountInObjectValue(objectValue()))
        setSelectedSegmentTag(scrubbable->segmentTagForIndex(index + 1, objectValue()), false);
}

void HCSegmentedScrubberCell::selectFirstSegment()
{
    if (HCScrubbableFormatter* scrubbable = scrubbableFormatter())
        setSelectedSegmentTag(scrubbable->segmentTagForIndex(0, objectValue()), false);
    // Set even when no formatter could supply a segment, so the flag alone does not prove that one
    // is selected.
    m_flags.isSegmentFocus = true;
}

void HCSegmentedScrubberCell::selectLastSegment()
{
    if (HCScrubbableFormatter* scrubbable = scrubbableFormatter())
        setSelectedSegmentTag(
            scrubbable->segmentTagForIndex(scrubbable->segmentCountInObjectValue(objectValue()) - 1, objectValue()),
            false);
    m_flags.isSegmentFocus = true;
}

// Focus and editing state ---------------------------------------------------------------------------------

bool HCSegmentedScrubberCell::isFocused() const
{
    plat::Ref<plat::View> view = controlView();
    plat::Ref<plat::Window> window = view ? view->window() : nullptr;
    return (isHighlighted() || isEditing()) && window && window->isKeyWindow();
}

// The flag alone is not enough: the view must also be in a window that has a field editor for it.
// Once the view leaves its window the cell stops counting as editing, and currentObjectValue()
// goes back to the live value.
bool HCSegmentedScrubberCell::isEditing() const
{
    if (!m_isEditing)
        return false;
    plat::Ref<plat::View> view = controlView();
    plat::Ref<plat::Window> window = view ? view->window() : nullptr;
    return window && window->fieldEditor(false, view);
}

// Null when the cell has no view or sits in one that does not implement the scrubber interface, so
// callers need to check.
HCSegmentedScrubberControlInterface* HCSegmentedScrubberCell::scrubberControl() const
{
    return dynamic_cast<HCSegmentedScrubberControlInterface*>(controlView().get());
}

void HCSegmentedScrubberCell::markControlViewNeedsDisplay() const
{
    if (plat::Ref<plat::View> view = controlView())
        view->setNeedsDisplay(true);
}
