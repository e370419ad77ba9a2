/*
 * Keeps the general pasteboard and the X CLIPBOARD selection in step, both ways. followPasteboard
 * claims the selection when the application has copied text; handleSelectionRequest then answers
 * other clients, and a text too large for one property goes into `transfers`, from which
 * continueTransfer sends it piece by piece. The other way, selectionOwnerChanged promises a string
 * on the pasteboard, and the text is fetched through readClipboard and convertSelection once
 * somebody asks for it. pasteboardSeen and pasteboardImported hold the change counts that stop one
 * direction from echoing the other.
 */
#include "Platform/Display/X11/Internal/X11State.h"

#include "Platform/Foundation/Text.h"
#include "Platform/UI/Pasteboard.h"

#include <chrono>

namespace plat {

using namespace x11;

namespace {

    // Another program's text, read from it when a reader of the general pasteboard asks.
    class X11ClipboardReader : public Object, public PasteboardOwner {
        PLAT_OBJECT(X11ClipboardReader, Object)
    public:
        // Blocks in readClipboard() while the owning program answers. When nothing can be read, no
        // string is set.
        void pasteboardProvideDataForType(Pasteboard& pasteboard, std::string_view type) override
        {
            // forgetClipboardReader() clears the pointer, since a pasteboard may still refer to
            // this object after the display has gone.
            if (!state)
                return;
            if (std::optional<std::string> text = state->readClipboard())
                pasteboard.setString(*text, type);
        }

        // Not owned. Set by selectionOwnerChanged().
        X11Display::State* state {};
    };

    PLAT_DEFINE_CLASS(X11ClipboardReader)

    // Texts larger than this many megabytes are not taken from other programs.
    constexpr std::size_t MaximumTextBytes = std::size_t(64) << 20;
    // A transfer whose reader stopped answering is given up after this many seconds.
    constexpr double TransferSeconds = 30;

    // Taken from the steady clock, so setting the system time neither expires a transfer early nor
    // keeps it alive.
    double seconds()
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

} // namespace

// The maximum request length counts units of four bytes, and 1024 bytes are set aside for the
// request around the data. A limit of 65535 units gives 262140 bytes and so pieces of 261116;
// larger limits are cut to 262144.
std::size_t X11Display::State::largestPropertyChunk() const
{
    // A property write must fit in one request; INCR hands larger texts over in pieces.
    const std::size_t request = static_cast<std::size_t>(xcb_get_maximum_request_length(connection)) * 4;
    // A limit of 1024 bytes or less gives 1024 instead of letting the unsigned subtraction wrap.
    return std::min<std::size_t>(request > 1024 ? request - 1024 : 1024, 256 * 1024);
}

// Compares the pasteboard's change count with the last one handled, so calling it again without a
// new copy costs little and sends nothing.
void X11Display::State::followPasteboard()
{
    const double now = seconds();
    // continueTransfer() renews `started` with each piece, so the limit runs from the last sign of
    // life and not from the start of a long transfer.
    std::erase_if(transfers, [now](const Transfer& t) { return now - t.started > TransferSeconds; });
    Ref<Pasteboard> general = Pasteboard::generalPasteboard();
    const std::int64_t count = general->changeCount();
    if (count == pasteboardSeen)
        return;
    // Recorded before the branches below, so that each of them handles a change once.
    pasteboardSeen = count;
    // What came from another program's CLIPBOARD stays theirs.
    if (count == pasteboardImported)
        return;
    if (!general->availableTypeFromArray({ std::string(PasteboardType::String) })) {
        // Giving up with the time of our own claim is harmless if another client has claimed the
        // selection since: the X server ignores a change older than the last one.
        if (ownsClipboard)
            xcb_set_selection_owner(connection, XCB_NONE, atoms.CLIPBOARD, clipboardTime);
        ownsClipboard = false;
        return;
    }
    // ICCCM wants a real time stamp for ownership, never "now".
    clipboardTime = serverTime();
    xcb_set_selection_owner(connection, helper, atoms.CLIPBOARD, clipboardTime);
    ownsClipboard = true;
    xcb_flush(connection);
}

void X11Display::State::selectionOwnerChanged(xcb_window_t selectionOwner)
{
    // Our own claim is reported back too, and must not replace the pasteboard's contents with a
    // promise to read from ourselves.
    if (selectionOwner == helper)
        return;
    ownsClipboard = false;
    Ref<Pasteboard> general = Pasteboard::generalPasteboard();
    if (selectionOwner == XCB_NONE) {
        // The program that had it went: so did its text.
        if (general->changeCount() == pasteboardImported) {
            // Cleared while the contents are still those imported from X. Once the application has
            // copied something itself the counts differ, and its text stays.
            pasteboardImported = general->clearContents();
            // Clearing changes the count. Marking the new one as seen keeps followPasteboard()
            // from taking it for a copy made here.
            pasteboardSeen = pasteboardImported;
        }
        return;
    }
    // One reader serves successive owners: it asks for the selection when the text is wanted, so
    // it holds nothing that belongs to a particular program.
    if (!clipboardReader) {
        Ref<X11ClipboardReader> reader = makeObject<X11ClipboardReader>();
        reader->state = this;
        clipboardReader = reader;
    }
    // Declares the type without its data; no text crosses the connection until a reader asks.
    pasteboardImported = general->declareTypes({ std::string(PasteboardType::String) }, clipboardReader);
    pasteboardSeen = pasteboardImported;
}

void X11Display::State::forgetClipboardReader()
{
    // Cut the link before dropping the reference, because others may hold the reader longer than
    // we do.
    if (auto* reader = dynamic_cast<X11ClipboardReader*>(clipboardReader.get()))
        reader->state = nullptr;
    clipboardReader = nullptr;
}

void X11Display::State::handleSelectionClear(const xcb_selection_clear_event_t& event)
{
    // The server tells us that another client took the selection; from here on requests are
    // refused.
    if (event.selection == atoms.CLIPBOARD && event.owner == helper)
        ownsClipboard = false;
}

// Answers with a SelectionNotify in every case. The notice starts out as a refusal (no property)
// and names the property once data or the INCR header has been written there.
void X11Display::State::handleSelectionRequest(const xcb_selection_request_event_t& event)
{
    xcb_selection_notify_event_t notify {};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = event.time;
    notify.requestor = event.requestor;
    notify.selection = event.selection;
    notify.target = event.target;
    notify.property = XCB_NONE;
    // Old clients name no property: the target's name serves.
    const xcb_atom_t property = event.property == XCB_NONE ? event.target : event.property;
    // A request stamped before our claim is meant for the previous owner. With a claim at 5000, a
    // request at 4990 is refused, one at 5000 is served, and so is one without a time stamp.
    const bool ours = event.selection == atoms.CLIPBOARD && ownsClipboard && event.owner == helper
        && (event.time == XCB_CURRENT_TIME || event.time >= clipboardTime);
    const xcb_atom_t target = event.target;
    if (ours && target == atoms.TARGETS) {
        const xcb_atom_t targets[]
            = { atoms.TARGETS, atoms.TIMESTAMP, ewmh.UTF8_STRING, atoms.MIME_TEXT, atoms.TEXT, XCB_ATOM_STRING };
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, event.requestor, property, XCB_ATOM_ATOM, 32,
            static_cast<std::uint32_t>(std::size(targets)), targets);
        notify.property = property;
    } else if (ours && target == atoms.TIMESTAMP) {
        xcb_change_property(
            connection, XCB_PROP_MODE_REPLACE, event.requestor, property, XCB_ATOM_INTEGER, 32, 1, &clipboardTime);
        notify.property = property;
    } else if (ours
        && (target == ewmh.UTF8_STRING || target == atoms.MIME_TEXT || target == atoms.TEXT
            || target == XCB_ATOM_STRING)) {
        // Without a string on the pasteboard the notice keeps its empty property, which tells the
        // requestor that the conversion failed.
        if (std::optional<std::string> text = Pasteboard::generalPasteboard()->stringForType()) {
            Transfer transfer;
            transfer.requestor = event.requestor;
            transfer.property = property;
            // TEXT leaves the encoding to the owner, so the reply must name the real one.
            transfer.type = target == atoms.TEXT ? ewmh.UTF8_STRING : target;
            transfer.data = target == XCB_ATOM_STRING ? latin1FromUTF8(*text) : std::move(*text);
            if (transfer.data.size() <= largestPropertyChunk()) {
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, event.requestor, property, transfer.type, 8,
                    static_cast<std::uint32_t>(transfer.data.size()), transfer.data.data());
            } else {
                // Too large for one request: the reader deletes the property for each next piece.
                const auto size = static_cast<std::uint32_t>(transfer.data.size());
                // The window belongs to another client, so its property events have to be asked
                // for. This comes before the INCR property is written, or the first deletion could
                // be missed.
                const std::uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(connection, event.requestor, XCB_CW_EVENT_MASK, &watch);
                // Under INCR the property holds the size in bytes and no text; continueTransfer()
                // sends the text.
                xcb_change_property(
                    connection, XCB_PROP_MODE_REPLACE, event.requestor, property, atoms.INCR, 32, 1, &size);
                transfer.started = seconds();
                transfers.push_back(std::move(transfer));
            }
            notify.property = property;
        }
    }
    // With an empty event mask the event goes to the client that created the window. The server
    // handles requests in order, so the property is in place when the notice arrives.
    xcb_send_event(connection, 0, event.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(connection);
}

// Sends the next piece each time the reader deletes the property. With pieces of 262144 bytes, a
// text of 600000 goes out as 262144, 262144, 75712 and 0 bytes.
void X11Display::State::continueTransfer(const xcb_property_notify_event_t& event)
{
    if (event.state != XCB_PROPERTY_DELETE)
        return;
    // One window can have several transfers running under different properties, so both must
    // match.
    auto it = std::find_if(transfers.begin(), transfers.end(),
        [&](const Transfer& t) { return t.requestor == event.window && t.property == event.atom; });
    if (it == transfers.end())
        return;
    const std::size_t length = std::min(largestPropertyChunk(), it->data.size() - it->offset);
    // The last piece is empty: it tells the reader the text is complete.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, it->requestor, it->property, it->type, 8,
        static_cast<std::uint32_t>(length), it->data.data() + it->offset);
    it->offset += length;
    it->started = seconds();
    if (length == 0) {
        // Copied first, because erasing the transfer invalidates the iterator.
        const xcb_window_t requestor = it->requestor;
        transfers.erase(it);
        if (std::none_of(
                transfers.begin(), transfers.end(), [&](const Transfer& t) { return t.requestor == requestor; })) {
            // Stop watching the window once no other transfer to it needs its deletions.
            const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(connection, requestor, XCB_CW_EVENT_MASK, &none);
        }
    }
    xcb_flush(connection);
}

// Asks the selection's owner for `target` and waits for the answer, collecting the pieces if it
// comes by INCR. `type` is written on success alone.
std::optional<std::string> X11Display::State::convertSelection(xcb_atom_t target, xcb_atom_t& type)
{
    const xcb_window_t window = helper;
    const xcb_atom_t property = atoms.SELECTION_PROPERTY;
    const xcb_atom_t selection = atoms.CLIPBOARD;
    // Clears what an earlier conversion may have left, so that it cannot be read as this answer.
    xcb_delete_property(connection, window, property);
    xcb_convert_selection(connection, window, selection, target, property, serverTime());
    EventPointer answer = waitForEvent(
        [&](const xcb_generic_event_t& event) {
            const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
            return (event.response_type & 0x7F) == XCB_SELECTION_NOTIFY && notify.requestor == window
                && notify.selection == selection;
        },
        2.0);
    // Either two seconds passed, or the owner refused by naming no property.
    if (!answer || reinterpret_cast<const xcb_selection_notify_event_t&>(*answer).property == XCB_NONE)
        return std::nullopt;
    // Reading also deletes the property once it is read to its end, which is the sign an INCR
    // sender waits for. The length counts four-byte units: 16777217 of them, one more than 64 MiB
    // needs, and whatever lies beyond shows up in bytes_after.
    auto read = [&]() -> Reply<xcb_get_property_reply_t> {
        return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(connection,
            xcb_get_property(connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, MaximumTextBytes / 4 + 1),
            nullptr));
    };
    Reply<xcb_get_property_reply_t> reply = read();
    // Text must come in 8-bit units and whole; the INCR header is the one exception let through.
    if (!reply || reply->format != 8 || reply->bytes_after > 0) {
        if (!reply || reply->type != atoms.INCR)
            return std::nullopt;
    }
    if (reply->type != atoms.INCR) {
        type = reply->type;
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    }
    // Pieces follow, each written once the last was read (and so deleted); an empty one ends them.
    // Each read deletes the property, which is told before the next piece is; what was told
    // before a deletion (the INCR property itself) is no piece.
    std::string text;
    // True between our deletion of the property and the next piece. Reading the INCR header sets
    // off the first deletion; a new value told before that is the header itself and is skipped.
    bool deleted = false;
    for (;;) {
        EventPointer change = waitForEvent(
            [&](const xcb_generic_event_t& event) {
                const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
                return (event.response_type & 0x7F) == XCB_PROPERTY_NOTIFY && notify.window == window
                    && notify.atom == property;
            },
            2.0);
        // The two seconds apply to each event, so a long text may take longer as a whole as long
        // as it keeps moving.
        if (!change)
            return std::nullopt;
        if (reinterpret_cast<const xcb_property_notify_event_t&>(*change).state == XCB_PROPERTY_DELETE) {
            deleted = true;
            continue;
        }
        if (!deleted)
            continue;
        deleted = false;
        Reply<xcb_get_property_reply_t> part = read();
        // The closing piece is empty, and its format does not matter.
        if (!part || (part->format != 8 && xcb_get_property_value_length(part.get()) > 0))
            return std::nullopt;
        const auto length = static_cast<std::size_t>(xcb_get_property_value_length(part.get()));
        if (length == 0) {
            type = part->type;
            return text;
        }
        // The limit holds for the sum of the pieces, whatever size the owner announced.
        if (text.size() + length > MaximumTextBytes)
            return std::nullopt;
        text.append(static_cast<const char*>(xcb_get_property_value(part.get())), length);
    }
}

// Asks for UTF-8 first and falls back to STRING, which is Latin-1, for owners that do not offer
// it.
std::optional<std::string> X11Display::State::readClipboard()
{
    xcb_atom_t type = XCB_NONE;
    if (std::optional<std::string> text = convertSelection(ewmh.UTF8_STRING, type)) {
        if (isValidUTF8(*text))
            return text;
        // Mislabelled Latin-1 still reads as the characters meant.
        return utf8FromLatin1(*text);
    }
    if (std::optional<std::string> text = convertSelection(XCB_ATOM_STRING, type))
        return utf8FromLatin1(*text);
    return std::nullopt;
}

} // namespace plat
