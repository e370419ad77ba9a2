/*
 * Holds the PLAT_DEFINE_CLASS expansion for IndexSetObject, whose methods are written inline in
 * its header.
 */
#include "Platform/Foundation/IndexSetObject.h"

namespace plat {

PLAT_DEFINE_CLASS(IndexSetObject)

} // namespace plat
