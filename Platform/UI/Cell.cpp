#include "Platform/UI/Cell.h"

namespace plat {

PLAT_DEFINE_CLASS(Cell)

Ref<Cell> Cell::createTextCell(std::string_view text)
{
    auto cell = create();
    cell->setStringValue(text);
    return cell;
}

void Cell::setObjectValue(const Value& value)
{
    m_objectValue = value;
    m_hasValidObjectValue = true;
}

std::string Cell::stringValue() const
{
    if (m_formatter && m_hasValidObjectValue)
        return m_formatter->stringForObjectValue(m_objectValue);
    if (const std::string* text = m_objectValue.stringIf())
        return *text;
    return m_objectValue.isNull() ? std::string() : m_objectValue.description();
}

void Cell::setStringValue(std::string_view text)
{
    if (!m_formatter) {
        setObjectValue(Value(text));
        return;
    }
    Value value;
    if (m_formatter->getObjectValue(&value, text, nullptr)) {
        setObjectValue(value);
        return;
    }
    m_objectValue = Value(text);
    m_hasValidObjectValue = false;
}

} // namespace plat

namespace plat {

const Ref<Font>& Cell::font() const
{
    if (!m_font)
        m_font = Font::systemFontOfSize(Font::systemFontSizeForControlSize(ControlSize::Regular));
    return m_font;
}

} // namespace plat
