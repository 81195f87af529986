/* The names under which libgcc and libfdt report their faults. */

#include "boot/assembler.inc"

        .text

routine __aeabi_idiv0
        b       on_divide_by_zero
end_routine __aeabi_idiv0

routine __stack_chk_fail
        b       on_stack_smash
end_routine __stack_chk_fail
