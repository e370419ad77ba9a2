#pragma once

#include "Platform/UI/TextFieldCell.h"

/// The roman-only setting of the framework's text cells, kept in the cell's allowed input-source
/// locales: YES is exactly the one all-Roman entry, NO the empty list (any input source). Any
/// other list answers NO, even one that holds the all-Roman entry among others.
bool HCIsRomanOnly(const plat::TextFieldCell& cell);
void HCSetRomanOnly(plat::TextFieldCell& cell, bool romanOnly);
