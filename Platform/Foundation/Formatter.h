#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <string>
#include <string_view>

namespace plat {

/// Turns object values into text and back for cells and controls, and judges text while it is
/// typed. Abstract: concrete formatters answer the two conversions and `copy`. A formatter is
/// owned by the cells that show it (`Ref`); cells that are copied take a copy of it. Concrete
/// formatters that archive their settings do so as other objects do (`encodeWithCoder` and a
/// `createWithCoder` of their class).
class Formatter : public Object {
    PLAT_OBJECT(Formatter, Object)
public:
    /// The text that shows `value`; "" for values the formatter cannot show. Called by cells
    /// whenever they draw or measure their value.
    virtual std::string stringForObjectValue(const Value& value) const = 0;
    /// The text put into a field editor when editing begins; the shown text by default.
    virtual std::string editingStringForObjectValue(const Value& value) const;

    /// Reads a whole text (editing ended, or a value set as a string). On success writes the
    /// value into `*out` (when given) and answers true; on failure leaves `*out` as it was, sets
    /// `*errorDescription` (when given) to a user-readable reason and answers false.
    [[nodiscard]] virtual bool getObjectValue(Value* out, std::string_view text, std::string* errorDescription) = 0;

    /// Asked by the field editor after each edit with the whole proposed text. Answering false
    /// refuses the edit; a subclass may then offer a replacement in `*newEditingString`. The base
    /// accepts everything and touches neither out-argument.
    [[nodiscard]] virtual bool isPartialStringValid(
        std::string_view partial, std::string* newEditingString, std::string* errorDescription);

    /// A formatter of the receiver's own class with every setting of the receiver.
    Ref<Object> clone() const override = 0;

protected:
    Formatter() = default;
};

} // namespace plat
