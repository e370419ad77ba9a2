#pragma once

// The process-wide switch behind the timecode formatter's high-order typing class operations:
// unset until it is first asked (which fixes it to NO) or set. While it is YES the SMPTE deputy
// keeps untyped upper fields whatever the formatter's string interpretation says.

bool smpteFormatterUsesHighOrderTyping();
/// Takes effect only while the switch is unset.
void setSMPTEFormatterUsesHighOrderTyping(bool uses);
/// Back to unset, for tests.
void resetSMPTEHighOrderTypingForTesting();
