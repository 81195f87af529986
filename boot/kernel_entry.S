/* The ways into the kernel, and the way in from the EFI stub. Registers are those of start.S. */

#include "boot/assembler.inc"

#define NO_MACHINE_TYPE 0xffffffff

        .section .wrapper.kernel_entry, "ax"

/* With these vectors installed, an HVC enters the kernel in HYP mode. */
        .balign 32
routine wrapper_hyp_vector_table
        b       .                       @ unused
        b       .                       @ undefined instruction
        b       hyp_mmu_off_then_jump   @ HVC in HYP mode
        b       .                       @ prefetch abort
        b       .                       @ data abort
        b       jump_to_kernel          @ HVC from a lower mode
        b       .                       @ IRQ
        b       .                       @ FIQ
end_routine wrapper_hyp_vector_table

/* In: r4 with its flag clear, r7, r8; MMU and data cache off. */
routine jump_to_kernel
        mov     r0, #0
        mov     r1, r7
        mov     r2, r8
        mov     pc, r4
end_routine jump_to_kernel

/* The same in HYP mode, after decoding under the firmware's translation tables. */
routine hyp_mmu_off_then_jump
        cp15_read r0, HSCTLR
        bic     r0, r0, #SCTLR_M | SCTLR_C
        cp15_write r0, HSCTLR
        armv7   isb
        b       jump_to_kernel
end_routine hyp_mmu_off_then_jump

/* The end of the start-up road. It stands here, among the code that uefi_handoff cleans, because
 * it goes on with the MMU off.
 * In: r4 with its flag clear, r7, r8 and SPSR; the kernel cleaned. */
routine enter_kernel
        bl      turn_caches_off
        test_hyp_mode spsr, r0
        bne     jump_to_kernel
        adr     r0, wrapper_hyp_vector_table
        bl      hvc_move_vectors
        armv7   hvc 0
        b       .
end_routine enter_kernel

/* Joins the start-up road from the EFI stub; see boot/handoff.h.
 * In: r0 = kernel address, r1 = device-tree address, r2 = the tree's size.  Never returns. */
routine uefi_handoff
        mov     r4, r0
        mov     r8, r1
        add     r6, r1, r2

        /* This code will run with the MMU off, and the firmware may have left it in the cache. */
        running_address r0, dispatch_cache_op
        adr     r1, .Lhandoff_end
        bl      clean_invalidate_span

        mrs     r0, cpsr
        msr     spsr_cxsf, r0
        test_hyp_mode cpsr, r0
        bne     .Lbelow_hyp
        cp15_read r0, HSCTLR
        tst     r0, #SCTLR_M
        beq     .Lhyp_mmu_off

        bic     r0, r0, #SCTLR_TE
        cp15_write r0, HSCTLR
        adr     r0, wrapper_hyp_vector_table
        cp15_write r0, HVBAR
        armv7   isb
        b       .Ljoin

        /* The wrapper's translation table serves the modes below HYP only. */
.Lhyp_mmu_off:
        mov     r5, r4
        bl      prepare_hyp_stub
        bl      enter_supervisor_mode
        mov     r0, #MODE_HYP
        msr     spsr_cxsf, r0
        orr     r4, r5, #CACHES_OFF_FLAG
        b       .Ljoin

.Lbelow_hyp:
        cp15_read r0, SCTLR
        tst     r0, #SCTLR_M
        orreq   r4, r4, #CACHES_OFF_FLAG

.Ljoin:
        mov     r0, r8
        mov     r1, r6
        bl      clean_invalidate_span

        adr     r0, .Lstack_top_distance
        ldr     r1, [r0]
        add     sp, r0, r1
        mov     r7, #NO_MACHINE_TYPE
        b       fixup_and_decompress
.Lhandoff_end:

.Lstack_top_distance:
        .word   stack_top - .
end_routine uefi_handoff
