#pragma once

#include "Platform/Foundation/Formatter.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Font.h"

#include <string>
#include <string_view>

namespace plat {

/// The value part of a cell: an object value, the formatter that shows and reads it, and
/// whether the value is valid (text its formatter refused is kept as text, not valid), and the
/// font and control size it is shown at. Controls own their cells.
class Cell : public Object {
    PLAT_OBJECT(Cell, Object)
public:
    static Ref<Cell> create() { return makeObject<Cell>(); }
    /// A cell holding `text` as its value.
    static Ref<Cell> createTextCell(std::string_view text);

    /// The value as set, or the refused text when the value is not valid.
    const Value& objectValue() const { return m_objectValue; }
    /// Stores the value as valid.
    virtual void setObjectValue(const Value& value);
    /// The formatter's text of a valid value; otherwise the held text (or the value's text
    /// without a formatter).
    std::string stringValue() const;
    /// Read through the formatter when there is one: a refused text is kept as the (invalid)
    /// value. Without a formatter the text is the value.
    virtual void setStringValue(std::string_view text);
    /// False after a formatter refused the text that was set.
    bool hasValidObjectValue() const { return m_hasValidObjectValue; }

    const Ref<Formatter>& formatter() const { return m_formatter; }
    virtual void setFormatter(Ref<Formatter> formatter) { m_formatter = std::move(formatter); }

    /// The font the cell shows its text in; the regular system font until set.
    const Ref<Font>& font() const;
    virtual void setFont(Ref<Font> font) { m_font = std::move(font); }
    ControlSize controlSize() const { return m_controlSize; }
    virtual void setControlSize(ControlSize size) { m_controlSize = size; }

protected:
    Cell() = default;

private:
    Value m_objectValue;
    Ref<Formatter> m_formatter;
    mutable Ref<Font> m_font;
    ControlSize m_controlSize { ControlSize::Regular };
    bool m_hasValidObjectValue { true };
};

} // namespace plat
