#pragma once

#include "Platform/UI/Window.h"

/// Asks the window server to blur what lies behind the window (radius 5). A null window, or one
/// the window server does not know yet (number 0 or below), is left alone.
void HCConfigureWindowWithBackgroundBlur(const plat::Ref<plat::Window>& window);
