/*
 * Supplies a formatter's defaults: editing starts from the displayed text, and every partial text
 * is accepted.
 */
#include "Platform/Foundation/Formatter.h"

namespace plat {

PLAT_DEFINE_CLASS(Formatter)

std::string Formatter::editingStringForObjectValue(const Value& value) const
{
    return stringForObjectValue(value);
}

bool Formatter::isPartialStringValid(std::string_view, std::string*, std::string*)
{
    return true;
}

} // namespace plat
