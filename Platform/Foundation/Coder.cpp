/*
 * Supplies the base coder's defaults: the keyed and sequential reads and writes raise, so a
 * concrete coder overrides just the operations it supports. Asking for a class version and
 * recording a failure work without an override.
 */
#include "Platform/Foundation/Coder.h"

#include "Platform/Foundation/Class.h"

namespace plat {

PLAT_DEFINE_CLASS(Coder)

void Coder::raiseUnsupported(std::string_view operation) const
{
    // The message names the receiver's class and the operation, as in "-[Coder decodeObject]: not
    // supported by this coder".
    Exception::raise(std::string(ExceptionName::InvalidArchive),
        "-[" + className() + " " + std::string(operation) + "]: not supported by this coder");
}

void Coder::encodeBool(bool, std::string_view)
{
    raiseUnsupported("encodeBool:forKey:");
}
void Coder::encodeInt32(std::int32_t, std::string_view)
{
    raiseUnsupported("encodeInt32:forKey:");
}
void Coder::encodeInt64(std::int64_t, std::string_view)
{
    raiseUnsupported("encodeInt64:forKey:");
}
// `encodeFloat` forwards here, so an unsupported float write is reported as
// `encodeDouble:forKey:`.
void Coder::encodeDouble(double, std::string_view)
{
    raiseUnsupported("encodeDouble:forKey:");
}
void Coder::encodeObject(const Value&, std::string_view)
{
    raiseUnsupported("encodeObject:forKey:");
}
bool Coder::containsValueForKey(std::string_view) const
{
    // `raiseUnsupported` is declared noreturn, which is why the defaults with a result have no
    // return statement.
    raiseUnsupported("containsValueForKey:");
}
bool Coder::decodeBoolForKey(std::string_view)
{
    raiseUnsupported("decodeBoolForKey:");
}
std::int32_t Coder::decodeInt32ForKey(std::string_view)
{
    raiseUnsupported("decodeInt32ForKey:");
}
std::int64_t Coder::decodeInt64ForKey(std::string_view)
{
    raiseUnsupported("decodeInt64ForKey:");
}
double Coder::decodeDoubleForKey(std::string_view)
{
    raiseUnsupported("decodeDoubleForKey:");
}
Value Coder::decodeObjectForKey(std::string_view)
{
    raiseUnsupported("decodeObjectForKey:");
}
Value Coder::decodeObjectOfClass(const Class&, std::string_view)
{
    raiseUnsupported("decodeObjectOfClass:forKey:");
}
// `encodeValues` calls this once per type code, after checking that argument's type against the
// code.
void Coder::encodeValueOfType(char, const void*)
{
    raiseUnsupported("encodeValueOfObjCType:at:");
}
void Coder::decodeValueOfType(char, void*)
{
    raiseUnsupported("decodeValueOfObjCType:at:");
}
void Coder::encodeObject(const Value&)
{
    raiseUnsupported("encodeObject:");
}
Value Coder::decodeObject()
{
    raiseUnsupported("decodeObject");
}
std::int64_t Coder::versionForClassName(std::string_view) const
{
    // Answers instead of raising, so a class can ask for its archived version on a coder that
    // records none.
    return VersionNotFound;
}

void Coder::failWithError(const Error& error)
{
    // Later failures are often consequences of the first, so the first is kept as the cause.
    if (m_error.isNull())
        m_error = error;
}

} // namespace plat
