// The demo host's sections, one file each in demo/; main.cpp runs them in turn.
#pragma once

#include <string>

namespace demo {

// Prints one line of the demo's report.
void print(const std::string& line);

// A text view with a selection and a field editor with its caret, written as PNGs into `folder`.
void textSection(const std::string& folder);

} // namespace demo
