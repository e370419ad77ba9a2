#pragma once

#include <cstdint>

/// Unused placeholder of the Win32 overlapped-I/O record; the file functions never read it.
struct _OVERLAPPED;

/// File functions of the PSD reader, shaped after the Win32 calls and built on POSIX. A handle is
/// a file descriptor; every message goes to standard error.

/// Opens `path` read-only; `access` must be 0. Answers the descriptor, or -1 after a message.
int CreateFile(const char* path, unsigned int access);
/// As `CreateFile`, writing its messages only when `log` is true.
int CreateFileOptionalLogging(const char* path, unsigned int access, bool log);
bool CloseHandle(int handle);
/// One read of at most `count` bytes; stores the count read (0 at the end of the file).
bool ReadFile(int handle, void* buffer, unsigned int count, unsigned int* bytesRead, _OVERLAPPED* overlapped);
/// Moves the position (method 0 from the start, 1 from the current position, 2 from the end).
/// Without `distanceHigh` the distance is signed 32-bit; with it the distance is
/// `*distanceHigh * 2^32 + (unsigned)distance` and the high part of the new position is stored
/// back. Answers the low 32 bits of the new position, or 0xFFFFFFFF after a message.
std::uint32_t SetFilePointer(int handle, std::int32_t distance, std::int64_t* distanceHigh, unsigned int method);
