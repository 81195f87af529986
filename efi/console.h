// Text on the firmware's console. Nothing here allocates, and nothing may be called once boot
// services have been left.
#pragma once

#include <cstdint>

// A message is printed if its level is below the threshold.
extern int32_t log_threshold;
inline constexpr int32_t quiet_log_threshold = 4;
inline constexpr int32_t default_log_threshold = 7;
inline constexpr int32_t debug_log_threshold = 10;

// Prints a text in the format of lib/format.h. It may start with the byte 1 and either a level, '0'
// to '7', which earns it the stub's prefix, or 'c' for a continuation. Returns its length, 0 if it
// was suppressed, or -1 if it was cut to 255 bytes.
int log_message(const char* format, ...);

#define log_error(...) log_message("\0013ERROR: " __VA_ARGS__)
#define log_warning(...) log_message("\0014WARNING: " __VA_ARGS__)
#define log_info(...) log_message("\0016" __VA_ARGS__)
#define log_debug(...) log_message("\0017DEBUG: " __VA_ARGS__)

// Writes each line feed as CR LF, and a byte that is not valid UTF-8 as ISO 8859-1.
void console_write_utf8(const char* text);

void console_write_utf16(const char16_t* text);
