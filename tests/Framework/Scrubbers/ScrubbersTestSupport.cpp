/*
 * Defines FakeScrubber's class in one place, for the tests sharing the header.
 */
#include "ScrubbersTestSupport.h"

namespace scrubberstest {

PLAT_DEFINE_CLASS(FakeScrubber)

} // namespace scrubberstest
