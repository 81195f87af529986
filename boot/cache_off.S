/* Turning the data cache and the MMU or protection unit off. The instruction cache may stay on. */

#include "boot/assembler.inc"
#include "boot/cache_table.inc"

/* Out: r0 = 0, the operand of the operations that follow. */
.macro clear_sctlr_bits bits
        cp15_read r0, SCTLR
        bic     r0, r0, #\bits
        cp15_write r0, SCTLR
        mov     r0, #0
.endm

        .section .wrapper.cache_off, "ax"

/* Writes nothing back: the caller first cleans what has to survive.
 * In: nothing.  Changes: r0-r3, r9, r12.
 * The caches_off routines below have the same contract. */
routine turn_caches_off
        mov     r3, #ROW_OFF
        b       dispatch_cache_op
end_routine turn_caches_off

routine caches_off_v4
        clear_sctlr_bits (SCTLR_M | SCTLR_C | SCTLR_W)
        cp15_write r0, INVALIDATE_BOTH_CACHES
        cp15_write r0, TLBIALL
        mov     pc, lr
end_routine caches_off_v4

routine caches_off_v7
        clear_sctlr_bits (SCTLR_M | SCTLR_C)
        cp15_read r1, ID_MMFR0
        tst     r1, #ID_MMFR0_VMSA
        cp15_write r0, TLBIALL, ne      @ a protection unit has no TLB
        cp15_write r0, BPIALL
        cp15_write r0, CP15DSB
        cp15_write r0, CP15ISB
        mov     pc, lr
end_routine caches_off_v7

routine caches_off_pmsa940
        clear_sctlr_bits (SCTLR_M | SCTLR_C | SCTLR_W)
        cp15_write r0, CP15DSB
        cp15_write r0, INVALIDATE_DCACHE
        cp15_write r0, ICIALLU
        mov     pc, lr
end_routine caches_off_pmsa940

routine caches_off_pmsa740
        clear_sctlr_bits (SCTLR_M | SCTLR_C | SCTLR_W)
        cp15_write r0, INVALIDATE_740_CACHE
        mov     pc, lr
end_routine caches_off_pmsa740
