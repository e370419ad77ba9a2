/*
 * Registers the three fake service classes with the platform's class system.
 */
#include "ControlsTestSupport.h"

namespace controlstest {

PLAT_DEFINE_CLASS(FakeCommands)
PLAT_DEFINE_CLASS(FakeEditor)
PLAT_DEFINE_CLASS(FakeDocument)

} // namespace controlstest
