#pragma once

#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Platform/Foundation/Object.h"

#include <type_traits>

// A value's timecode interface (HCSMPTETimecode, HCBasicTimecode, ...), or null when it has none.
//
// dynamic_cast finds an interface by walking the object's whole type graph, comparing type names
// on the way: for the framework's timecodes, with their many interfaces, that costs more than
// formatting the value. Their classes adopt each interface at one known class, found by the class
// chain instead; objects of other classes (a host's own timecodes) are cast the general way. The
// answer is the same either way (the tests check both).
namespace hcdetail {

/// The framework class that adopts interface T, which all its subclasses adopt too.
template <class T>
using AdoptingTimecodeClass = std::conditional_t<std::is_base_of_v<T, HCVideoTimecode>, HCVideoTimecode,
    std::conditional_t<std::is_base_of_v<T, HCTimecode>, HCTimecode, HCExtendedTimecode>>;

} // namespace hcdetail

template <class T> T* timecodeCast(plat::Object* object)
{
    using Adopting = hcdetail::AdoptingTimecodeClass<T>;
    if constexpr (std::is_base_of_v<T, Adopting>) {
        if (object && object->isKindOf(Adopting::staticClass()))
            return static_cast<Adopting*>(object);
    }
    return dynamic_cast<T*>(object);
}

template <class T> T* timecodeCast(const plat::Value& value)
{
    return timecodeCast<T>(value.objectIf());
}
