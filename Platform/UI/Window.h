#pragma once

#include "Platform/Foundation/EventQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/View.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

/// Window style bits. 0x8000, 0x10000 and 0x20000 belong to the framework; this layer takes no
/// bit from 0x8000 up.
namespace WindowStyleMask {
    inline constexpr std::uint64_t Borderless = 0;
    inline constexpr std::uint64_t Titled = 1;
    inline constexpr std::uint64_t Closable = 2;
    inline constexpr std::uint64_t Miniaturizable = 4;
    inline constexpr std::uint64_t Resizable = 8;
    inline constexpr std::uint64_t UtilityWindow = 16;
    inline constexpr std::uint64_t DocModalWindow = 64;
    inline constexpr std::uint64_t NonactivatingPanel = 128;
    inline constexpr std::uint64_t TexturedBackground = 256;
    inline constexpr std::uint64_t UnifiedTitleAndToolbar = 4096;
    inline constexpr std::uint64_t HUDWindow = 8192;
} // namespace WindowStyleMask

namespace WindowLevel {
    inline constexpr std::int64_t Normal = 0;
    inline constexpr std::int64_t Floating = 3;
    inline constexpr std::int64_t PopUpMenu = 101;
} // namespace WindowLevel

enum class BackingStoreType : int { Retained = 0, Nonretained = 1, Buffered = 2 };
enum class Defer : bool { No, Yes };
enum class TitleVisibility : int { Visible = 0, Hidden = 1 };
enum class WindowButton : int { Close = 0, Miniaturize = 1, Zoom = 2 };

// Notices, posted on the default centre with the window as object.
inline constexpr std::string_view WindowDidBecomeKeyNotification = "WindowDidBecomeKeyNotification";
inline constexpr std::string_view WindowDidResignKeyNotification = "WindowDidResignKeyNotification";
inline constexpr std::string_view WindowDidBecomeMainNotification = "WindowDidBecomeMainNotification";
inline constexpr std::string_view WindowDidResignMainNotification = "WindowDidResignMainNotification";
inline constexpr std::string_view WindowDidResizeNotification = "WindowDidResizeNotification";
inline constexpr std::string_view WindowDidMoveNotification = "WindowDidMoveNotification";
inline constexpr std::string_view WindowWillCloseNotification = "WindowWillCloseNotification";
inline constexpr std::string_view WindowDidMiniaturizeNotification = "WindowDidMiniaturizeNotification";
inline constexpr std::string_view WindowDidDeminiaturizeNotification = "WindowDidDeminiaturizeNotification";
inline constexpr std::string_view WindowDidUpdateNotification = "WindowDidUpdateNotification";
inline constexpr std::string_view WindowDidChangeBackingPropertiesNotification
    = "WindowDidChangeBackingPropertiesNotification";
inline constexpr std::string_view WindowWillBeginSheetNotification = "WindowWillBeginSheetNotification";
inline constexpr std::string_view WindowDidEndSheetNotification = "WindowDidEndSheetNotification";

/// What a window asks its delegate. Every call is optional: the defaults answer as if there were
/// no delegate. A window's delegate is any object; the window uses this interface when the object
/// has it.
class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;
    /// NO keeps the window open (asked by `performClose`).
    virtual bool windowShouldClose(Window& window);
    /// May change the size the user or program resizes to.
    virtual Size windowWillResize(Window& window, Size toSize);
    virtual void windowDidResize(const Notification& notification);
    virtual void windowWillClose(const Notification& notification);
    virtual void windowDidBecomeKey(const Notification& notification);
    virtual void windowDidResignKey(const Notification& notification);
    virtual void windowDidBecomeMain(const Notification& notification);
    virtual void windowDidResignMain(const Notification& notification);
};

/// The label in a title bar that shows the window's title. It keeps the colour its text is
/// smoothed against.
class WindowTitleField : public View {
    PLAT_OBJECT(WindowTitleField, View)
public:
    static Ref<WindowTitleField> create() { return makeObject<WindowTitleField>(); }
    const std::string& stringValue() const { return m_text; }
    void setStringValue(std::string text);
    const Ref<Color>& fontSmoothingBackgroundColor() const { return m_smoothingColor; }
    void setFontSmoothingBackgroundColor(Ref<Color> color) { m_smoothingColor = std::move(color); }
    /// The width the title takes.
    double textWidth() const;
    void drawRect(const Rect& dirtyRect) override;

protected:
    WindowTitleField()
        : View({})
    {
    }

private:
    std::string m_text;
    Ref<Color> m_smoothingColor;
};

/// One of the three standard buttons of a title bar: round, with its sign drawn while the window
/// shows active controls. Clicking closes, miniaturises or zooms the window.
class WindowButtonView : public View {
    PLAT_OBJECT(WindowButtonView, View)
public:
    static Ref<WindowButtonView> create(WindowButton kind) { return makeObject<WindowButtonView>(kind); }
    WindowButton kind() const { return m_kind; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    /// Closes, miniaturises or zooms the window, as a click does; nothing while disabled.
    void performClick();
    void drawRect(const Rect& dirtyRect) override;
    void mouseDown(const Ref<Event>& event) override;
    void mouseUp(const Ref<Event>& event) override;

protected:
    explicit WindowButtonView(WindowButton kind)
        : View({})
        , m_kind(kind)
    {
    }

private:
    WindowButton m_kind {};
    bool m_enabled { true };
    bool m_pressed {};
};

/// The view at the root of every window: it holds the content view (so a content view always has
/// a superview), the title bar with its standard buttons, title field and accessories, and the
/// toolbar's strip. From the top: the title bar, the toolbar, the accessories that sit below the
/// title, then the content view. Its frame is the window's frame size at the origin, in the
/// window's base coordinates. The title bar is drawn in the light or the dark look of the
/// window's appearance.
class WindowFrameView : public View {
    PLAT_OBJECT(WindowFrameView, View)
public:
    static Ref<WindowFrameView> create(const Rect& frame) { return makeObject<WindowFrameView>(frame); }
    const Ref<View>& contentView() const { return m_contentView; }
    /// The standard button, a view in the title bar; null when the style has none.
    Ref<View> standardButton(WindowButton button) const;
    /// The title's label; null for windows without a title bar.
    const Ref<WindowTitleField>& _titleTextField() const { return m_titleField; }
    /// The height of the title bar, the toolbar strip and the accessories below the title.
    double titlebarAreaHeight() const;
    void drawRect(const Rect& dirtyRect) override;
    bool isOpaque() const override;

protected:
    explicit WindowFrameView(const Rect& frame)
        : View(frame)
    {
    }
    void resizeSubviewsWithOldSize(Size oldSize) override;

private:
    friend class Window;
    void setContentView(const Ref<View>& view);
    void layoutTitleBar();
    bool drawsDarkLook() const;

    Ref<View> m_contentView;
    Ref<View> m_buttons[3];
    Ref<WindowTitleField> m_titleField;
};

/// A window: a frame on a screen, a tree of views under its frame view, a first responder and a
/// backing store its views draw into. The window server holds a window while it is on screen;
/// otherwise its owner (a controller, the host) does. Screen coordinates are y up; the window's
/// base coordinates have the frame's bottom-left corner at (0, 0).
class Window : public Responder {
    PLAT_OBJECT(Window, Responder)
public:
    ~Window() override;

    static Ref<Window> create(const Rect& contentRect, std::uint64_t styleMask,
        BackingStoreType backing = BackingStoreType::Buffered, Defer defer = Defer::Yes,
        const Ref<Screen>& screen = nullptr);
    /// A window made from what `encodeWithCoder` wrote, as a nib makes its windows: through the
    /// window initialiser with the archived content rectangle and style mask, deferred (it gets
    /// its number when first ordered in), then the rest read in; null (and the coder's error)
    /// when the archive is damaged. Nobody sends `awakeFromNib`: a nib's loading does.
    static Ref<Window> createWithCoder(Coder& coder);
    /// Writes the content rectangle and style mask first, then the title and its visibility,
    /// level, minimum and maximum size, alpha, opacity, background colour, shadow, movability,
    /// hiding on deactivation, mouse options, appearance and the content view with its tree.
    /// Delegates, controllers, toolbars, accessories, sheets, child windows and the frame's
    /// autosave name are set by code.
    void encodeWithCoder(Coder& coder) const override;

    /// Title-bar metrics: titled windows have a 22-point title bar, others none.
    static constexpr double TitleBarHeight = 22;
    static Rect frameRectForContentRect(const Rect& contentRect, std::uint64_t styleMask);
    static Rect contentRectForFrameRect(const Rect& frameRect, std::uint64_t styleMask);
    /// These count the toolbar and the accessories below the title too.
    Rect frameRectForContentRect(const Rect& contentRect) const;
    Rect contentRectForFrameRect(const Rect& frameRect) const;

    /// The window with that number, while it has one; null otherwise.
    static Ref<Window> windowWithNumber(std::int64_t number);
    /// Every window that exists, in creation order.
    static std::vector<Ref<Window>> allWindows();

    // Geometry.
    const Rect& frame() const { return m_frame; }
    /// Moves and resizes (sizes go through the delegate's `windowWillResize` and the minimum and
    /// maximum); `display` redraws at once.
    virtual void setFrame(const Rect& frame, bool display);
    /// With `animate`, a visible window moves there in a blocking animation of
    /// `animationResizeTime` seconds, redrawing each frame.
    void setFrame(const Rect& frame, bool display, bool animate);
    /// 0.2 s for each 150 points the farthest edge moves.
    virtual double animationResizeTime(const Rect& newFrame) const;
    /// Changes made through it animate (`AnimationContext`).
    Ref<WindowAnimator> animator();
    /// Toggles between the frame the user gave it and the standard frame: the screen's visible
    /// frame, within the maximum size. Windows that cannot resize beep.
    virtual void zoom(const Ref<Object>& sender);
    /// Whether the window stands at its standard frame.
    bool isZoomed() const;
    Rect standardFrame() const;
    void setFrameOrigin(Point origin);
    void setFrameTopLeftPoint(Point topLeft);
    void setContentSize(Size size);
    /// A live resize: the user dragging an edge. The display that tracks the drag starts it,
    /// resizes with `setFrame` as the pointer moves and ends it; every view of the window hears
    /// `viewWillStartLiveResize` and `viewDidEndLiveResize`. A start while one runs, or an end
    /// without one, does nothing.
    void startLiveResize();
    void endLiveResize();
    bool inLiveResize() const { return m_inLiveResize; }

    Size minSize() const { return m_minSize; }
    void setMinSize(Size size) { m_minSize = size; }
    Size maxSize() const { return m_maxSize; }
    void setMaxSize(Size size) { m_maxSize = size; }
    /// Centres the window on its screen's visible frame, a little above the middle.
    void center();
    std::uint64_t styleMask() const { return m_styleMask; }
    virtual void setStyleMask(std::uint64_t mask);
    std::int64_t level() const { return m_level; }
    virtual void setLevel(std::int64_t level);

    // Views.
    const Ref<WindowFrameView>& frameView() const { return m_frameView; }
    const Ref<View>& contentView() const { return m_frameView->contentView(); }
    /// Replaces the content view (sized to the content rect); null removes it.
    virtual void setContentView(const Ref<View>& view);
    Ref<View> standardWindowButton(WindowButton button) const { return m_frameView->standardButton(button); }
    const std::vector<Ref<Object>>& titlebarAccessoryViewControllers() const { return m_accessories; }
    /// Takes a `TitlebarAccessoryViewController` (other objects are ignored) and puts its view in
    /// the title bar; on a visible window the controller hears its view appear.
    void addTitlebarAccessoryViewController(const Ref<Object>& controller);
    void removeTitlebarAccessoryViewControllerAtIndex(std::size_t index);
    /// Lays the title bar out again after an accessory changed its place, size or visibility.
    void titlebarAccessoriesChanged();
    const Ref<Toolbar>& toolbar() const { return m_toolbar; }
    /// Shows the toolbar's strip under the title; the window grows downwards by the strip's
    /// height, so the content keeps its size. Null removes it.
    virtual void setToolbar(const Ref<Toolbar>& toolbar);
    /// Shows or hides the toolbar.
    void toggleToolbarShown(const Ref<Object>& sender);
    /// The toolbar's items or modes changed: lays its strip out again.
    void toolbarChanged();

    // Ordering, key and main.
    /// -1 until the window server knows the window (undeferred, or first ordered in).
    std::int64_t windowNumber() const { return m_windowNumber; }
    bool isVisible() const { return m_visible; }
    virtual void orderWindow(WindowOrderingMode mode, std::int64_t relativeTo);
    virtual void orderFront(const Ref<Object>& sender);
    void orderBack(const Ref<Object>& sender);
    void orderOut(const Ref<Object>& sender);
    virtual void makeKeyAndOrderFront(const Ref<Object>& sender);
    /// Makes the window key (when it can become key), the previous key window resigning first.
    /// Key and main windows are the shared application's: without one, neither call does anything.
    virtual void makeKeyWindow();
    virtual void makeMainWindow();
    bool isKeyWindow() const;
    bool isMainWindow() const;
    virtual bool canBecomeKeyWindow() const;
    virtual bool canBecomeMainWindow() const;
    /// Whether the window's controls show active: while it is key or main.
    virtual bool _hasActiveControls() const { return isKeyWindow() || isMainWindow(); }
    /// Called at the change, after the application's key window changed; post the notices.
    virtual void becomeKeyWindow();
    virtual void resignKeyWindow();
    virtual void becomeMainWindow();
    virtual void resignMainWindow();
    /// Asks the delegate (`windowShouldClose`), then closes.
    virtual void performClose(const Ref<Object>& sender);
    /// Posts will-close, orders out and gives up key and main.
    virtual void close();
    /// Takes the window off screen into the dock (when it can miniaturise) and posts the notice.
    void miniaturize(const Ref<Object>& sender);
    void deminiaturize(const Ref<Object>& sender);
    bool isMiniaturized() const { return m_miniaturized; }
    bool hidesOnDeactivate() const { return m_hidesOnDeactivate; }
    void setHidesOnDeactivate(bool hides) { m_hidesOnDeactivate = hides; }

    // First responder.
    /// The window itself when the responder that held the place has gone.
    Ref<Responder> firstResponder() const;
    /// Null makes the window itself first responder; only the window, its views and its field
    /// editor are taken. The current one must resign and the new one accept and become; NO (and no
    /// change) otherwise. `_setFirstResponder` runs at the change. A responder may hand the focus on
    /// while it becomes (a text field to its field editor): the first responder it makes then stands.
    bool makeFirstResponder(const Ref<Responder>& responder);
    Ref<View> initialFirstResponder() const { return m_initialFirstResponder.lock(); }
    void setInitialFirstResponder(const Ref<View>& view) { m_initialFirstResponder = view; }
    /// Moves the first responder along the key-view loop (from the initial first responder when
    /// the window itself is first responder).
    void selectNextKeyView(const Ref<Object>& sender);
    void selectPreviousKeyView(const Ref<Object>& sender);
    /// Makes the first view of `view`'s key-view loop after (before) it that can become key view
    /// the first responder; nothing when there is none.
    void selectKeyViewFollowingView(const Ref<View>& view);
    void selectKeyViewPrecedingView(const Ref<View>& view);
    /// Key-downs nobody in the chain handled: keyboard-interface keys, else a beep.
    void keyDown(const Ref<Event>& event) override;
    /// Ends editing in the field editor by making the window first responder; NO when it refuses.
    bool endEditing();
    /// Ends the field editor's editing for `object` (its delegate; null: whatever it edits) for
    /// good: the editor gives up first responder, and when its delegate refuses to end, the
    /// session ends without asking. The editor is the first responder when that is a field editor
    /// (a control's own), else the window's. Nothing happens when it edits for another object.
    void endEditingFor(const Ref<Object>& object);
    /// The window's field editor, the one text view that edits for the window's text cells; made
    /// when `create` is YES and there is none yet. A search field has its own, answered for it.
    Ref<TextView> fieldEditor(bool create, const Ref<Object>& forObject);

    // Events.
    /// Routes a key or mouse event of this window to its views.
    virtual void sendEvent(const Ref<Event>& event);
    bool performKeyEquivalent(const Ref<Event>& event) override;
    /// The next queued event matching the mask, as the application's `nextEvent` (tracking loops
    /// of a window's views read through it).
    Ref<Event> nextEvent(EventMask mask, double untilDate, std::string_view mode, Dequeue dequeue);
    bool acceptsMouseMovedEvents() const { return m_acceptsMouseMoved; }
    void setAcceptsMouseMovedEvents(bool accepts) { m_acceptsMouseMoved = accepts; }
    bool ignoresMouseEvents() const { return m_ignoresMouseEvents; }
    void setIgnoresMouseEvents(bool ignores) { m_ignoresMouseEvents = ignores; }
    /// Marks the views' cursor rects stale; they are re-made (`resetCursorRects`) when next used.
    void invalidateCursorRectsForView(const Ref<View>& view);
    /// Re-makes every view's cursor rects now.
    void resetCursorRects();
    /// The cursor of the innermost view's cursor rect holding the point (base coordinates); null
    /// when none holds it or cursor rects are disabled.
    Ref<Cursor> cursorAtPoint(Point point);
    bool areCursorRectsEnabled() const { return m_cursorRectsEnabled; }
    void disableCursorRects() { m_cursorRectsEnabled = false; }
    void enableCursorRects() { m_cursorRectsEnabled = true; }

    // Look.
    const std::string& title() const { return m_title; }
    virtual void setTitle(std::string title);
    TitleVisibility titleVisibility() const { return m_titleVisibility; }
    void setTitleVisibility(TitleVisibility visibility);
    double alphaValue() const { return m_alpha; }
    void setAlphaValue(double alpha);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    /// The window background colour (the system's by default).
    Ref<Color> backgroundColor() const;
    void setBackgroundColor(Ref<Color> color);
    bool hasShadow() const { return m_hasShadow; }
    void setHasShadow(bool shadow);
    bool isMovableByWindowBackground() const { return m_movableByBackground; }
    void setMovableByWindowBackground(bool movable) { m_movableByBackground = movable; }
    bool isDocumentEdited() const { return m_documentEdited; }
    void setDocumentEdited(bool edited) { m_documentEdited = edited; }
    const Ref<Appearance>& appearance() const { return m_appearance; }
    void setAppearance(Ref<Appearance> appearance);
    Ref<Appearance> effectiveAppearance() const;
    /// Opts the window out of desktop tinting of its background; NO until set. Kept by the window
    /// server once the window has a number.
    bool hasColorSensitiveUI() const { return m_colorSensitiveUI; }
    void setHasColorSensitiveUI(bool sensitive) { m_colorSensitiveUI = sensitive; }
    /// The space the backing store holds colours in (sRGB, three components and alpha).
    Ref<ColorSpace> colorSpace() const;

    // Frame autosave, in the standard user defaults under "NSWindow Frame <name>".
    const std::string& frameAutosaveName() const { return m_autosaveName; }
    /// NO when another window uses the name. A saved frame is applied; otherwise the current one is
    /// saved. Later moves and resizes save it again. The empty name stops saving.
    bool setFrameAutosaveName(std::string name);
    void saveFrameUsingName(std::string_view name) const;
    /// NO (frame unchanged) when nothing readable is saved under the name.
    bool setFrameUsingName(std::string_view name);
    /// "x y w h sx sy sw sh": the frame and its screen's frame.
    std::string stringWithSavedFrame() const;
    /// Reads that form; NO (frame unchanged) for anything else.
    bool setFrameFromString(std::string_view text);
    static std::string frameDefaultsKey(std::string_view name);

    // Sheets and relations.
    Ref<Window> attachedSheet() const { return m_attachedSheet; }
    Ref<Window> sheetParent() const { return m_sheetParent.lock(); }
    bool isSheet() const { return !m_sheetParent.expired(); }
    /// Attaches `sheet` and shows it; `completion` gets the code `endSheet` gives.
    void beginSheet(const Ref<Window>& sheet, std::function<void(std::int64_t)> completion);
    void endSheet(const Ref<Window>& sheet, std::int64_t returnCode);
    /// A child window moves with its parent and stays ordered just above it. The parent holds
    /// its children; a child's parent is weak.
    void addChildWindow(const Ref<Window>& child, WindowOrderingMode place);
    void removeChildWindow(const Ref<Window>& child);
    const std::vector<Ref<Window>>& childWindows() const { return m_childWindows; }
    Ref<Window> parentWindow() const { return m_parentWindow.lock(); }
    Ref<Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<Object>& delegate) { m_delegate = delegate; }
    Ref<Object> windowController() const { return m_windowController.lock(); }
    void setWindowController(const Ref<Object>& controller) { m_windowController = controller; }

    // Screen and backing.
    /// The screen holding most of the window; the main screen when none does.
    Ref<Screen> screen() const;
    double backingScaleFactor() const;
    Rect convertRectToScreen(const Rect& rect) const;
    Rect convertRectFromScreen(const Rect& rect) const;
    Point convertPointToScreen(Point point) const;
    Point convertPointFromScreen(Point point) const;
    /// Where the pointer is now, in base coordinates, whatever events are still queued.
    Point mouseLocationOutsideOfEventStream() const { return convertPointFromScreen(Event::currentMouseLocation()); }
    Rect convertRectToBacking(const Rect& rect) const;
    Rect convertRectFromBacking(const Rect& rect) const;
    Rect backingAlignedRect(const Rect& rect, AlignmentOptions options) const;
    /// Tells the window that its screen or that screen's scale changed; posts the backing
    /// properties notice when the scale did change and redraws.
    void screenConfigurationChanged();

    // Drawing.
    /// Redraws the marked parts of the views and hands the pixels to the window server.
    void displayIfNeeded();
    /// Redraws everything.
    void display();
    bool viewsNeedDisplay() const { return !isEmpty(m_invalidRect); }
    /// The backing store (device pixels, made on first drawing); null before.
    const Ref<Bitmap>& backingStore() const { return m_backing; }
    /// Draws the window now and writes its backing store as PNG.
    [[nodiscard]] bool snapshot(const std::string& path, Error* error = nullptr);
    /// Stops flushing to the window server until the returned guard goes; drawing goes on.
    class RedrawSuspension {
    public:
        explicit RedrawSuspension(Window& window);
        ~RedrawSuspension();
        RedrawSuspension(const RedrawSuspension&) = delete;
        RedrawSuspension& operator=(const RedrawSuspension&) = delete;

    private:
        Ref<Window> m_window;
    };

    /// Sends `WindowDidUpdateNotification`; the application calls it after events.
    virtual void update();

    std::string description() const override;

    // Accessibility: a window element with its title-bar parts, toolbar and content as children.
    std::vector<std::string> accessibilityAttributeNames() override;
    Value accessibilityAttributeValue(std::string_view attribute) override;
    std::vector<std::string> accessibilityActionNames() override;
    /// Raise brings the window front.
    void accessibilityPerformAction(std::string_view action) override;
    bool accessibilityIsIgnored() override { return false; }
    Ref<Object> accessibilityHitTest(Point point) override;
    /// The focused element of the first responder, else the window.
    Ref<Object> accessibilityFocusedUIElement() override;

protected:
    Window(const Rect& contentRect, std::uint64_t styleMask, BackingStoreType backing, Defer defer,
        const Ref<Screen>& screen);
    void init(Defer defer);

    /// For the `createWithCoder` of a window class: makes a `W` through its window initialiser
    /// with the archived content rectangle and style mask, runs `init`, then `initWithCoder`.
    template <class W> static Ref<W> makeWithCoder(Coder& coder)
    {
        const std::optional<std::pair<Rect, std::uint64_t>> shape = decodeShape(coder);
        if (!shape)
            return nullptr;
        Ref<W> window = makeObject<W>(shape->first, shape->second, BackingStoreType::Buffered, Defer::Yes, nullptr);
        // Through the base, so a subclass's own `initWithCoder` (protected there) runs virtually.
        Window& made = *window;
        made.init(Defer::Yes);
        return made.initWithCoder(coder) ? window : nullptr;
    }
    /// Reads what follows the content rectangle and style mask into the new window; NO when the
    /// archive is damaged. Subclasses read their own part after their superclass's.
    virtual bool initWithCoder(Coder& coder);

    /// Runs at each first-responder change, after the old one resigned and the new one accepted;
    /// sets the responder (null: the window itself). Subclasses post their notices around it.
    virtual void _setFirstResponder(const Ref<Responder>& responder);
    /// Runs when the window itself becomes first responder without a request (the first
    /// responder left the window).
    virtual void _resetFirstResponder();
    /// Keyboard-interface keys, for key-downs that reached the window: Tab and Shift-Tab (or
    /// back-tab) step through the key views, the space bar sends `performClick:` to the first
    /// object of the chain from the first responder that answers it. YES when handled.
    virtual bool _processKeyboardUIKey(const Ref<Event>& event);
    /// Whether a left click on `hit` (may be null) makes the window key; YES by default.
    virtual bool becomesKeyOnClick(const View* hit) const;

private:
    friend class View;
    friend class Application;

    /// The content rectangle and style mask of a window archive; none (and the coder's error)
    /// when they are missing or absurd.
    static std::optional<std::pair<Rect, std::uint64_t>> decodeShape(Coder& coder);
    WindowDelegate* delegateInterface() const;
    /// The view the key-view loop steps from: the first responder, or the view a field editor
    /// edits for.
    Ref<View> currentKeyView() const;
    // Tracking areas (PointerTracking.cpp): the entered, exited, moved and cursor-update events a
    // pointer event (or a window entry or exit) causes; and the same for the pointer at rest, when
    // the window's key state changes.
    void trackPointer(const Ref<Event>& event);
    void trackPointerAtRest();
    void deliverTrackingChanges(const Ref<Event>& cause, Point location, bool pointerInside);
    void ensureWindowNumber();
    void invalidate(const Rect& baseRect);
    void drawView(View& view, GraphicsContext& context, const Rect& baseDirty);
    void flush();
    void viewLeftWindow(View& view);
    void saveAutosaveFrame() const;
    void postNotice(std::string_view name);
    void tellAccessories(bool appearing, bool did);
    void placeContentView();

    Rect m_frame;
    std::uint64_t m_styleMask {};
    std::int64_t m_level { WindowLevel::Normal };
    std::int64_t m_windowNumber { -1 };
    Ref<WindowFrameView> m_frameView;
    Weak<Responder> m_firstResponder;
    Weak<View> m_initialFirstResponder;
    Weak<View> m_mouseDownView;
    Weak<Object> m_delegate;
    Weak<Object> m_windowController;
    Ref<Window> m_attachedSheet;
    std::vector<Ref<Window>> m_childWindows;
    Weak<Window> m_parentWindow;
    Weak<Window> m_sheetParent;
    std::function<void(std::int64_t)> m_sheetCompletion;
    std::vector<Ref<Object>> m_accessories;
    Ref<Toolbar> m_toolbar;
    Ref<TextView> m_fieldEditor;
    Size m_minSize;
    Size m_maxSize { 10000, 10000 };
    std::string m_title;
    std::string m_autosaveName;
    TitleVisibility m_titleVisibility {};
    double m_alpha { 1 };
    double m_lastBackingScale {};
    Ref<Color> m_backgroundColor;
    Ref<Appearance> m_appearance;
    Ref<Bitmap> m_backing;
    Rect m_invalidRect;
    int m_redrawSuspensions {};
    bool m_visible {};
    bool m_inLiveResize {};
    bool m_miniaturized {};
    bool m_opaque { true };
    bool m_hasShadow { true };
    bool m_movableByBackground {};
    bool m_documentEdited {};
    bool m_hidesOnDeactivate {};
    bool m_acceptsMouseMoved {};
    bool m_ignoresMouseEvents {};
    bool m_cursorRectsEnabled { true };
    bool m_cursorRectsValid {};
    bool m_colorSensitiveUI {};
    // The frame before `zoom` took the window to its standard frame; empty when not zoomed.
    Rect m_userFrame;
};

} // namespace plat
