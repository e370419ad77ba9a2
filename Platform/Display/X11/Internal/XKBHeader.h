#pragma once

// The XKB protocol header names a member `explicit`, which C++ reserves; it is renamed while the
// header is read.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
