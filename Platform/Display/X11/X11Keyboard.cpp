/*
 * Turns key codes into text with xkbcommon, following the X server's own keymap and keyboard
 * state. setUp() comes first: it finds the core keyboard, asks for its change events and ends in
 * reload(), which builds a keymap and two states from it. m_state mirrors the server through
 * updateState(), while m_scratch is overwritten by text() with whatever modifiers a question
 * needs. That way a lookup does not disturb the mirrored state.
 */
#include "Platform/Display/X11/Internal/X11State.h"

#include "Platform/Foundation/Text.h"

#include "Platform/Display/X11/Internal/XKBHeader.h"
#include <xkbcommon/xkbcommon-x11.h>

namespace plat::x11 {

// The unref calls do nothing on null, so a set-up that stopped halfway is released here too. The
// connection is only borrowed and stays open.
Keyboard::~Keyboard()
{
    xkb_state_unref(m_scratch);
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
}

// Returns false at the first step that fails and leaves what was already made to the destructor.
// On success `firstEvent` holds the number at which the server's XKB events begin.
bool Keyboard::setUp(xcb_connection_t* connection, std::uint8_t& firstEvent)
{
    m_connection = connection;
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &firstEvent, nullptr))
        return false;
    // The id is -1 when the server has no core keyboard to name.
    m_device = xkb_x11_get_core_keyboard_device_id(connection);
    if (m_device < 0)
        return false;
    m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!m_context)
        return false;
    xkb_context_set_log_level(m_context, XKB_LOG_LEVEL_CRITICAL);

    // New keyboards, new keymaps and every change of the modifiers and the group.
    constexpr std::uint16_t events
        = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    constexpr std::uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS
        | XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS
        | XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    // These six parts are what updateState() takes, so a change in a derived value alone need not
    // wake the program.
    constexpr std::uint16_t stateParts = XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH
        | XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE | XCB_XKB_STATE_PART_GROUP_LATCH
        | XCB_XKB_STATE_PART_GROUP_LOCK;
    xcb_xkb_select_events_details_t details {};
    // The affect field picks the bits to change and the details field gives their new values; the
    // same mask in both switches those events on.
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = stateParts;
    details.stateDetails = stateParts;
    xcb_xkb_select_events_aux(
        connection, static_cast<xcb_xkb_device_spec_t>(m_device), events, 0, 0, mapParts, mapParts, &details);
    // A held key repeats as presses alone, so repeats can be told from new presses.
    Reply<xcb_xkb_per_client_flags_reply_t> flags(xcb_xkb_per_client_flags_reply(connection,
        xcb_xkb_per_client_flags(connection, static_cast<xcb_xkb_device_spec_t>(m_device),
            XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
        nullptr));
    // The events are selected before the keymap is read, so a change made after the reading
    // arrives as an event instead of being missed.
    return reload();
}

// Builds the new keymap and both states before touching the members. If a step fails, the old set
// stays in use and false is returned.
bool Keyboard::reload()
{
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(m_context, m_connection, m_device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap)
        return false;
    // This state starts from what the server holds now, such as an active Caps Lock; the scratch
    // state starts empty, as text() fills it before each lookup.
    xkb_state* state = xkb_x11_state_new_from_device(keymap, m_connection, m_device);
    xkb_state* scratch = xkb_state_new(keymap);
    if (!state || !scratch) {
        xkb_state_unref(state);
        xkb_state_unref(scratch);
        xkb_keymap_unref(keymap);
        return false;
    }
    // Each state holds its own reference to its keymap, so the old three can be released in any
    // order.
    xkb_state_unref(m_scratch);
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    m_keymap = keymap;
    m_state = state;
    m_scratch = scratch;
    return true;
}

// The arguments are the whole state, not a difference, so one call also makes good any event
// missed before it. Without a loaded state it does nothing.
void Keyboard::updateState(std::uint8_t baseMods, std::uint8_t latchedMods, std::uint8_t lockedMods,
    std::int16_t baseGroup, std::int16_t latchedGroup, std::uint8_t lockedGroup)
{
    if (m_state)
        xkb_state_update_mask(m_state, baseMods, latchedMods, lockedMods, static_cast<xkb_layout_index_t>(baseGroup),
            static_cast<xkb_layout_index_t>(latchedGroup), lockedGroup);
}

std::uint32_t Keyboard::group() const
{
    return m_state ? xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE) : 0;
}

namespace {

    std::string utf8Of(std::u16string_view units)
    {
        return fromUTF16(units);
    }

    // The UTF-16 units the key types in `state`, or none if it gives no symbol or one without a
    // character.
    std::u16string unitsOf(xkb_state* state, xkb_keycode_t key)
    {
        const char32_t c = xkb_keysym_to_utf32(xkb_state_key_get_one_sym(state, key));
        // Control characters come from the table's fixed keys, never from a layout's.
        if (c == 0 || c < 0x20 || c == 0x7F)
            return {};
        std::u16string units;
        if (c < 0x10000) {
            units.push_back(static_cast<char16_t>(c));
        } else if (c <= 0x10FFFF) {
            // A character above 0xFFFF becomes a surrogate pair. For U+1F600 the offset is 0xF600:
            // its top bits 0x3D give 0xD83D, its low ten bits 0x200 give 0xDE00.
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
        return units;
    }

} // namespace

// Fixed keys are answered from the table alone, even before a keymap is loaded. For the others the
// key is looked up twice in m_scratch, which is overwritten although the method is const, so two
// calls must not overlap.
Keyboard::Text Keyboard::text(std::uint32_t xKeyCode, std::uint16_t virtualKeyCode) const
{
    Text text;
    const std::optional<KeyCodeEntry> entry = keyCodeEntry(virtualKeyCode);
    if (entry && entry->kind == KeyCodeEntry::Kind::Fixed) {
        text.units = std::u16string(1, entry->character);
        text.characters = text.charactersIgnoringModifiers = utf8Of(text.units);
        return text;
    }
    if (!m_state || !entry || entry->kind == KeyCodeEntry::Kind::None)
        return text;
    // Turns a modifier's name into its bit in this keymap, index 2 giving 4. A modifier the keymap
    // lacks gives 0 and so drops out of the masks below.
    const auto mask = [this](const char* name) {
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(m_keymap, name);
        return index == XKB_MOD_INVALID ? xkb_mod_mask_t(0) : xkb_mod_mask_t(1) << index;
    };
    // Control and Super stand for Command and Control: they choose commands, not characters.
    const xkb_mod_mask_t commands = mask(XKB_MOD_NAME_CTRL) | mask(XKB_MOD_NAME_LOGO);
    const xkb_mod_mask_t shift = mask(XKB_MOD_NAME_SHIFT);
    // Num Lock is forced on for keypad keys, so on usual layouts they type digits whatever the
    // real lock says.
    const xkb_mod_mask_t numLock = entry->kind == KeyCodeEntry::Kind::Keypad ? mask(XKB_MOD_NAME_NUM) : 0;
    const xkb_mod_mask_t depressed = xkb_state_serialize_mods(m_state, XKB_STATE_MODS_DEPRESSED);
    const xkb_mod_mask_t latched = xkb_state_serialize_mods(m_state, XKB_STATE_MODS_LATCHED);
    const xkb_mod_mask_t locked = xkb_state_serialize_mods(m_state, XKB_STATE_MODS_LOCKED);
    const xkb_layout_index_t layout = xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE);

    // Control+Shift+A is looked up as Shift+A. The effective group already sums base, latched and
    // locked, so it goes in as the locked group with zeros for the other two.
    xkb_state_update_mask(
        m_scratch, depressed & ~commands, latched & ~commands, (locked & ~commands) | numLock, 0, 0, layout);
    text.units = unitsOf(m_scratch, xKeyCode);
    text.characters = utf8Of(text.units);
    // Only Shift survives here, so Caps Lock and AltGr are dropped. Where AltGr+E types a euro
    // sign, `characters` holds that sign and this field holds "e".
    xkb_state_update_mask(m_scratch, (depressed | latched) & shift, 0, numLock, 0, 0, layout);
    text.charactersIgnoringModifiers = utf8Of(unitsOf(m_scratch, xKeyCode));
    return text;
}

} // namespace plat::x11
