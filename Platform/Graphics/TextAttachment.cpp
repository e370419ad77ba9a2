/*
 * Defines the runtime class of TextAttachment, whose methods are inline.
 */
#include "Platform/Graphics/TextAttachment.h"

namespace plat {

PLAT_DEFINE_CLASS(TextAttachment)

} // namespace plat
