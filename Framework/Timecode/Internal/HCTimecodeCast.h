#pragma once

#include "Platform/Foundation/Object.h"

#include <cstddef>
#include <typeinfo>

// dynamic_cast across the timecode interfaces walks the whole multiple-inheritance graph, comparing
// type names; formatting a timecode asks it several times per call. The answer depends only on the
// object's dynamic type, so each target type remembers the last dynamic type it saw and the
// adjustment that cast made. plat::Object appears once in every object, so the adjustment from it
// is fixed per dynamic type.
template <class T> T* timecodeCast(plat::Object* object)
{
    if (!object)
        return nullptr;
    struct Last {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool matches = false;
    };
    thread_local Last last;
    const std::type_info* type = &typeid(*object);
    auto* base = reinterpret_cast<char*>(object);
    if (type != last.type) {
        T* cast = dynamic_cast<T*>(object);
        last.type = type;
        last.matches = cast != nullptr;
        last.offset = cast ? reinterpret_cast<char*>(cast) - base : 0;
        return cast;
    }
    return last.matches ? reinterpret_cast<T*>(base + last.offset) : nullptr;
}

template <class T> T* timecodeCast(const plat::Value& value)
{
    return timecodeCast<T>(value.objectIf());
}
