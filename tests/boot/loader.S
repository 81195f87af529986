/* A boot loader for QEMU's empty machine, at address 0. The test appends the words that it takes:
 * r0, r1 and r2, the mode to switch to (0 for none) and the address to jump to. */

#include "boot/assembler.inc"

        .text
        b       reset
        b       .                       @ undefined instruction
        b       semihosting_monitor
        .rept   5
        b       .
        .endr

/* Grants the request for supervisor mode by not going back to the caller's mode. */
semihosting_monitor:
        ldr     r3, [lr, #-4]
        bic     r3, r3, #0xff000000
        ldr     r1, =SEMIHOSTING_CALL
        cmp     r3, r1
        cmpeq   r0, #SEMIHOSTING_ENTER_SVC
        moveq   pc, lr
        b       .

reset:
        adr     r0, parameters
        ldmia   r0, {r0-r4}
        cmp     r3, #0
        msrne   cpsr_c, r3              @ which also unmasks IRQ and FIQ
        mov     pc, r4

        .ltorg
parameters:
