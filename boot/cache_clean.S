/* Cleaning: what has been written reaches memory, and the instruction side sees it. */

#include "boot/assembler.inc"
#include "boot/cache_table.inc"

/* Enough for the ARMv4 processors that do not describe their caches. */
#define UNDESCRIBED_READ_SIZE   0x10000
#define UNDESCRIBED_LINE_SIZE   32
#define LARGEST_V4_LINE_SIZE    64

/* The operand of DCCISW on the 940 class: 8 segments of 64 entries. */
#define PMSA940_SEGMENT_SHIFT   5
#define PMSA940_INDEX_SHIFT     26

.macro return_if_caches_off
        tst     r4, #CACHES_OFF_FLAG
        movne   pc, lr
.endm

        .section .wrapper.cache_clean, "ax"

/* Cleans and invalidates at least a range; most processors can only do their whole cache. With
 * CACHES_OFF_FLAG set the data cache is left alone.
 * In: r0 = start, r1 = end (exclusive, above the start), r4.  Changes: r0-r3, r9-r12.
 * The caches_clean routines below have the same contract, with the end in r11 and MIDR in r9. */
routine clean_invalidate_span
        mov     r3, #ROW_CLEAN
        mov     r11, r1
        b       dispatch_cache_op
end_routine clean_invalidate_span

routine caches_clean_v7
        enable_cp15_barriers r1
        mov     r10, #0
        tst     r4, #CACHES_OFF_FLAG
        bne     2f
        cp15_read r1, ID_MMFR1
        tst     r1, #ID_MMFR1_L1_HARVARD
        cp15_write r10, CLEAN_INVALIDATE_DCACHE, ne
        bne     2f

        cp15_read r1, CTR
        mov     r1, r1, lsr #CTR_DMINLINE_SHIFT
        and     r1, r1, #0xf
        mov     r2, #4
        mov     r2, r2, lsl r1          @ the line size
        sub     r1, r2, #1
        bic     r0, r0, r1
        sub     r11, r11, #1            @ the last line, since the one behind it may be at 4 GiB
        bic     r11, r11, r1
1:      cp15_write r0, DCCIMVAC
        cmp     r0, r11
        add     r0, r0, r2
        blo     1b

2:      cp15_write r10, CP15DSB
        cp15_write r10, ICIALLU
        cp15_write r10, CP15DSB
        cp15_write r10, CP15ISB
        mov     pc, lr
end_routine caches_clean_v7

routine caches_clean_v6
        mov     r0, #0
        tst     r4, #CACHES_OFF_FLAG
        cp15_write r0, CLEAN_INVALIDATE_DCACHE, eq
        cp15_write r0, ICIALLU
        cp15_write r0, CLEAN_INVALIDATE_UNIFIED, eq
        cp15_write r0, CP15DSB
        mov     pc, lr
end_routine caches_clean_v6

routine caches_clean_v5tej
        return_if_caches_off
1:      cp15_read APSR_nzcv, TEST_CLEAN_INVALIDATE
        bne     1b
        b       sync_instruction_side
end_routine caches_clean_v5tej

/* ARMv4 has no common way to clean: reading twice the cache's size displaces every dirty line. */
routine caches_clean_v4
        return_if_caches_off
        mov     r2, #UNDESCRIBED_READ_SIZE
        mov     r3, #UNDESCRIBED_LINE_SIZE
        cp15_read r1, CTR
        cmp     r1, r9                  @ a register that does not exist reads as MIDR
        beq     1f
        mov     r0, r1, lsr #CTR_DSIZE_SHIFT
        and     r0, r0, #7
        mov     r2, #2 * 512
        mov     r2, r2, lsl r0
        tst     r1, #CTR_DSIZE_M
        addne   r2, r2, r2, lsr #1
        mov     r0, r1, lsr #CTR_DLEN_SHIFT
        and     r0, r0, #3
        mov     r3, #8
        mov     r3, r3, lsl r0

1:      bic     r0, pc, #LARGEST_V4_LINE_SIZE - 1
2:      ldr     r1, [r0], r3
        subs    r2, r2, r3
        bne     2b

        cp15_write r2, ICIALLU
        cp15_write r2, INVALIDATE_DCACHE
        cp15_write r2, CP15DSB
        mov     pc, lr
end_routine caches_clean_v4

routine caches_clean_fa526
        return_if_caches_off
        mov     r0, #0
        cp15_write r0, CLEAN_INVALIDATE_DCACHE
        b       sync_instruction_side
end_routine caches_clean_fa526

routine caches_clean_pmsa940
        return_if_caches_off
        mov     r0, #7 << PMSA940_SEGMENT_SHIFT
        orr     r0, r0, #63 << PMSA940_INDEX_SHIFT
1:      cp15_write r0, DCCISW
        subs    r0, r0, #1 << PMSA940_INDEX_SHIFT       @ from 0 the index wraps round to 63
        bhs     1b
        tst     r0, #7 << PMSA940_SEGMENT_SHIFT
        sub     r0, r0, #1 << PMSA940_SEGMENT_SHIFT
        bne     1b
        b       sync_instruction_side
end_routine caches_clean_pmsa940

/* This cache writes through, so it holds nothing to write back. */
routine caches_clean_pmsa740
        return_if_caches_off
        mov     r0, #0
        cp15_write r0, INVALIDATE_740_CACHE
        mov     pc, lr
end_routine caches_clean_pmsa740

/* Invalidates the instruction cache and drains the write buffer.
 * In: nothing.  Changes: r0. */
routine sync_instruction_side
        mov     r0, #0
        cp15_write r0, ICIALLU
        cp15_write r0, CP15DSB
        mov     pc, lr
end_routine sync_instruction_side
