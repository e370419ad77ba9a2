/*
 * Turns virtual key codes into the text a layout types, and decides which layout and hardware type
 * are current. An identifier is parsed into a source, which merely describes a keymap; xkbcommon
 * compiles that keymap when a layout-dependent key is first translated through it, and the result
 * is kept. The process-wide choices live in function-local statics behind small accessors, written
 * by the setters and read by the getters without locking. The getters work out the current source
 * and type again on each call, so a change takes effect at once.
 */
#include "Platform/UI/Keyboard.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <xkbcommon/xkbcommon.h>

namespace plat {

namespace {

    // One row per installed layout. The flag marks a layout used through the Japanese input
    // method, and the language becomes the source's single language.
    struct KnownLayout {
        const char* layout;
        std::int32_t layoutNumber;
        const char* language;
        bool japaneseInputMethod;
    };

    // Layout numbers stay the same across releases: hosts and command-set files may hold them.
    constexpr KnownLayout knownLayouts[] = {
        { "us", 0, "en", false },
        { "fr", 1, "fr", false },
        { "gb", 2, "en", false },
        { "de", 3, "de", false },
        { "it", 4, "it", false },
        { "es", 8, "es", false },
        { "nl", 26, "nl", false },
        // Japanese keyboards are used through the input method, which types the layout's characters
        // until the user switches it to kana.
        { "jp", 16384, "ja", true },
    };

    // The environment variable wins for every layout, and an empty value counts as unset. The
    // model is read when a source is made, so a source already made keeps the model it got.
    std::string modelForLayout(std::string_view layout)
    {
        if (const char* model = std::getenv("HALCYON_KEYBOARD_MODEL"); model && *model)
            return model;
        if (layout == "us")
            return "pc104";
        if (layout == "jp")
            return "jp106";
        return "pc105";
    }

    // Explicit ASCII ranges keep the answer independent of the locale. Leaving out the comma
    // matters too, since xkbcommon reads a comma in a layout name as a list of layouts.
    bool isNameCharacter(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    }

    bool isName(std::string_view text)
    {
        return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), isNameCharacter);
    }

    // "layout" or "layout(variant)".
    std::optional<std::pair<std::string, std::string>> parseIdentifier(std::string_view identifier)
    {
        auto open = identifier.find('(');
        if (open == std::string_view::npos)
            return isName(identifier) ? std::optional(std::pair(std::string(identifier), std::string())) : std::nullopt;
        // The text holds at least the opening bracket here, so back() is defined. This check also
        // rejects "de(", which keeps the length computed below from wrapping.
        if (identifier.back() != ')')
            return std::nullopt;
        auto layout = identifier.substr(0, open);
        // Takes what lies between the brackets: "de(nodeadkeys)" has 14 characters with the
        // bracket at 2, so 14 - 2 - 2 = 10 characters from index 3. "de()" gives an empty variant,
        // which isName refuses.
        auto variant = identifier.substr(open + 1, identifier.size() - open - 2);
        if (!isName(layout) || !isName(variant))
            return std::nullopt;
        return std::pair(std::string(layout), std::string(variant));
    }

    // Fills in a source without asking xkbcommon whether the layout exists; a wrong name shows up
    // when its keymap is compiled.
    KeyboardInputSource makeSource(std::string layout, std::string variant)
    {
        KeyboardInputSource source;
        source.identifier = variant.empty() ? layout : layout + "(" + variant + ")";
        source.rules = "evdev";
        source.model = modelForLayout(layout);
        for (const auto& known : knownLayouts) {
            if (layout == known.layout) {
                source.languages = { known.language };
                source.isJapaneseInputMethod = known.japaneseInputMethod;
                // A variant keeps its layout's language but not its number: "de(nodeadkeys)" has
                // the language "de" and the number -1, so a number stands for the plain layout
                // alone.
                if (variant.empty())
                    source.layoutNumber = known.layoutNumber;
            }
        }
        // Moved last, because the identifier, the model and the search above still read these
        // strings.
        source.layout = std::move(layout);
        source.variant = std::move(variant);
        return source;
    }

    // The empty string means that there is no override. Callers assign through the returned
    // reference.
    std::string& currentOverride()
    {
        static std::string s_override;
        return s_override;
    }

    std::optional<KeyboardInputSource>& windowServerSource()
    {
        static std::optional<KeyboardInputSource> s_source;
        return s_source;
    }

    // Data installed here takes precedence over the framework's resource for the same type.
    std::map<std::int16_t, Data>& installedKeyCapData()
    {
        static std::map<std::int16_t, Data> s_data;
        return s_data;
    }

    // Key-cap layouts are a few kilobytes; anything far larger is not one.
    constexpr std::uint64_t MaximumKeyCapBytes = 1 << 20;

    std::optional<std::int32_t>& keyboardTypeOverride()
    {
        static std::optional<std::int32_t> s_type;
        return s_type;
    }

    // xkbcommon objects are reference counted, so the owning pointers give up their reference
    // instead of deleting.
    struct KeymapDeleter {
        void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
    };
    struct ContextDeleter {
        void operator()(xkb_context* context) const { xkb_context_unref(context); }
    };
    struct StateDeleter {
        void operator()(xkb_state* state) const { xkb_state_unref(state); }
    };

    // The context is made once; if that fails, the null is kept and later compilations fail as
    // well.
    xkb_context* context()
    {
        // The process's XKB_DEFAULT_* settings must not change what a named source means.
        static std::unique_ptr<xkb_context, ContextDeleter> s_context = [] {
            std::unique_ptr<xkb_context, ContextDeleter> made(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
            // A layout that fails is reported once through our own log; xkbcommon's lines say no more.
            if (made)
                xkb_context_set_log_level(made.get(), XKB_LOG_LEVEL_CRITICAL);
            return made;
        }();
        return s_context.get();
    }

    // Compiled keymaps by source; a failure is kept as null so it is logged once.
    xkb_keymap* keymapFor(const KeyboardInputSource& source)
    {
        static std::map<std::string, std::unique_ptr<xkb_keymap, KeymapDeleter>> s_keymaps;
        // The layout index is left out because it selects a group within a keymap and does not
        // change what is compiled.
        std::string key = source.rules + "/" + source.model + "/" + source.layout + "/" + source.variant;
        auto found = s_keymaps.find(key);
        if (found != s_keymaps.end())
            return found->second.get();
        xkb_keymap* keymap = nullptr;
        if (xkb_context* ctx = context()) {
            xkb_rule_names names {};
            names.rules = source.rules.c_str();
            names.model = source.model.c_str();
            names.layout = source.layout.c_str();
            names.variant = source.variant.c_str();
            names.options = "";
            keymap = xkb_keymap_new_from_names(ctx, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        }
        if (!keymap)
            log(format("Could not compile the keyboard layout \"%@\"; its keys type nothing", source.identifier));
        // The map takes ownership, null included, and the caller gets a borrowed pointer that
        // stays valid because entries are never removed.
        return s_keymaps.emplace(std::move(key), keymap).first->second.get();
    }

    // Appends one unit, or a surrogate pair above U+FFFF; a value beyond U+10FFFF adds nothing.
    void appendUTF16(std::u16string& out, char32_t c)
    {
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else if (c <= 0x10FFFF) {
            // For U+1F600 the remainder is 0xF600; its top ten bits are 0x3D and its low ten
            // 0x200, giving 0xD83D and 0xDE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
    }

} // namespace

std::string KeyboardInputSource::language() const
{
    if (isJapaneseInputMethod)
        return "ja";
    return languages.empty() ? std::string() : languages.front();
}

const std::vector<KeyboardInputSource>& Keyboard::inputSources()
{
    // Built once, so the models in this list are those in force at the first call.
    static const std::vector<KeyboardInputSource> s_sources = [] {
        std::vector<KeyboardInputSource> sources;
        for (const auto& known : knownLayouts)
            sources.push_back(makeSource(known.layout, {}));
        std::stable_sort(sources.begin(), sources.end(),
            [](const KeyboardInputSource& a, const KeyboardInputSource& b) { return a.layoutNumber < b.layoutNumber; });
        return sources;
    }();
    return s_sources;
}

// A layout number of -1 finds nothing, since the installed sources all have numbers from the
// table.
std::optional<KeyboardInputSource> Keyboard::inputSourceWithLayoutNumber(std::int32_t layoutNumber)
{
    for (const auto& source : inputSources()) {
        if (source.layoutNumber == layoutNumber)
            return source;
    }
    return std::nullopt;
}

// Checks the form only and makes a fresh source each time, for installed layouts too.
std::optional<KeyboardInputSource> Keyboard::inputSourceWithIdentifier(std::string_view identifier)
{
    auto parsed = parseIdentifier(identifier);
    if (!parsed)
        return std::nullopt;
    return makeSource(std::move(parsed->first), std::move(parsed->second));
}

KeyboardInputSource Keyboard::currentInputSource()
{
    if (!currentOverride().empty()) {
        if (auto source = inputSourceWithIdentifier(currentOverride()))
            return *source;
    }
    if (windowServerSource())
        return *windowServerSource();
    // A malformed value is passed over silently and the default below applies.
    if (const char* layout = std::getenv("HALCYON_KEYBOARD_LAYOUT"); layout && *layout) {
        if (auto source = inputSourceWithIdentifier(layout))
            return *source;
    }
    // "us" always parses, so the result can be dereferenced.
    return *inputSourceWithIdentifier("us");
}

bool Keyboard::setCurrentInputSource(std::string_view identifier)
{
    // Checked before storing, so a refused identifier leaves the earlier override in force.
    if (!identifier.empty() && !inputSourceWithIdentifier(identifier))
        return false;
    currentOverride() = std::string(identifier);
    return true;
}

void Keyboard::setWindowServerInputSource(std::optional<KeyboardInputSource> source)
{
    windowServerSource() = std::move(source);
}

std::int32_t Keyboard::keyboardType()
{
    if (keyboardTypeOverride())
        return *keyboardTypeOverride();
    // Follows the current source, so switching to "jp" with no model set in the environment gives
    // "jp106" and thus JIS.
    return keyboardTypeForModel(currentInputSource().model);
}

void Keyboard::setKeyboardType(std::optional<std::int32_t> type)
{
    keyboardTypeOverride() = type;
}

// Names must match exactly; "pc105" and any unknown model fall through to ISO.
std::int32_t Keyboard::keyboardTypeForModel(std::string_view model)
{
    static constexpr std::string_view ansi[] = { "pc101", "pc104", "pc104alt", "pc86" };
    static constexpr std::string_view jis[] = { "jp106", "pc98", "applealu_jis" };
    if (std::find(std::begin(ansi), std::end(ansi), model) != std::end(ansi))
        return KeyboardType::ANSI;
    if (std::find(std::begin(jis), std::end(jis), model) != std::end(jis))
        return KeyboardType::JIS;
    return KeyboardType::ISO;
}

// Works in two stages: the key code table gives an evdev code and a kind, then the keymap gives
// the character. With "fr", the key at KEY_A (evdev 30, xkb 38) types "q".
std::u16string Keyboard::translateKeyCode(std::uint16_t keyCode, const KeyboardInputSource& source)
{
    auto entry = keyCodeEntry(keyCode);
    if (!entry)
        return {};
    // Fixed characters are answered before the keymap is touched, so Return and the keypad digits
    // work even when the layout cannot be compiled.
    switch (entry->kind) {
    case KeyCodeEntry::Kind::None:
        return {};
    case KeyCodeEntry::Kind::Fixed:
        return std::u16string(1, entry->character);
    case KeyCodeEntry::Kind::Layout:
    case KeyCodeEntry::Kind::Keypad:
        break;
    }
    xkb_keymap* keymap = keymapFor(source);
    if (!keymap || source.layoutIndex >= xkb_keymap_num_layouts(keymap))
        return {};
    // A new state for each call means that no modifier or group carries over from an earlier
    // translation.
    std::unique_ptr<xkb_state, StateDeleter> state(xkb_state_new(keymap));
    if (!state)
        return {};
    xkb_mod_mask_t locked = 0;
    // Without NumLock the decimal key acts as Delete instead of giving the layout's separator. If
    // the keymap has no such modifier, the key is read without it.
    if (entry->kind == KeyCodeEntry::Kind::Keypad) {
        xkb_mod_index_t numLock = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_NUM);
        if (numLock != XKB_MOD_INVALID)
            locked = xkb_mod_mask_t(1) << numLock;
    }
    // The arguments are pressed, latched and locked modifiers, then the same three for groups;
    // locking the group selects the source's layout.
    xkb_state_update_mask(state.get(), 0, 0, locked, 0, 0, source.layoutIndex);
    // Evdev codes are xkb key codes less 8. Dead keys have no text, so they give nothing.
    xkb_keysym_t keysym = xkb_state_key_get_one_sym(state.get(), xkb_keycode_t(entry->evdevCode) + 8);
    char32_t c = xkb_keysym_to_utf32(keysym);
    std::u16string text;
    if (c != 0)
        appendUTF16(text, c);
    return text;
}

// For type 40 the resource is "40.kcap" in "KeyCaps". A missing resource is an ordinary outcome
// and stays silent, while one that is found but cannot be read is logged.
std::optional<Data> Keyboard::keyCapData(std::int16_t keyboardType)
{
    if (auto found = installedKeyCapData().find(keyboardType); found != installedKeyCapData().end())
        return found->second;
    auto bundle = Bundle::frameworkBundle();
    if (!bundle)
        return std::nullopt;
    std::string path = bundle->pathForResource(format("%d", int(keyboardType)), "kcap", "KeyCaps");
    if (path.empty())
        return std::nullopt;
    Error error;
    auto data = readFileContents(path, MaximumKeyCapBytes, &error);
    if (!data)
        log(format(
            "Could not read the key caps of keyboard type %d: %@", int(keyboardType), error.localizedDescription()));
    return data;
}

// Removing the installed data brings the framework's resource back into use.
void Keyboard::setKeyCapData(std::int16_t keyboardType, std::optional<Data> data)
{
    if (data)
        installedKeyCapData()[keyboardType] = std::move(*data);
    else
        installedKeyCapData().erase(keyboardType);
}

} // namespace plat
