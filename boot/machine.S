/* See boot/machine.h. These routines follow the procedure-call standard. */

#include "boot/assembler.inc"

        .text

routine boot_putc
        mov     pc, lr
end_routine boot_putc

routine stop_processor
        b       .
end_routine stop_processor

routine read_cpsr
        mrs     r0, cpsr
        mov     pc, lr
end_routine read_cpsr

routine read_control_register
        test_hyp_mode cpsr, r0
        beq     1f
        cp15_read r0, SCTLR
        mov     pc, lr
1:      cp15_read r0, HSCTLR
        mov     pc, lr
end_routine read_control_register

routine read_id_mmfr0
        cp15_read r0, ID_MMFR0
        mov     pc, lr
end_routine read_id_mmfr0
