// The wrapper's messages, and the halt in which each of its errors ends.
#pragma once

extern "C" {

void boot_puts(const char* text);

// Stops for good, leaving mode, caches and MMU as they are.
[[noreturn]] void halt_with_message(const char* message);

// The hooks of the compiler's run-time and of the libraries.
[[noreturn]] void on_divide_by_zero();
[[noreturn]] void on_stack_smash();
[[noreturn]] void on_buffer_overflow(const char* name);
}
