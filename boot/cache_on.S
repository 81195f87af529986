/* Turning the caches on. The data cache works only together with the MMU or the protection unit,
 * so that goes on as well, with every address mapped to itself. */

#include "boot/assembler.inc"
#include "boot/cache_table.inc"

#define WINDOW_SIZE             0x10000000
#define WINDOW_ALIGNMENT_SHIFT  18
#define TABLE_ALIGNMENT_SHIFT   14
#define WINDOW_ATTRIBUTES_V7    (SECTION_TYPE | SECTION_C | SECTION_B)
#define WINDOW_ATTRIBUTES_V4    (WINDOW_ATTRIBUTES_V7 | SECTION_XN)

.macro round_down result, value, shift
        mov     \result, \value, lsr #\shift
        mov     \result, \result, lsl #\shift
.endm

        .section .wrapper.cache_on, "ax"

/* In: r4 = kernel address, with CACHES_OFF_FLAG clear.  Changes: r0-r3, r6, r9-r12, lr.
 * The caches_on routines below have the same contract. */
routine turn_caches_on
        mov     r3, #ROW_ON
        b       dispatch_cache_op
end_routine turn_caches_on

/* Writes a table of 1 MiB sections directly below the kernel. Cacheable and executable are a window
 * that starts at the table, and the wrapper's own code wherever it lies.
 * In: r4 = kernel address, r6 = the window's attributes.  Out: r3 = the table.
 * Changes: r0-r2, r9, r10. */
routine build_identity_sections
        sub     r3, r4, #TRANSLATION_TABLE_SIZE
        round_down r3, r3, TABLE_ALIGNMENT_SHIFT
        round_down r9, r3, WINDOW_ALIGNMENT_SHIFT
        orr     r10, r6, #SECTION_FULL_ACCESS
        mov     r2, #SECTION_FULL_ACCESS
        orr     r2, r2, #SECTION_TYPE | SECTION_XN

        /* By offset from the window's start, because its end may lie beyond 4 GiB. */
        mov     r0, #0
1:      subs    r1, r0, r9
        movlo   r1, #WINDOW_SIZE
        cmp     r1, #WINDOW_SIZE
        orrlo   r1, r0, r10
        orrhs   r1, r0, r2
        str     r1, [r3, r0, lsr #SECTION_SHIFT - 2]
        adds    r0, r0, #1 << SECTION_SHIFT
        bcc     1b

        /* Two sections hold all the code that runs from now on; this is the lowest of it. */
        running_address r0, relocated_restart
        round_down r0, r0, SECTION_SHIFT
        orr     r0, r0, r10
        str     r0, [r3, r0, lsr #SECTION_SHIFT - 2]
        adds    r0, r0, #1 << SECTION_SHIFT
        strcc   r0, [r3, r0, lsr #SECTION_SHIFT - 2]
        mov     pc, lr
end_routine build_identity_sections

/* Turns on MMU, data cache and write buffer, before ARMv7.
 * In: r0 = the other bits of SCTLR, r3 = the table.  Out: r0 = SCTLR.  Changes: r1. */
routine load_mmu_and_enable
        orr     r0, r0, #SCTLR_M | SCTLR_C | SCTLR_W
        cp15_write r3, TTBR0
        mov     r1, #DACR_ALL_MANAGERS
        cp15_write r1, DACR
        b       1f

        /* In one cache line, so that nothing is fetched while the MMU comes on. */
        .balign 32
1:      cp15_write r0, SCTLR
        cp15_read r0, SCTLR
        eor     r1, r0, r0              @ zero, but not known before the read has completed
        add     pc, lr, r1
end_routine load_mmu_and_enable

routine caches_on_v6
        cp15_read r0, SCTLR
        bic     r0, r0, #SCTLR_A
        orr     r0, r0, #SCTLR_U
        cp15_write r0, SCTLR
        b       caches_on_v4
end_routine caches_on_v6

routine caches_on_v4
        mov     r12, lr
        mov     r6, #WINDOW_ATTRIBUTES_V4
        bl      build_identity_sections
        mov     r2, #0
        mov     r6, #SCTLR_I | SCTLR_RR
        orr     r6, r6, #SCTLR_P | SCTLR_D

        /* In: r2 = 0, r3 = the table, r6 = bits to set in SCTLR, r12 = return address. */
.Lstart_v4_mmu:
        cp15_write r2, CP15DSB
        cp15_write r2, TLBIALL
        cp15_read r0, SCTLR
        orr     r0, r0, r6
        bl      load_mmu_and_enable
        cp15_write r2, TLBIALL
        mov     pc, r12
end_routine caches_on_v4

routine caches_on_fa526
        mov     r12, lr
        mov     r6, #WINDOW_ATTRIBUTES_V4
        bl      build_identity_sections
        mov     r2, #0
        cp15_write r2, INVALIDATE_BOTH_CACHES
        mov     r6, #SCTLR_I
        b       .Lstart_v4_mmu
end_routine caches_on_fa526

/* With a protection unit in place of the MMU, only the caches go on. */
routine caches_on_v7
        mov     r12, lr
        enable_cp15_barriers r0
        cp15_read r11, ID_MMFR0
        tst     r11, #ID_MMFR0_VMSA
        mov     r6, #WINDOW_ATTRIBUTES_V7
        blne    build_identity_sections

        mov     r2, #0
        cp15_write r2, CP15DSB
        tst     r11, #ID_MMFR0_VMSA
        cp15_write r2, TLBIALL, ne

        cp15_read r0, SCTLR
        bic     r0, r0, #SCTLR_TRE      @ the table's C and B bits shall apply as they stand
        bic     r0, r0, #SCTLR_A
        orr     r0, r0, #SCTLR_U
        orr     r0, r0, #SCTLR_I | SCTLR_RR
        orr     r0, r0, #SCTLR_C | SCTLR_W | SCTLR_P | SCTLR_CP15BEN
        beq     1f

        orr     r0, r0, #SCTLR_M
        cp15_read r6, TTBCR
        bic     r6, r6, #TTBCR_EAE
        bic     r6, r6, #TTBCR_PD0 | TTBCR_N
        cp15_write r3, TTBR0
        mov     r1, #DACR_DOMAIN_0_CLIENT       @ or execute-never would not keep speculation out
        cp15_write r1, DACR
        cp15_write r6, TTBCR

1:      cp15_write r2, CP15ISB
        cp15_write r0, SCTLR
        cp15_read r0, SCTLR
        cp15_write r2, CP15ISB
        mov     pc, r12
end_routine caches_on_v7

routine caches_on_pmsa940
        mov     r0, #MPU_WHOLE_ADDRESS_SPACE
        cp15_write r0, MPU_DATA_REGION_7
        cp15_write r0, MPU_CODE_REGION_7
        mov     r0, #MPU_REGION_7_ONLY
        cp15_write r0, MPU_DATA_CACHEABLE
        cp15_write r0, MPU_CODE_CACHEABLE
        cp15_write r0, MPU_BUFFERABLE
        mov     r0, #MPU_REGION_7_FULL_ACCESS
        cp15_write r0, MPU_CODE_ACCESS
        cp15_write r0, MPU_DATA_ACCESS

        mov     r1, #0
        cp15_write r1, CP15DSB
        cp15_write r1, ICIALLU
        cp15_write r1, INVALIDATE_DCACHE
        cp15_read r0, SCTLR
        orr     r0, r0, #SCTLR_M | SCTLR_C | SCTLR_W | SCTLR_D
        orr     r0, r0, #SCTLR_I
        cp15_write r0, SCTLR
        cp15_write r1, ICIALLU
        cp15_write r1, INVALIDATE_DCACHE
        mov     pc, lr
end_routine caches_on_pmsa940

routine caches_on_pmsa740
        mov     r0, #MPU_WHOLE_ADDRESS_SPACE
        cp15_write r0, MPU_DATA_REGION_7
        mov     r0, #MPU_REGION_7_ONLY
        cp15_write r0, MPU_DATA_CACHEABLE
        cp15_write r0, MPU_BUFFERABLE
        mov     r0, #MPU_REGION_7_FULL_ACCESS
        cp15_write r0, MPU_DATA_ACCESS

        mov     r1, #0
        cp15_write r1, INVALIDATE_740_CACHE
        cp15_read r0, SCTLR
        orr     r0, r0, #SCTLR_M | SCTLR_C | SCTLR_W
        cp15_write r0, SCTLR
        cp15_write r1, INVALIDATE_740_CACHE
        mov     pc, lr
end_routine caches_on_pmsa740
