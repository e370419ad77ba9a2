/*
 * Turns what arrives on the X connection into platform events on the shared queue and into calls
 * on the window server's client. Events are drained one by one, those set aside during a wait
 * before newer ones, and dispatched by type to a handler. Core and XInput 2 pointer events are
 * both reduced to a PointerInput, so clicks, moves and scrolls take the same path whichever
 * reported them. The handlers share the last X timestamp, the held buttons, the last pointer
 * position and the window that has or was asked to take the focus, so events must be handled in
 * the order they came. In the other direction, followUILayer brings the application's cursor, key
 * window and pasteboard to the X server.
 */
#include "Platform/Display/X11/Internal/X11State.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/EventQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/Cursor.h"

#include "Platform/Display/X11/Internal/XKBHeader.h"
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <poll.h>

#include <chrono>
#include <climits>
#include <cmath>

namespace plat {

using namespace x11;

namespace {

    // A scroll of one wheel click moves this many points where the device reports precise deltas.
    constexpr double PointsPerScrollStep = 10;
    // Presses closer than this in time (milliseconds) and space (pixels) count as one multiple click.
    constexpr xcb_timestamp_t MultipleClickTime = 400;
    constexpr double MultipleClickDistance = 4;

    // Signed 16.16 fixed point: the low 16 bits are the fraction, so 98304 gives 98304 / 65536 =
    // 1.5.
    double fixed1616(xcb_input_fp1616_t value)
    {
        return value / 65536.0;
    }

    // The fraction is unsigned and adds to the integral part even below zero: -1.5 comes as
    // integral -2 and frac 2147483648, which gives -2 + 0.5.
    double fixed3232(const xcb_input_fp3232_t& value)
    {
        return value.integral + value.frac / 4294967296.0;
    }

    // The valuators an XInput event carries: numbers and values, in mask order.
    std::map<std::uint16_t, double> valuators(
        const std::uint32_t* mask, int maskLength, const xcb_input_fp3232_t* values)
    {
        std::map<std::uint16_t, double> out;
        int index = 0;
        for (int word = 0; word < maskLength; ++word) {
            for (int bit = 0; bit < 32; ++bit) {
                // Values are packed: there is one for each set bit and none for clear ones, so the
                // index moves on set bits alone. A first mask word of binary 1101 gives valuators
                // 0, 2 and 3 the values 0, 1 and 2 of the array.
                if (mask[word] & (1u << bit))
                    out[static_cast<std::uint16_t>(word * 32 + bit)] = fixed3232(values[index++]);
            }
        }
        return out;
    }

    // The platform's bit for an X button: left, right, then the others from bit 2 (middle, back, forward).
    std::uint64_t buttonBit(std::uint32_t button)
    {
        switch (button) {
        case 1:
            return MouseButton::Left;
        case 3:
            return MouseButton::Right;
        case 2:
            return 1u << 2;
        default:
            // Button 8 gives bit 3 and button 9 bit 4, following the middle button's bit 2.
            // Buttons 4 to 7 are wheel steps and give 0, so they can't count as held; the upper
            // bound keeps the shift inside 64 bits.
            return button >= 8 && button < 40 ? std::uint64_t(1) << (button - 5) : 0;
        }
    }

    EventType buttonEventType(std::uint32_t button, bool press)
    {
        if (button == 1)
            return press ? EventType::LeftMouseDown : EventType::LeftMouseUp;
        if (button == 3)
            return press ? EventType::RightMouseDown : EventType::RightMouseUp;
        return press ? EventType::OtherMouseDown : EventType::OtherMouseUp;
    }

    // The time stamped on platform events, which follows a virtual clock if one is installed. It
    // is unrelated to lastTime, which is the X server's own millisecond count and is what X
    // requests and click timing use.
    double now()
    {
        return Clock::current().monotonic();
    }

} // namespace

// MARK: - Reading events

EventPointer X11Display::State::nextEvent()
{
    // Events set aside were read earlier than what the connection still holds, so they go first to
    // keep the order of arrival.
    if (!asideEvents.empty()) {
        EventPointer event = std::move(asideEvents.front());
        asideEvents.pop_front();
        return event;
    }
    return EventPointer(xcb_poll_for_event(connection));
}

// True means that an event was queued or that the descriptor became ready. The latter can also be
// a reply or a hang-up, so callers still have to look for an event and must be ready to find none.
bool X11Display::State::waitForReadable(double seconds)
{
    xcb_flush(connection);
    // xcb may already have read events off the socket, for instance while it waited for a reply.
    // The descriptor then has nothing to report, and poll would sleep although an event is there.
    if (EventPointer queued { xcb_poll_for_queued_event(connection) }) {
        asideEvents.push_back(std::move(queued));
        return true;
    }
    if (xcb_connection_has_error(connection))
        return false;
    // A timeout of -1 waits without limit, which is what an infinite number of seconds asks for.
    // Finite times are rounded up to whole milliseconds: 0.0004 seconds becomes 1, where rounding
    // down to 0 would make a waiting caller spin. The cap keeps large values inside an int.
    int timeout = -1;
    if (std::isfinite(seconds))
        timeout = seconds <= 0 ? 0 : static_cast<int>(std::min(std::ceil(seconds * 1000), double(INT_MAX)));
    pollfd descriptor { xcb_get_file_descriptor(connection), POLLIN, 0 };
    return poll(&descriptor, 1, timeout) > 0;
}

// Takes the first matching event out of the stream and leaves the others in asideEvents, in order,
// for nextEvent to deliver later. The event returned does not pass through handle, so the caller
// has to do whatever it calls for. Null means that the time ran out or the connection failed.
EventPointer X11Display::State::waitForEvent(
    const std::function<bool(const xcb_generic_event_t&)>& matches, double seconds)
{
    for (auto it = asideEvents.begin(); it != asideEvents.end(); ++it) {
        if (matches(**it)) {
            EventPointer found = std::move(*it);
            asideEvents.erase(it);
            return found;
        }
    }
    // A real wait on the X server, bounded: its replies do not follow any virtual clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    xcb_flush(connection);
    for (;;) {
        while (EventPointer event { xcb_poll_for_event(connection) }) {
            if (matches(*event))
                return event;
            asideEvents.push_back(std::move(event));
        }
        // Looked at after the events already received have been read, so a match that came before
        // the connection broke is still found.
        if (xcb_connection_has_error(connection))
            return nullptr;
        // Worked out anew on each pass, so wake-ups by unrelated traffic use up the time allowed
        // instead of starting it again.
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return nullptr;
        waitForReadable(left);
    }
}

xcb_timestamp_t X11Display::State::serverTime()
{
    // The time of the latest event is good enough. The round trip below is for when no event has
    // brought a time yet.
    if (lastTime)
        return lastTime;
    // Appending nothing to a property still makes the X server report the time.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, helper, atoms.TIME_PROPERTY, XCB_ATOM_STRING, 8, 0, "");
    const xcb_window_t window = helper;
    const xcb_atom_t atom = atoms.TIME_PROPERTY;
    // The matching notice is consumed here and does not reach handleProperty, so its time has to
    // be stored by hand. Other events that come in during the wait are set aside.
    if (EventPointer event = waitForEvent(
            [&](const xcb_generic_event_t& e) {
                const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(e);
                return (e.response_type & 0x7F) == XCB_PROPERTY_NOTIFY && property.window == window
                    && property.atom == atom;
            },
            1.0))
        lastTime = reinterpret_cast<const xcb_property_notify_event_t&>(*event).time;
    // Without an answer within the second, XCB_CURRENT_TIME lets the X server put in its own time.
    return lastTime ? lastTime : XCB_CURRENT_TIME;
}

bool X11Display::State::processEvents()
{
    // Once lost, the connection stays lost: later calls return at once, and the message below is
    // logged a single time.
    if (connectionLost)
        return false;
    xcb_flush(connection);
    bool handled = false;
    while (EventPointer event = nextEvent()) {
        handle(*event);
        handled = true;
    }
    // Checked after the loop, so events received before the connection broke are still handled,
    // and the result still tells of them.
    if (xcb_connection_has_error(connection)) {
        connectionLost = true;
        log("The connection to the X display \"" + displayName + "\" was lost.");
    }
    return handled;
}

void X11Display::State::post(Event::Fields fields)
{
    EventQueue::shared().postEvent(Event::create(std::move(fields)));
}

void X11Display::State::handle(const xcb_generic_event_t& event)
{
    // The high bit marks events sent by another client rather than made by the X server. It is
    // masked off so that both kinds take the same branch; handleConfigure reads it again from the
    // event, because there the difference matters.
    const std::uint8_t type = event.response_type & 0x7F;
    switch (type) {
    case 0:
        // Errors of requests whose window went meanwhile; nothing to do about them.
        return;
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        handleKey(type == XCB_KEY_PRESS, reinterpret_cast<const xcb_key_press_event_t&>(event));
        return;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        const auto& e = reinterpret_cast<const xcb_button_press_event_t&>(event);
        lastTime = e.time;
        const PointerInput input { type == XCB_BUTTON_PRESS ? PointerInput::Kind::Press : PointerInput::Kind::Release,
            e.detail, e.event, double(e.event_x), double(e.event_y), double(e.root_x), double(e.root_y), e.state };
        // Buttons 4 to 7 are wheel steps. The press makes the scroll and the release is dropped;
        // neither reaches handlePointer, so a wheel step can't disturb the held buttons or the
        // click count.
        if (e.detail >= 4 && e.detail <= 7) {
            if (type == XCB_BUTTON_PRESS)
                wheelClick(input);
            return;
        }
        handlePointer(input);
        return;
    }
    case XCB_MOTION_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
        lastTime = e.time;
        handlePointer({ PointerInput::Kind::Motion, 0, e.event, double(e.event_x), double(e.event_y), double(e.root_x),
            double(e.root_y), e.state });
        return;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
        const auto& e = reinterpret_cast<const xcb_focus_in_event_t&>(event);
        handleFocus(type == XCB_FOCUS_IN, e.event, e.mode, e.detail);
        return;
    }
    case XCB_EXPOSE: {
        const auto& e = reinterpret_cast<const xcb_expose_event_t&>(event);
        // Exposed parts come back from the backing store; the window is not drawn again.
        if (WindowEntry* w = entry(numberOf(e.window)))
            upload(*w, { e.x, e.y, e.width, e.height });
        return;
    }
    case XCB_CONFIGURE_NOTIFY:
        handleConfigure(reinterpret_cast<const xcb_configure_notify_event_t&>(event));
        return;
    case XCB_MAP_NOTIFY:
        // A map notice can arrive after the request to show the window was withdrawn. Copying
        // mapRequested instead of setting true keeps such a late notice from marking the window as
        // shown.
        if (WindowEntry* w = entry(numberOf(reinterpret_cast<const xcb_map_notify_event_t&>(event).window)))
            w->mapped = w->mapRequested;
        return;
    case XCB_UNMAP_NOTIFY:
        if (WindowEntry* w = entry(numberOf(reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window)))
            w->mapped = false;
        return;
    case XCB_REPARENT_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        // handleConfigure compares this with the root window to tell whether a window manager's
        // frame surrounds the window, and so what its reported position is relative to.
        if (WindowEntry* w = entry(numberOf(e.window)))
            w->parent = e.parent;
        return;
    }
    case XCB_CLIENT_MESSAGE:
        handleClientMessage(reinterpret_cast<const xcb_client_message_event_t&>(event));
        return;
    case XCB_PROPERTY_NOTIFY:
        handleProperty(reinterpret_cast<const xcb_property_notify_event_t&>(event));
        return;
    case XCB_SELECTION_REQUEST:
        handleSelectionRequest(reinterpret_cast<const xcb_selection_request_event_t&>(event));
        return;
    case XCB_SELECTION_CLEAR:
        handleSelectionClear(reinterpret_cast<const xcb_selection_clear_event_t&>(event));
        return;
    case XCB_GE_GENERIC:
        handleGeneric(event);
        return;
    default:
        break;
    }
    // Extension event codes are handed out by the X server at run time, so they can't be case
    // labels. Each is the extension's first code plus a fixed offset, which has a meaning just
    // when the extension is present. XKB uses a single code for its events and tells them apart in
    // handleXKB.
    if (type == xkbEvent) {
        handleXKB(event);
    } else if (xfixes && type == xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
        if (e.selection == atoms.CLIPBOARD)
            selectionOwnerChanged(e.owner);
    } else if (randr
        && (type == randrEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == randrEvent + XCB_RANDR_NOTIFY)) {
        screensChanged();
    } else if (shm && type == shmEvent + XCB_SHM_COMPLETION) {
        // The X server has finished reading this segment, so its memory may be written again. The
        // notice is matched by segment and not by window.
        const std::uint32_t segment = reinterpret_cast<const xcb_shm_completion_event_t&>(event).shmseg;
        for (auto& [number, w] : windows) {
            if (w.shared.segment == segment)
                w.shared.busy = false;
        }
    }
}

// MARK: - Windows moved, closed, focused

void X11Display::State::handleConfigure(const xcb_configure_notify_event_t& event)
{
    // A change of the root window means that the size of the whole X screen changed.
    if (event.window == screen->root) {
        screensChanged();
        return;
    }
    const std::int64_t number = numberOf(event.window);
    WindowEntry* e = entry(number);
    if (!e)
        return;
    const bool synthetic = event.response_type & 0x80;
    // The difference from the request's sequence number is taken as signed so that the comparison
    // survives the 32-bit counter wrapping. Event 10 against request 12 gives -2 and is dropped;
    // event 5 against request 4294967294 gives 7 and counts as newer.
    const std::uint32_t sequence = reinterpret_cast<const xcb_generic_event_t&>(event).full_sequence;
    // Made before the X server saw our last request: that request says where the window goes.
    if (static_cast<std::int32_t>(sequence - e->requestSequence) < 0)
        return;
    XRect geometry { event.x, event.y, event.width, event.height };
    // By the ICCCM, notices sent by the window manager carry root coordinates, while real ones are
    // relative to the parent. Only a real one for a window inside a frame therefore needs the
    // extra round trip.
    if (!synthetic && e->parent != screen->root) {
        // Inside a window manager's frame the position is the frame's business: ask where it is.
        Reply<xcb_translate_coordinates_reply_t> root(xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, event.window, screen->root, 0, 0), nullptr));
        // No reply usually means that the window went meanwhile; what is known of it is left
        // untouched.
        if (!root)
            return;
        geometry.x = root->dst_x;
        geometry.y = root->dst_y;
    }
    e->geometry = geometry;
    // Several of our requests can be under way at once. One that comes back also settles the older
    // ones: with A, B and C requested, the arrival of B removes A and B and leaves C. The client
    // is not told, since the change came from our side.
    if (auto asked = std::find(e->requested.begin(), e->requested.end(), geometry); asked != e->requested.end()) {
        // One of ours coming back.
        e->requested.erase(e->requested.begin(), asked + 1);
        return;
    }
    // This geometry is none that we asked for, so somebody else had the last word and the pending
    // requests no longer say where the window will be.
    e->requested.clear();
    // Compared in X pixels, so a frame that converts to the very same rectangle is not reported as
    // a change.
    if (geometry == layout.coordinates.toX(e->frame))
        return;
    // The window manager (or the user through it) moved or resized the window.
    e->frame = layout.coordinates.toPlatform(geometry);
    WindowServer::client().windowFrameChanged(number, e->frame);
}

void X11Display::State::handleClientMessage(const xcb_client_message_event_t& event)
{
    // Format 32 is what makes reading data32 valid. For these protocols the first item is the
    // protocol's atom, and for a close request the second is its time.
    if (event.type != ewmh.WM_PROTOCOLS || event.format != 32)
        return;
    const xcb_atom_t protocol = event.data.data32[0];
    if (protocol == atoms.WM_DELETE_WINDOW) {
        lastTime = event.data.data32[1];
        // The client is merely asked; nothing is destroyed here, so the application can refuse or
        // first offer to save.
        if (const std::int64_t number = numberOf(event.window))
            WindowServer::client().windowCloseRequested(number);
    } else if (ewmhReady && protocol == ewmh._NET_WM_PING) {
        // The ping goes back to the root window with its data unchanged and just the window
        // replaced, as EWMH lays down. Window managers take a missing answer as a sign that the
        // program hangs.
        xcb_client_message_event_t pong = event;
        pong.window = screen->root;
        xcb_send_event(connection, 0, screen->root,
            XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
            reinterpret_cast<const char*>(&pong));
    }
}

void X11Display::State::handleFocus(bool in, xcb_window_t window, std::uint8_t mode, std::uint8_t detail)
{
    // Keyboard grabs, such as those for a window manager's shortcuts, move the focus for a moment
    // and give it back. The pointer detail concerns focus that follows the pointer, and the
    // inferior detail a move between a window and its own child. None of these changes which
    // window is active.
    if (mode == XCB_NOTIFY_MODE_GRAB || mode == XCB_NOTIFY_MODE_UNGRAB || detail == XCB_NOTIFY_DETAIL_POINTER
        || detail == XCB_NOTIFY_DETAIL_INFERIOR)
        return;
    const std::int64_t number = numberOf(window);
    if (!number)
        return;
    if (in) {
        // The flag makes activation and deactivation alternate: moving between our own windows
        // posts neither, and coming back from another program posts activation once, before the
        // window itself is reported.
        if (focusElsewhere) {
            focusElsewhere = false;
            post(Event::otherEvent(
                EventType::PlatformDefined, {}, 0, now(), 0, PlatformDefinedSubtype::ApplicationActivated, 0, 0)
                     ->fields());
        }
        // Focus that followUILayer asked for is not reported, because the client chose that window
        // itself. Focus given by the user or the window manager is, unless the window is already
        // the key window.
        const bool asked = number == focusRequested;
        focusRequested = number;
        if (!asked && number != WindowServer::client().keyWindowNumber())
            WindowServer::client().windowActivated(number);
        return;
    }
    // Where the keyboard went decides: to another program deactivates us; to nobody (the window
    // went) or to another window of ours does not.
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (!focus || numberOf(focus->focus) || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT
        || focus->focus == screen->root || focusElsewhere)
        return;
    focusElsewhere = true;
    focusRequested = 0;
    post(Event::otherEvent(
        EventType::PlatformDefined, {}, 0, now(), 0, PlatformDefinedSubtype::ApplicationDeactivated, 0, 0)
             ->fields());
}

void X11Display::State::handleProperty(const xcb_property_notify_event_t& event)
{
    lastTime = event.time;
    if (event.window != screen->root) {
        continueTransfer(event);
        return;
    }
    // The resource manager property holds "Xft.dpi", so a change there can alter the scale, and
    // with it the screens' frames in points.
    if (event.atom == XCB_ATOM_RESOURCE_MANAGER || (ewmhReady && event.atom == ewmh._NET_WORKAREA))
        screensChanged();
    else if (event.atom == atoms.XKB_RULES_NAMES)
        readKeyboardLayout();
    else if (ewmhReady && event.atom == ewmh._NET_SUPPORTING_WM_CHECK) {
        // The window manager was started, replaced or stopped. It is read before the screens are
        // brought up to date, because the work area is published by it.
        readWindowManager();
        screensChanged();
    } else if (ewmhReady && event.atom == ewmh._NET_CLIENT_LIST_STACKING)
        followWindowManagerStacking();
}

// Compares the cursor and the key window with what the X server was last told, so those two send
// requests just when something changed.
bool X11Display::State::followUILayer()
{
    // The cursor of the window under the pointer, which the application sets as the pointer moves.
    Ref<Cursor> cursor = Cursor::currentCursor();
    // The shown cursor is held weakly: once freed it reads as null, so a new cursor that happens
    // to get the same address is not taken for it.
    if (cursor.get() != shownCursor.lock().get()) {
        shownCursor = cursor;
        shownXCursor = cursor ? cursorFor(*cursor) : XCB_NONE;
        for (const auto& [number, w] : windows) {
            if (w.window)
                applyCursor(w.window);
        }
    }
    // The key window takes the keyboard, unless another program has it: then the user chooses.
    const std::int64_t key = WindowServer::client().keyWindowNumber();
    if (key != focusRequested) {
        // Noted before the checks, so a change of key window is acted on once, whether or not a
        // request goes out.
        focusRequested = key;
        const WindowEntry* e = entry(key);
        if (e && e->window && e->mapRequested && !e->role.overrideRedirect && !focusElsewhere) {
            // A window manager is asked rather than bypassed, since it keeps its own record of the
            // active window; the timestamp lets it judge whether the request is stale. Without
            // one, the focus is set directly.
            if (windowManager && ewmhReady)
                xcb_ewmh_request_change_active_window(&ewmh, screenNumber, e->window,
                    XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL, lastTime ? lastTime : XCB_CURRENT_TIME, XCB_NONE);
            else
                xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, e->window, XCB_CURRENT_TIME);
        }
    }
    followPasteboard();
    return false;
}

// MARK: - Keys

void X11Display::State::handleKey(bool press, const xcb_key_press_event_t& event)
{
    lastTime = event.time;
    const std::optional<std::uint16_t> virtualCode = virtualKeyCode(event.detail);
    const std::optional<KeyCodeEntry> tableEntry = virtualCode ? keyCodeEntry(*virtualCode) : std::nullopt;
    // Modifier keys change the flags, which XKB reports; keys without a code are not ours to name.
    if (!tableEntry || tableEntry->kind == KeyCodeEntry::Kind::None)
        return;
    bool repeat = false;
    if (press) {
        // A press of a key already down is a repeat: press, press, release gives isARepeat false,
        // then true, then one KeyUp. This relies on no release arriving between repeats, as that
        // would make the next press look new.
        repeat = keysDown[event.detail];
        keysDown[event.detail] = true;
    } else {
        keysDown.erase(event.detail);
    }
    const x11::Keyboard::Text text = keyboard.text(event.detail, *virtualCode);
    const std::int64_t number = numberOf(event.event);
    // Key events carry the pointer's position too. The kind is a filler here: locationIn reads
    // just the window and the coordinates.
    PointerInput at { PointerInput::Kind::Motion, 0, event.event, double(event.event_x), double(event.event_y),
        double(event.root_x), double(event.root_y), event.state };
    Event::Fields fields;
    fields.type = press ? EventType::KeyDown : EventType::KeyUp;
    fields.locationInWindow = locationIn(number, at);
    fields.windowNumber = number;
    fields.modifierFlags = modifierFlags(event.state) | keyFlags(*virtualCode, text.units);
    fields.timestamp = now();
    fields.characters = text.characters;
    fields.charactersIgnoringModifiers = text.charactersIgnoringModifiers;
    fields.keyCode = *virtualCode;
    fields.isARepeat = repeat;
    // The flags that keyFlags adds describe this one key and stay with its event. What is recorded
    // as current are the modifiers alone; otherwise they would leak into later events such as
    // those of rawMotion.
    Event::setCurrentModifierFlags(modifierFlags(event.state));
    post(std::move(fields));
}

void X11Display::State::handleXKB(const xcb_generic_event_t& event)
{
    // The second byte holds the XKB event's kind, where core events have their detail.
    const std::uint8_t kind = reinterpret_cast<const std::uint8_t*>(&event)[1];
    switch (kind) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
        if (reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t&>(event).deviceID != keyboard.deviceId())
            return;
        [[fallthrough]];
    case XCB_XKB_MAP_NOTIFY:
        keyboard.reload();
        readKeyboardLayout();
        return;
    case XCB_XKB_STATE_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
        lastTime = e.time;
        const std::uint32_t group = keyboard.group();
        // Base, latched and locked parts are passed separately because the keymap's state is
        // computed from them. The group is compared before and after, so the layout is read again
        // just when the active one changed.
        keyboard.updateState(e.baseMods, e.latchedMods, e.lockedMods, e.baseGroup, e.latchedGroup, e.lockedGroup);
        if (keyboard.group() != group)
            readKeyboardLayout();
        const ModifierFlags now_ = modifierFlags(e.mods);
        // XKB also reports changes that leave the platform's flags as they were, such as a switch
        // of group; these must not become FlagsChanged events.
        if (now_ == flags)
            return;
        flags = now_;
        Event::setCurrentModifierFlags(flags);
        Event::Fields fields;
        fields.type = EventType::FlagsChanged;
        fields.windowNumber = focusRequested;
        fields.locationInWindow = Event::currentMouseLocation();
        // The mouse location is in screen coordinates and becomes relative to the focus window
        // here. With no such window it stays a screen location.
        if (std::optional<Rect> frame = frameOf(focusRequested))
            fields.locationInWindow
                = { fields.locationInWindow.x - frame->origin.x, fields.locationInWindow.y - frame->origin.y };
        fields.modifierFlags = flags;
        fields.timestamp = now();
        // A change made without a key, or by a key that has no virtual code, is reported with code
        // 0.
        fields.keyCode = virtualKeyCode(e.keycode).value_or(0);
        post(std::move(fields));
        return;
    }
    default:
        return;
    }
}

// MARK: - The pointer

Point X11Display::State::locationIn(std::int64_t number, const PointerInput& input) const
{
    const Point screenPoint = layout.coordinates.toPlatform(input.rootX, input.rootY);
    const WindowEntry* e = entry(number);
    if (!e)
        return screenPoint;
    if (numberOf(input.window) == number) {
        // Relative to the X window itself, which stays right while a move is on its way to us.
        const double scale = layout.coordinates.scale();
        // X counts pixels down from the top, the platform points up from the bottom. With a scale
        // of 2 and a frame 300 high, the X position (40, 100) becomes (20, 300 - 50) = (20, 250).
        return { input.eventX / scale, e->frame.size.height - input.eventY / scale };
    }
    return { screenPoint.x - e->frame.origin.x, screenPoint.y - e->frame.origin.y };
}

void X11Display::State::handlePointer(const PointerInput& input)
{
    const Point root { input.rootX, input.rootY };
    const Point screenPoint = layout.coordinates.toPlatform(root.x, root.y);
    std::int64_t number = numberOf(input.window);
    // A window that lets the mouse through passes it to the one below, unless a button holds it.
    if (number && !buttons && WindowServer::client().describeWindow(number).ignoresMouseEvents)
        number = windowAtScreenPoint(screenPoint);

    Event::Fields fields;
    fields.windowNumber = number;
    fields.locationInWindow = locationIn(number, input);
    fields.modifierFlags = modifierFlags(input.state);
    fields.timestamp = now();
    switch (input.kind) {
    case PointerInput::Kind::Press: {
        // Each press is measured against the one before it, not against the first: presses at
        // 1000, 1300 and 1650 ms on one spot count 1, 2, 3. The distance is checked per axis in X
        // pixels. lastTime must already hold this event's time, which the callers see to; the
        // unsigned difference stays right when the X clock wraps.
        const bool again = input.button == lastPressButton && lastTime - lastPressTime <= MultipleClickTime
            && std::abs(root.x - lastPressRoot.x) <= MultipleClickDistance
            && std::abs(root.y - lastPressRoot.y) <= MultipleClickDistance;
        clickCount = again ? clickCount + 1 : 1;
        lastPressButton = input.button;
        lastPressTime = lastTime;
        lastPressRoot = root;
        buttons |= buttonBit(input.button);
        // Remembered so that rawMotion can keep a drag with the window it began in.
        pressWindow = number;
        fields.type = buttonEventType(input.button, true);
        fields.clickCount = clickCount;
        // A press takes a new number. Its release and the drags in between repeat that number and
        // the click count, which lets a receiver tie them together.
        fields.eventNumber = ++eventNumber;
        fields.pressure = 1;
        break;
    }
    case PointerInput::Kind::Release:
        buttons &= ~buttonBit(input.button);
        fields.type = buttonEventType(input.button, false);
        fields.clickCount = clickCount;
        fields.eventNumber = eventNumber;
        break;
    case PointerInput::Kind::Motion: {
        // Held still, the pointer reports through raw motion; its own jumps back are no movement.
        // A server without XInput 2 has no raw motion: the pointer's move away from where it is
        // held stands in for it, and the pointer goes back.
        if (!associated) {
            if (!xinput && root != pinned)
                rawMotion(root.x - pinned.x, root.y - pinned.y);
            return;
        }
        // Motion events also arrive when just a scroll axis changed. The pointer has not moved
        // then, and without this check a ScrollWheel event would be followed by an empty move.
        if (lastMotion && *lastMotion == root)
            return;
        const double scale = layout.coordinates.scale();
        // The first motion has nothing to be measured from and keeps zero deltas. Later ones are
        // in points and, unlike locations, grow downwards: at scale 2, a move from y 100 to y 110
        // gives a deltaY of 5.
        if (lastMotion) {
            fields.deltaX = (root.x - lastMotion->x) / scale;
            fields.deltaY = (root.y - lastMotion->y) / scale;
        }
        // With several buttons held, left wins over right and right over the others.
        fields.type = (buttons & MouseButton::Left) ? EventType::LeftMouseDragged
            : (buttons & MouseButton::Right)        ? EventType::RightMouseDragged
            : buttons                               ? EventType::OtherMouseDragged
                                                    : EventType::MouseMoved;
        fields.clickCount = buttons ? clickCount : 0;
        fields.eventNumber = eventNumber;
        fields.pressure = (buttons & MouseButton::Left) ? 1.0f : 0.0f;
        pointerMoved();
        break;
    }
    }
    // Presses and releases set this too, so the next move is measured from where the button event
    // happened.
    lastMotion = root;
    Event::setCurrentModifierFlags(fields.modifierFlags);
    Event::setCurrentMouseLocation(screenPoint);
    Event::setCurrentPressedMouseButtons(buttons);
    post(std::move(fields));
}

void X11Display::State::scroll(const PointerInput& input, double deltaX, double deltaY, bool precise)
{
    const Point screenPoint = layout.coordinates.toPlatform(input.rootX, input.rootY);
    std::int64_t number = numberOf(input.window);
    // Unlike in handlePointer, a held button makes no difference: scrolling passes through such a
    // window even during a drag.
    if (number && WindowServer::client().describeWindow(number).ignoresMouseEvents)
        number = windowAtScreenPoint(screenPoint);
    Event::Fields fields;
    fields.type = EventType::ScrollWheel;
    fields.windowNumber = number;
    fields.locationInWindow = locationIn(number, input);
    fields.modifierFlags = modifierFlags(input.state);
    fields.timestamp = now();
    fields.deltaX = deltaX;
    fields.deltaY = deltaY;
    fields.hasPreciseScrollingDeltas = precise;
    Event::setCurrentMouseLocation(screenPoint);
    post(std::move(fields));
}

void X11Display::State::wheelClick(const PointerInput& input)
{
    // Buttons 4 and 5 scroll up and down a line, 6 and 7 left and right.
    const double deltaX = input.button == 6 ? 1 : input.button == 7 ? -1 : 0;
    const double deltaY = input.button == 4 ? 1 : input.button == 5 ? -1 : 0;
    // False marks the deltas as lines, not points; the smooth path in handleGeneric passes true.
    scroll(input, deltaX, deltaY, false);
}

void X11Display::State::rawMotion(double dx, double dy)
{
    // Raw motion is reported whether or not the pointer is held. While it moves freely, ordinary
    // motion events already tell of the same movement, and handling both would count it twice.
    if (associated || (dx == 0 && dy == 0))
        return;
    // The location is the point where the pointer is held and stays the same from event to event;
    // the movement is in the deltas alone.
    const Point screenPoint = layout.coordinates.toPlatform(pinned.x, pinned.y);
    // A drag stays with the window it started in.
    const std::int64_t number = buttons && entry(pressWindow) ? pressWindow : windowAtScreenPoint(screenPoint);
    Event::Fields fields;
    fields.windowNumber = number;
    fields.locationInWindow = screenPoint;
    if (std::optional<Rect> frame = frameOf(number))
        fields.locationInWindow = { screenPoint.x - frame->origin.x, screenPoint.y - frame->origin.y };
    // Raw events carry no modifier state, so the last flags recorded by the other handlers stand
    // in.
    fields.modifierFlags = Event::currentModifierFlags();
    fields.timestamp = now();
    const double scale = layout.coordinates.scale();
    fields.deltaX = dx / scale;
    fields.deltaY = dy / scale;
    fields.type = (buttons & MouseButton::Left) ? EventType::LeftMouseDragged
        : (buttons & MouseButton::Right)        ? EventType::RightMouseDragged
        : buttons                               ? EventType::OtherMouseDragged
                                                : EventType::MouseMoved;
    fields.clickCount = buttons ? clickCount : 0;
    fields.eventNumber = eventNumber;
    pointerMoved();
    post(std::move(fields));
    // The pointer goes back where it is held; that jump makes no raw motion.
    xcb_warp_pointer(connection, XCB_NONE, screen->root, 0, 0, 0, 0, static_cast<std::int16_t>(std::lround(pinned.x)),
        static_cast<std::int16_t>(std::lround(pinned.y)));
}

void X11Display::State::queryDevices()
{
    // Remembered values go along with the axes: after a change of devices the same valuator number
    // may count something else, and a difference across the change would be meaningless. If the
    // query then fails, smooth scrolling stops but pointer motion goes on.
    scrollAxes.clear();
    scrollValues.clear();
    Reply<xcb_input_xi_query_device_reply_t> reply(xcb_input_xi_query_device_reply(
        connection, xcb_input_xi_query_device(connection, XCB_INPUT_DEVICE_ALL), nullptr));
    if (!reply)
        return;
    for (xcb_input_xi_device_info_iterator_t device = xcb_input_xi_query_device_infos_iterator(reply.get()); device.rem;
         xcb_input_xi_device_info_next(&device)) {
        std::vector<ScrollAxis> axes;
        for (xcb_input_device_class_iterator_t cls = xcb_input_xi_device_info_classes_iterator(device.data); cls.rem;
             xcb_input_device_class_next(&cls)) {
            if (cls.data->type != XCB_INPUT_DEVICE_CLASS_TYPE_SCROLL)
                continue;
            const auto* axis = reinterpret_cast<const xcb_input_scroll_class_t*>(cls.data);
            // The increment is how far the valuator moves for one scroll step. handleGeneric
            // divides by it, so zero is replaced by 1.
            const double increment = fixed3232(axis->increment);
            axes.push_back({ axis->number, axis->scroll_type == XCB_INPUT_SCROLL_TYPE_VERTICAL,
                increment != 0 && std::isfinite(increment) ? increment : 1 });
        }
        if (!axes.empty())
            scrollAxes[device.data->deviceid] = std::move(axes);
    }
}

void X11Display::State::handleGeneric(const xcb_generic_event_t& event)
{
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    // XInput's event types are numbered within the extension, so another extension's generic event
    // could bear the same number.
    if (!xinput || generic.extension != xinputOpcode)
        return;
    switch (generic.event_type) {
    case XCB_INPUT_BUTTON_PRESS:
    case XCB_INPUT_BUTTON_RELEASE:
    case XCB_INPUT_MOTION: {
        // XInput 2 gives button and motion events one layout, so a single cast and the button
        // press accessors serve the three of them.
        const auto& e = reinterpret_cast<const xcb_input_button_press_event_t&>(event);
        lastTime = e.time;
        const auto kind = generic.event_type == XCB_INPUT_BUTTON_PRESS ? PointerInput::Kind::Press
            : generic.event_type == XCB_INPUT_BUTTON_RELEASE           ? PointerInput::Kind::Release
                                                                       : PointerInput::Kind::Motion;
        const PointerInput input { kind, e.detail, e.event, fixed1616(e.event_x), fixed1616(e.event_y),
            fixed1616(e.root_x), fixed1616(e.root_y), e.mods.effective };
        if (kind != PointerInput::Kind::Motion && e.detail >= 4 && e.detail <= 7) {
            // Wheel clicks: devices that scroll smoothly report them as valuators too, so their
            // emulated clicks are left out.
            if (kind == PointerInput::Kind::Press && !(e.flags & XCB_INPUT_POINTER_EVENT_FLAGS_POINTER_EMULATED))
                wheelClick(input);
            return;
        }
        if (kind == PointerInput::Kind::Motion) {
            // The source is the physical device, the device id the master pointer it acts through.
            // The physical device's axes are preferred, since its increments belong to its own
            // values.
            auto axes = scrollAxes.find(e.sourceid);
            if (axes == scrollAxes.end())
                axes = scrollAxes.find(e.deviceid);
            if (axes != scrollAxes.end()) {
                const std::map<std::uint16_t, double> values = valuators(xcb_input_button_press_valuator_mask(&e),
                    xcb_input_button_press_valuator_mask_length(&e), xcb_input_button_press_axisvalues(&e));
                double steps[2] {};
                for (const ScrollAxis& axis : axes->second) {
                    auto value = values.find(axis.valuator);
                    if (value == values.end())
                        continue;
                    // Keyed by source as well, because two devices count independently, and mixing
                    // their totals would make the scroll jump.
                    const auto key = std::pair(e.sourceid, axis.valuator);
                    // The first value after entering only sets where counting starts.
                    if (auto last = scrollValues.find(key); last != scrollValues.end())
                        steps[axis.vertical ? 1 : 0] += (value->second - last->second) / axis.increment;
                    // Valuators are running totals, so the difference from this value is what the
                    // next event scrolls by. An axis that an event does not mention keeps its old
                    // total.
                    scrollValues[key] = value->second;
                }
                // The totals grow downwards and to the right, while the platform's deltas are
                // positive upwards and to the left, as in wheelClick; hence the minus signs. With
                // an increment of 120, going from 240 to 300 is half a step down, a deltaY of -5
                // points.
                if (steps[0] != 0 || steps[1] != 0)
                    scroll(input, -steps[0] * PointsPerScrollStep, -steps[1] * PointsPerScrollStep, true);
            }
        }
        handlePointer(input);
        return;
    }
    case XCB_INPUT_ENTER: {
        const auto& e = reinterpret_cast<const xcb_input_enter_event_t&>(event);
        lastTime = e.time;
        // The axes go on counting while the pointer is over other programs' windows. Left at 240
        // and entered again at 1440, an increment of 120 would yield a jump of 10 steps, or 100
        // points, so the device's old totals are forgotten.
        std::erase_if(scrollValues, [&](const auto& item) { return item.first.first == e.sourceid; });
        return;
    }
    case XCB_INPUT_DEVICE_CHANGED:
    case XCB_INPUT_HIERARCHY:
        queryDevices();
        return;
    case XCB_INPUT_RAW_MOTION: {
        const auto& e = reinterpret_cast<const xcb_input_raw_motion_event_t&>(event);
        // Raw motion shares its layout with the raw button events. These are the values after
        // pointer acceleration, not the device's unprocessed ones, so held movement feels like
        // ordinary movement.
        const std::map<std::uint16_t, double> values = valuators(xcb_input_raw_button_press_valuator_mask(&e),
            xcb_input_raw_button_press_valuator_mask_length(&e), xcb_input_raw_button_press_axisvalues(&e));
        auto x = values.find(0);
        auto y = values.find(1);
        // Valuators 0 and 1 are the horizontal and vertical axes. One that is missing did not
        // move; when both are, as for pure scrolling, rawMotion gets (0, 0) and ignores it.
        rawMotion(x == values.end() ? 0 : x->second, y == values.end() ? 0 : y->second);
        return;
    }
    default:
        return;
    }
}

} // namespace plat
