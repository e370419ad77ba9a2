/*
 * Builds the accessory's view in code and keeps the title clear of whichever buttons show.
 * registerNib lays out the title beside a HUDButtonRow that holds the menu and inspector buttons,
 * and connects them to the controller by the names create registers. awakeFromNib starts with both
 * buttons hidden; later changes to a button's visibility or size go to the row first and then to
 * _updateTitleContraints, which reads the same button widths. The view's own width comes
 * separately from sizeToTitlebar, when the view appears and when a window resizes.
 */
#include "Framework/Controls/HCHUDTitlebarAccessoryViewController.h"

#include "Framework/Controls/HCButton.h"
#include "Framework/Controls/HCPopUpButton.h"
#include "Framework/Controls/HCTextField.h"
#include "Framework/Core/HCBundle.h"
#include "Framework/Core/HCClass.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/ButtonCell.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Nib.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

using namespace plat;

namespace {

// _updateTitleContraints writes this gap and EdgeGap out as the literals 4 and 6, so a change here
// has to be made there too.
constexpr double RowGap = 4;
constexpr double EdgeGap = 6;

// The accessory's buttons in a row from its right end: a hidden button takes no room, so the
// one left shown sits at the end.
class HUDButtonRow : public View {
    PLAT_OBJECT(HUDButtonRow, View)
public:
    static Ref<HUDButtonRow> create() { return makeObject<HUDButtonRow>(); }
    // Two small buttons give 20 + 4 + 20 = 44 by 18, one gives 20 by 18, none gives zero. The row
    // has no width or height constraint, so this is what sizes it.
    Size intrinsicContentSize() const override
    {
        double width = 0;
        double height = 0;
        for (const Ref<View>& button : subviews()) {
            if (button->isHidden())
                continue;
            width += (width > 0 ? RowGap : 0) + button->frame().size.width;
            height = std::max(height, button->frame().size.height);
        }
        return { width, height };
    }
    // Needed after a button is shown, hidden or resized, since the row doesn't watch its buttons.
    // Discarding the intrinsic size lets the constraints resize the row; the buttons are placed at
    // once in the present bounds, and again by resizeSubviewsWithOldSize if the width changes.
    void update()
    {
        invalidateIntrinsicContentSize();
        setNeedsLayout(true);
        layout();
    }
    // Walks the subviews backwards from the right edge: in a row 44 wide with two small buttons,
    // the last goes to x = 24 and the one before it to 24 - 4 - 20 = 0.
    void layout() override
    {
        double right = bounds().size.width;
        for (auto it = subviews().rbegin(); it != subviews().rend(); ++it) {
            const Ref<View>& button = *it;
            if (button->isHidden())
                continue;
            const Size size = button->frame().size;
            right -= size.width;
            button->setFrameOrigin({ right, std::round((bounds().size.height - size.height) / 2) });
            right -= RowGap;
        }
    }

protected:
    HUDButtonRow()
        : View({})
    {
        setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    void resizeSubviewsWithOldSize(Size) override { layout(); }
};
PLAT_DEFINE_CLASS(HUDButtonRow)

HUDButtonRow* rowOf(const Ref<Button>& button)
{
    // Null for a null button or one whose superview isn't a HUDButtonRow, so callers test the
    // result. The pointer is borrowed and doesn't keep the row alive.
    Ref<View> row = button ? button->superview() : nullptr;
    return dynamic_cast<HUDButtonRow*>(row.get());
}

// The title: a label in the title bar's font and light text, centred in the room it has.
Ref<HCTextField> titleLabel()
{
    Ref<HCTextField> title = HCTextField::create({});
    title->setEditable(false);
    title->setSelectable(false);
    title->setBezeled(false);
    title->setBordered(false);
    title->setDrawsBackground(false);
    title->setAlignment(TextAlignment::Center);
    title->setFont(Font::systemFontOfSize(13));
    title->setTextColor(Color::sRGB(0.87, 0.87, 0.88));
    title->setTranslatesAutoresizingMaskIntoConstraints(false);
    return title;
}

Size buttonSize(bool large)
{
    const double side = large ? 22 : 18;
    return { side + 2, side };
}

Ref<HCButton> imageButton(const Ref<Image>& image, bool large)
{
    Ref<HCButton> button = HCButton::create({ {}, buttonSize(large) });
    button->setBordered(false);
    button->setTitle("");
    button->setImage(image);
    if (Ref<ButtonCell> cell = button->buttonCell())
        cell->setImagePosition(CellImagePosition::ImageOnly);
    return button;
}

// The menu button: only its arrows show, and the HUD menu's items keep their own states, since
// they are commands rather than a choice the button displays.
Ref<HCPopUpButton> menuPopUpButton()
{
    Ref<HCPopUpButton> button = HCPopUpButton::create({ {}, buttonSize(false) });
    button->setBordered(false);
    if (Ref<PopUpButtonCell> cell = button->popUpButtonCell()) {
        cell->setUsesItemFromMenu(false);
        cell->setAltersStateOfSelectedItem(false);
        cell->setTitle("");
    }
    return button;
}

} // namespace

HC_DEFINE_CLASS(HCHUDTitlebarAccessoryViewController)

Ref<HCHUDTitlebarAccessoryViewController> HCHUDTitlebarAccessoryViewController::create(
    std::string nibName, Ref<Bundle> bundle)
{
    // Runs once, before the first controller is made here. The outlet names have to match those
    // registerNib connects, and the action name the selector awakeFromNib gives the inspector
    // button.
    staticClass().initializeOnce([] {
        const Class& cls = staticClass();
        cls.addProperty("inspectorButton", &HCHUDTitlebarAccessoryViewController::inspectorButton,
            &HCHUDTitlebarAccessoryViewController::setInspectorButton);
        cls.addProperty("menuButton", &HCHUDTitlebarAccessoryViewController::menuButton,
            &HCHUDTitlebarAccessoryViewController::setMenuButton);
        cls.addProperty("titleTextField", &HCHUDTitlebarAccessoryViewController::titleTextField,
            &HCHUDTitlebarAccessoryViewController::setTitleTextField);
        cls.addProperty("titleRightMarginConstraint", &HCHUDTitlebarAccessoryViewController::titleRightMarginConstraint,
            &HCHUDTitlebarAccessoryViewController::setTitleRightMarginConstraint);
        cls.addProperty("menuTrailingConstraint", &HCHUDTitlebarAccessoryViewController::menuTrailingConstraint,
            &HCHUDTitlebarAccessoryViewController::setMenuTrailingConstraint);
        cls.addAction(Selector("_inspect:"), &HCHUDTitlebarAccessoryViewController::_inspect);
    });
    return makeObject<HCHUDTitlebarAccessoryViewController>(std::move(nibName), std::move(bundle));
}

void HCHUDTitlebarAccessoryViewController::registerNib()
{
    Nib::registerBuilder(HCBundle(), std::string(NibName), [](NibLoading& nib) {
        Ref<View> view = nib.addTopLevelObject(View::create(makeRect(0, 0, 320, 22)));
        Ref<HCTextField> title = nib.addObject(titleLabel());
        view->addSubview(title);
        Ref<HUDButtonRow> row = nib.addObject(HUDButtonRow::create());
        view->addSubview(row);
        Ref<HCPopUpButton> menu = nib.addObject(menuPopUpButton());
        Ref<HCButton> inspector = nib.addObject(imageButton(nullptr, false));
        // The row fills from its right end, so the inspector, added last, is the rightmost and the
        // menu stands left of it.
        row->addSubview(menu);
        row->addSubview(inspector);
        // Measured from the title's trailing edge to the view's, so a larger constant moves the
        // title's end further left. The 4 is what _updateTitleContraints uses with no button
        // shown.
        Ref<LayoutConstraint> margin = view->trailingAnchor().constraintEqualToAnchor(title->trailingAnchor(), 4);
        Ref<LayoutConstraint> rowTrailing
            = view->trailingAnchor().constraintEqualToAnchor(row->trailingAnchor(), EdgeGap);
        LayoutConstraint::activateConstraints(
            { title->leadingAnchor().constraintEqualToAnchor(view->leadingAnchor(), 4),
                title->topAnchor().constraintEqualToAnchor(view->topAnchor()),
                title->bottomAnchor().constraintEqualToAnchor(view->bottomAnchor()), margin, rowTrailing,
                row->centerYAnchor().constraintEqualToAnchor(view->centerYAnchor()) });
        const Ref<Object>& owner = nib.owner();
        nib.connect(owner, "view", view);
        nib.connect(owner, "titleTextField", title);
        nib.connect(owner, "menuButton", menu);
        nib.connect(owner, "inspectorButton", inspector);
        nib.connect(owner, "titleRightMarginConstraint", margin);
        nib.connect(owner, "menuTrailingConstraint", rowTrailing);
    });
}

void HCHUDTitlebarAccessoryViewController::setTitleRightMarginConstraint(Ref<LayoutConstraint> constraint)
{
    m_titleRightMarginConstraint = std::move(constraint);
}

void HCHUDTitlebarAccessoryViewController::setMenuTrailingConstraint(Ref<LayoutConstraint> constraint)
{
    m_menuTrailingConstraint = std::move(constraint);
}

// The flag is cleared directly because setDisplayInspectorButton returns early on an unchanged
// value, and the inspector is hidden before setHUDMenu so that the row update made there already
// leaves it out. A menu or inspector setting given before this runs is lost, so both are to be set
// afterwards.
void HCHUDTitlebarAccessoryViewController::awakeFromNib()
{
    m_displayInspectorButton = false;
    Ref<HCButton> inspector = inspectorButton();
    if (inspector) {
        inspector->setEnabled(false);
        inspector->setHidden(true);
    }
    setHUDMenu(nullptr);
    _updateTitleContraints();
    if (inspector) {
        inspector->setTarget(self());
        inspector->setAction(Selector("_inspect:"));
        if (Ref<Bundle> bundle = Bundle::bundleForClass(objectClass()))
            inspector->setImage(Image::imageForResource(*bundle, "M_HUD_ShowInspector"));
    }
}

// Takes the close button's right edge and 2 more points off the window's width, stopping at zero:
// a window 300 wide whose close button ends at 20 gives 300 - 22 = 278. The origin and height stay
// as they are. Does nothing until the view is loaded and in a window.
void HCHUDTitlebarAccessoryViewController::sizeToTitlebar()
{
    Ref<View> accessory = isViewLoaded() ? view() : nullptr;
    Ref<Window> w = accessory ? accessory->window() : nullptr;
    if (!w)
        return;
    Ref<View> close = w->standardWindowButton(WindowButton::Close);
    const double width = w->frame().size.width - ((close ? maxX(close->frame()) : 0) + 2.0);
    const Rect frame = accessory->frame();
    accessory->setFrame({ frame.origin, { std::max(0.0, width), frame.size.height } });
    w->titlebarAccessoriesChanged();
}

void HCHUDTitlebarAccessoryViewController::viewWillAppear()
{
    TitlebarAccessoryViewController::viewWillAppear();
    sizeToTitlebar();
    Ref<Window> w = view()->window();
    // The width set above leaves room for the close button alone, so the other two must not show.
    for (WindowButton button : { WindowButton::Miniaturize, WindowButton::Zoom }) {
        if (Ref<View> b = w ? w->standardWindowButton(button) : nullptr)
            b->setHidden(true);
    }
    // The handler holds the controller weakly, so the observation the controller stores doesn't
    // keep it alive.
    Weak<HCHUDTitlebarAccessoryViewController> weak = selfAs<HCHUDTitlebarAccessoryViewController>();
    m_resizeObservation = NotificationCenter::defaultCenter()->addObserver(
        WindowDidResizeNotification, nullptr, [weak](const Notification& notification) {
            if (Ref<HCHUDTitlebarAccessoryViewController> controller = weak.lock())
                controller->windowDidResize(notification);
        });
}

void HCHUDTitlebarAccessoryViewController::viewWillDisappear()
{
    TitlebarAccessoryViewController::viewWillDisappear();
    m_resizeObservation.reset();
}

void HCHUDTitlebarAccessoryViewController::windowDidResize(const Notification& notification)
{
    // Any window's resize arrives here; only a window's says anything.
    if (!objectCast<Window>(notification.object()))
        return;
    sizeToTitlebar();
}

Ref<Menu> HCHUDTitlebarAccessoryViewController::HUDMenu() const
{
    return m_menu;
}

// m_menu is kept even without a button, so HUDMenu still answers. Visibility is set before the row
// and the margin are updated because both read it: with two small buttons shown, passing null
// takes the row from 44 to 20 wide and the margin from 54 to 30.
void HCHUDTitlebarAccessoryViewController::setHUDMenu(const Ref<Menu>& menu)
{
    m_menu = menu;
    if (Ref<HCPopUpButton> button = menuButton()) {
        button->setMenu(menu);
        button->setHidden(!menu);
        button->setEnabled(menu != nullptr);
        if (HUDButtonRow* row = rowOf(button))
            row->update();
    }
    _updateTitleContraints();
}

void HCHUDTitlebarAccessoryViewController::setDisplayInspectorButton(bool display)
{
    if (display == m_displayInspectorButton)
        return;
    // Changed before the margin is worked out, since _updateTitleContraints goes by this flag and
    // not by the button's hidden state.
    m_displayInspectorButton = display;
    if (Ref<HCButton> button = inspectorButton()) {
        button->setEnabled(display);
        button->setHidden(!display);
        if (HUDButtonRow* row = rowOf(button))
            row->update();
    }
    _updateTitleContraints();
}

// Counts 6 at the right edge, the shown buttons with 4 between them, and 4 before the title. Small
// buttons give 20 + 4 + 4 + 20 + 6 = 54 for both, 20 + 4 + 6 = 30 for one and 4 for none; two
// large ones give 62.
void HCHUDTitlebarAccessoryViewController::_updateTitleContraints()
{
    if (!m_titleRightMarginConstraint)
        return;
    Ref<HCPopUpButton> menu = menuButton();
    Ref<HCButton> inspector = inspectorButton();
    const bool menuShown = menu && !menu->isHidden();
    const bool inspectorShown = m_displayInspectorButton;
    const double menuWidth = menu ? menu->frame().size.width : 0;
    const double inspectorWidth = inspector ? inspector->frame().size.width : 0;
    double constant = 4;
    if (menuShown && inspectorShown)
        constant = menuWidth + 4 + 4 + inspectorWidth + 6;
    else if (inspectorShown)
        constant = inspectorWidth + 4 + 6;
    else if (menuShown)
        constant = menuWidth + 4 + 6; // the menu alone takes the right end; the title stops before it
    m_titleRightMarginConstraint->setConstant(constant);
}

void HCHUDTitlebarAccessoryViewController::_inspect(const Ref<Object>& sender)
{
    Application::shared()->sendAction(Selector("inspect:"), nullptr, sender);
}

// The text is stored only in the label, so a title given while there is no label is dropped.
void HCHUDTitlebarAccessoryViewController::_setTitle(const std::string& title)
{
    if (Ref<HCTextField> field = titleTextField())
        field->setStringValue(title);
    _updateTitleContraints();
}

void HCHUDTitlebarAccessoryViewController::setTitleFontSmoothingBackgroundColor(Ref<Color> color)
{
    if (Ref<HCTextField> field = titleTextField())
        field->setFontSmoothingBackgroundColor(std::move(color));
}

// Hidden buttons are resized too, so one shown later already has the right size. The frame changes
// before the row and the margin are updated, as both read it.
void HCHUDTitlebarAccessoryViewController::setUsesLargeMetrics(bool large)
{
    for (Ref<Button> button : { Ref<Button>(menuButton()), Ref<Button>(inspectorButton()) }) {
        if (!button)
            continue;
        button->setFrameSize(buttonSize(large));
        if (HUDButtonRow* row = rowOf(button))
            row->update();
    }
    _updateTitleContraints();
}
