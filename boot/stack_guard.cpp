#include "boot/stack_guard.h"

#include <cstdint>

extern "C" {

// No entropy is to be had this early. These bytes end a runaway string: NUL, LF, CR and EOF.
extern const uint32_t __stack_chk_guard = 0xff0d0a00;

// The one entry of the global offset table, named by the link script.
extern const uint32_t* stack_guard_slot;
}

void point_at_stack_guard()
{
    stack_guard_slot = &__stack_chk_guard;
}
