#pragma once

#include "Platform/Foundation/Event.h"
#include "Platform/Foundation/Selector.h"

#include <map>
#include <utility>
#include <vector>

namespace plat {

/// The table from keys to the commands text editing understands ("moveLeft:", "deleteBackward:",
/// "insertNewline:", "cancelOperation:" …), read by `Responder::interpretKeyEvents`. A key is the
/// first character of the event ignoring modifiers (function keys have their private-use
/// characters) with the Shift, Control, Option and Command bits; other bits never count. Hosts
/// change the standard table at start-up; it is read-only after. Main thread only.
class KeyBindingTable {
public:
    /// The table every responder uses, made with the standard bindings on first use.
    static KeyBindingTable& standard();
    /// The modifier bits a binding distinguishes.
    static constexpr ModifierFlags BindingModifiers
        = ModifierFlag::Shift | ModifierFlag::Control | ModifierFlag::Option | ModifierFlag::Command;

    /// The commands of the key, in order; null when it has none.
    const std::vector<Selector>* commandsForKey(char32_t key, ModifierFlags modifiers) const;
    /// The commands of a key event; null for other events and unbound keys.
    const std::vector<Selector>* commandsForEvent(const Event& event) const;
    /// Binds the key to the commands (an empty list unbinds it).
    void bind(char32_t key, ModifierFlags modifiers, std::vector<Selector> commands);

    /// Every binding, ordered by key and modifiers.
    const std::map<std::pair<char32_t, ModifierFlags>, std::vector<Selector>>& bindings() const { return m_bindings; }

private:
    KeyBindingTable();
    std::map<std::pair<char32_t, ModifierFlags>, std::vector<Selector>> m_bindings;
};

} // namespace plat
