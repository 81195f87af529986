/* Which routines turn the caches on, turn them off and clean them on which processor. */

#include "boot/assembler.inc"
#include "boot/cache_table.inc"

.macro slot operation, family
        .ifc    \family, none
        mov     pc, lr
        .else
        b       caches_\operation\()_\family
        .endif
.endm

.macro row id, mask, on, off, clean
        .word   \id, \mask
        slot    on, \on
        slot    off, \off
        slot    clean, \clean
.endm

        .section .wrapper.cache_table, "ax"

/* Continues in a slot of the first row that matches this processor. Entered by a branch, so the
 * slot's routine returns to the caller of the operation.
 * In: r3 = ROW_ON, ROW_OFF or ROW_CLEAN.  Out: r9 = MIDR, r12 = the row.  Changes: r1, r2. */
routine dispatch_cache_op
        cp15_read r9, MIDR
        adr     r12, processor_cache_rows - ROW_SIZE
1:      add     r12, r12, #ROW_SIZE
        ldmia   r12, {r1, r2}
        eor     r1, r1, r9
        tst     r1, r2
        bne     1b
        add     pc, r12, r3
end_routine dispatch_cache_op

/* The order matters: single processors come before the classes that they also belong to. */
        .global processor_cache_rows
processor_cache_rows:
        /*  MIDR        mask        on       off      clean */
        row 0x41000000, 0xff00f000, none,    none,    none      @ before ARM7
        row 0x41007000, 0xfff8fe00, none,    none,    none      @ ARM700, ARM710
        row 0x41807200, 0xffffff00, v4,      v4,      none      @ ARM720T
        row 0x41007400, 0xff00ff00, pmsa740, pmsa740, pmsa740   @ ARM740T
        row 0x41009400, 0xff00ff00, pmsa940, pmsa940, pmsa940   @ ARM940T, ARM946E-S
        row 0x41069260, 0xff0ffff0, v4,      v4,      v5tej     @ ARM926EJ-S
        row 0x00007000, 0x0000f000, none,    none,    none      @ any other ARM7
        row 0x4401a100, 0xffffffe0, v4,      v4,      v4        @ SA-110, SA-1100
        row 0x6901b110, 0xfffffff0, v4,      v4,      v4        @ SA-1110
        row 0x56056900, 0xffffff00, v4,      v4,      v4        @ Marvell ARMv5TE, number 0x69x
        row 0x56158000, 0xfffff000, v4,      v4,      v5tej     @ Marvell ARMv5TE, number 0x8xx
        row 0x56050000, 0xff0f0000, v4,      v4,      v5tej     @ any other Marvell ARMv5TE
        row 0x66015261, 0xff01fff1, fa526,   v4,      fa526     @ FA526
        row 0x00020000, 0x000f0000, v4,      v4,      v4        @ ARMv4T
        row 0x00050000, 0x000f0000, v4,      v4,      v4        @ ARMv5TE
        row 0x00060000, 0x000f0000, v4,      v4,      v5tej     @ ARMv5TEJ
        row 0x0007b000, 0x000ff000, v6,      v4,      v6        @ ARM11 without CPUID
        row 0x000f0000, 0x000f0000, v7,      v7,      v7        @ ARMv7, and ARMv6 with CPUID
        row 0x00000000, 0x00000000, none,    none,    none      @ the rest: caches stay untouched
