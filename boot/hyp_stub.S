/* Keeps HYP mode within reach while an image that was entered in it works in supervisor mode.
 *
 * A lower mode calls the stub by HVC, with a function number in r0 and an argument in r1. The
 * result comes back in r0; no other register changes. */

#include "boot/assembler.inc"

#define HVC_MOVE_VECTORS        0
#define HVC_JUMP_IN_HYP         1
#define HVC_UNKNOWN_FUNCTION    0x0badca11

        .section .wrapper.hyp_stub, "ax"

        .balign 32
routine stub_hyp_vector_table
        b       .                       @ unused
        b       .                       @ undefined instruction
        b       .                       @ HVC in HYP mode
        b       .                       @ prefetch abort
        b       .                       @ data abort
        b       stub_hvc_dispatch       @ HVC from a lower mode
        b       .                       @ IRQ
        b       .                       @ FIQ
end_routine stub_hyp_vector_table

routine stub_hvc_dispatch
        cmp     r0, #HVC_JUMP_IN_HYP
        moveq   pc, r1
        cmp     r0, #HVC_MOVE_VECTORS
        cp15_write r1, HVBAR, eq        @ the function number doubles as the result, 0
        ldrne   r0, =HVC_UNKNOWN_FUNCTION
        armv7   eret
end_routine stub_hvc_dispatch

/* In HYP mode, installs the stub and leaves the lower modes a machine without traps. In any other
 * mode, does nothing.
 * In: nothing.  Changes: r4, r7. */
routine prepare_hyp_stub
        test_hyp_mode cpsr, r4
        movne   pc, lr

        adr     r4, stub_hyp_vector_table
        cp15_write r4, HVBAR

        mov     r7, #0
        cp15_write r7, HCR
        cp15_write r7, HCPTR
        cp15_write r7, HSTR
        cp15_write r7, HSCTLR
        cp15_read r4, HDCR
        and     r4, r4, #HDCR_HPMN
        cp15_write r4, HDCR

        cp15_read r4, SCTLR
        orr     r4, r4, #SCTLR_CP15BEN
        bic     r4, r4, #SCTLR_ITD | SCTLR_SED
        bic     r4, r4, #SCTLR_WXN | SCTLR_UWXN
        cp15_write r4, SCTLR

        cp15_read r4, MIDR
        cp15_write r4, VPIDR
        cp15_read r4, MPIDR
        cp15_write r4, VMPIDR

        cp15_read r4, ID_PFR1
        tst     r4, #ID_PFR1_GIC
        moveq   pc, lr
        cp15_read r4, ICC_HSRE
        orr     r4, r4, #ICC_HSRE_SRE | ICC_HSRE_ENABLE
        cp15_write r4, ICC_HSRE
        armv7   isb
        cp15_read r4, ICC_HSRE          @ secure firmware may hold SRE at zero
        tst     r4, #ICC_HSRE_SRE
        cp15_write r7, ICH_HCR, ne
        mov     pc, lr
end_routine prepare_hyp_stub

/* Points HVBAR at other vectors.
 * In: r0 = their address, a multiple of 32.  Out: r0 = 0.  Changes: r1. */
routine hvc_move_vectors
        mov     r1, r0
        mov     r0, #HVC_MOVE_VECTORS
        armv7   hvc 0
        mov     pc, lr
end_routine hvc_move_vectors

/* Continues at an address in HYP mode. Returns if the code there ends with an exception return.
 * In: r0 = the address.  Changes: r0, r1. */
routine hvc_jump_in_hyp
        mov     r1, r0
        mov     r0, #HVC_JUMP_IN_HYP
        armv7   hvc 0
        mov     pc, lr
end_routine hvc_jump_in_hyp
