/* The stand-in kernel's first instructions, and those that its C++ code cannot express. */

#include "boot/assembler.inc"

#define MIDR_ARCHITECTURE_CPUID (0xf << 16)
#define ID_PFR1_GENERIC_TIMER   (0xf << 16)

        .section .start, "ax"

/* The stack lies below the kernel, where the wrapper's translation table is no longer needed. */
routine demo_start
        adr     sp, demo_start
        b       demo_main
end_routine demo_start

        .text

routine semihosting_call
        push    {lr}                    @ a real debug monitor takes the call as an exception
        svc     SEMIHOSTING_CALL
        pop     {pc}
end_routine semihosting_call

routine read_virtual_counter
        mov     r0, #0
        mov     r1, #0
        cp15_read r2, MIDR
        and     r2, r2, #MIDR_ARCHITECTURE_CPUID
        cmp     r2, #MIDR_ARCHITECTURE_CPUID
        movne   pc, lr
        cp15_read r2, ID_PFR1
        tst     r2, #ID_PFR1_GENERIC_TIMER
        armv7   mrrcne p15, 1, r0, r1, c14
        mov     pc, lr
end_routine read_virtual_counter
