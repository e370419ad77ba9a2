#pragma once

namespace plat {

/// A key only `T` can make: a member taking `Badge<T>` may be public and still be called by `T`
/// alone, and the call site shows who calls it.
template <class T> class Badge {
    friend T;
    Badge() = default;
};

} // namespace plat
