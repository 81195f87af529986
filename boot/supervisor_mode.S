#include "boot/assembler.inc"

        .text

/* Returns in supervisor mode with IRQ and FIQ masked; from HYP mode also with asynchronous aborts
 * masked.
 * In: any mode but user mode.  Changes: r0-r2. */
routine enter_supervisor_mode
        mov     r2, lr                  @ the new mode has an lr of its own
        mrs     r0, cpsr
        bic     r0, r0, #PSR_MODE_MASK
        orr     r0, r0, #MODE_SVC | PSR_I | PSR_F
        test_hyp_mode cpsr, r1
        beq     1f
        msr     cpsr_c, r0
        mov     pc, r2

        /* The only way out of HYP mode is an exception return. */
1:      orr     r0, r0, #PSR_A
        msr     spsr_cxsf, r0
        armv7   msr elr_hyp, r2
        armv7   eret
end_routine enter_supervisor_mode
