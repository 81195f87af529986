/* The processor's registers, operations and bits, under their architectural names.
 * A coprocessor-15 name stands for "opc1, CRn, CRm, opc2", as cp15_read and cp15_write take it. */
#pragma once

// clang-format off

/* Program status */
#define PSR_MODE_MASK           0x1f
#define PSR_PRIVILEGED_MASK     0x03            /* both bits are clear in user mode only */
#define MODE_SVC                0x13
#define MODE_HYP                0x1a
#define PSR_F                   (1 << 6)
#define PSR_I                   (1 << 7)
#define PSR_A                   (1 << 8)

/* Identification */
#define MIDR                    0, c0, c0, 0
#define CTR                     0, c0, c0, 1
#define MPIDR                   0, c0, c0, 5
#define ID_PFR1                 0, c0, c1, 1
#define ID_MMFR0                0, c0, c1, 4
#define ID_MMFR1                0, c0, c1, 5

#define CTR_DMINLINE_SHIFT      16              /* ARMv7: log2 of the words in a line */
#define CTR_DSIZE_SHIFT         18              /* earlier: log2 of the size in 512-byte units, */
#define CTR_DSIZE_M             (1 << 14)       /* "and half as much again", */
#define CTR_DLEN_SHIFT          12              /* and log2 of the doublewords in a line */
#define ID_PFR1_GIC             (0xf << 28)
#define ID_MMFR0_VMSA           0xf
#define ID_MMFR0_VMSA_LPAE      5               /* from here on: long descriptors */
#define ID_MMFR1_L1_HARVARD     (0xf << 16)     /* operations on the entire data cache */

/* System control */
#define SCTLR                   0, c1, c0, 0

#define SCTLR_M                 (1 << 0)        /* MMU or protection unit */
#define SCTLR_A                 (1 << 1)        /* alignment checking */
#define SCTLR_C                 (1 << 2)        /* data cache */
#define SCTLR_W                 (1 << 3)        /* write buffer */
#define SCTLR_P                 (1 << 4)        /* 32-bit exception handlers */
#define SCTLR_D                 (1 << 5)        /* 32-bit data addresses; from ARMv7 on: */
#define SCTLR_CP15BEN           (1 << 5)        /* barriers through coprocessor 15 */
#define SCTLR_ITD               (1 << 7)
#define SCTLR_SED               (1 << 8)
#define SCTLR_I                 (1 << 12)       /* instruction cache */
#define SCTLR_RR                (1 << 14)       /* round-robin replacement */
#define SCTLR_WXN               (1 << 19)
#define SCTLR_UWXN              (1 << 20)
#define SCTLR_U                 (1 << 22)       /* unaligned accesses */
#define SCTLR_TRE               (1 << 28)       /* memory attributes are remapped */
#define SCTLR_TE                (1 << 30)       /* exceptions are taken in Thumb state */

/* MMU */
#define TTBR0                   0, c2, c0, 0
#define TTBCR                   0, c2, c0, 2
#define DACR                    0, c3, c0, 0
#define TLBIALL                 0, c8, c7, 0

#define TTBCR_N                 7
#define TTBCR_PD0               (1 << 4)
#define TTBCR_EAE               (1 << 31)
#define DACR_ALL_MANAGERS       0xffffffff
#define DACR_DOMAIN_0_CLIENT    0xfffffffd

#define SECTION_SHIFT           20
#define SECTION_TYPE            2
#define SECTION_B               (1 << 2)
#define SECTION_C               (1 << 3)
#define SECTION_XN              (1 << 4)        /* before ARMv7: must be one */
#define SECTION_FULL_ACCESS     (3 << 10)

/* Protection unit. One with a unified cache has the data registers only. */
#define MPU_DATA_CACHEABLE      0, c2, c0, 0
#define MPU_CODE_CACHEABLE      0, c2, c0, 1
#define MPU_BUFFERABLE          0, c3, c0, 0
#define MPU_DATA_ACCESS         0, c5, c0, 0
#define MPU_CODE_ACCESS         0, c5, c0, 1
#define MPU_DATA_REGION_7       0, c6, c7, 0
#define MPU_CODE_REGION_7       0, c6, c7, 1

#define MPU_WHOLE_ADDRESS_SPACE 0x3f            /* base 0, 4 GiB, enabled */
#define MPU_REGION_7_ONLY       (1 << 7)
#define MPU_REGION_7_FULL_ACCESS (3 << 14)

/* Caches and barriers */
#define INVALIDATE_740_CACHE    0, c7, c0, 0
#define ICIALLU                 0, c7, c5, 0
#define CP15ISB                 0, c7, c5, 4
#define BPIALL                  0, c7, c5, 6
#define INVALIDATE_DCACHE       0, c7, c6, 0
#define INVALIDATE_BOTH_CACHES  0, c7, c7, 0
#define CP15DSB                 0, c7, c10, 4   /* before ARMv6: drain the write buffer */
#define CLEAN_INVALIDATE_DCACHE 0, c7, c14, 0
#define DCCIMVAC                0, c7, c14, 1
#define DCCISW                  0, c7, c14, 2
#define TEST_CLEAN_INVALIDATE   0, c7, c14, 3
#define CLEAN_INVALIDATE_UNIFIED 0, c7, c15, 0

/* HYP mode. HSCTLR has the bits of SCTLR. */
#define VPIDR                   4, c0, c0, 0
#define VMPIDR                  4, c0, c0, 5
#define HSCTLR                  4, c1, c0, 0
#define HCR                     4, c1, c1, 0
#define HDCR                    4, c1, c1, 1
#define HCPTR                   4, c1, c1, 2
#define HSTR                    4, c1, c1, 3
#define HVBAR                   4, c12, c0, 0
#define ICC_HSRE                4, c12, c9, 5
#define ICH_HCR                 4, c12, c11, 0

#define HDCR_HPMN               0x1f
#define ICC_HSRE_SRE            (1 << 0)
#define ICC_HSRE_ENABLE         (1 << 3)

/* Semihosting: "svc SEMIHOSTING_CALL" with the request in r0 */
#define SEMIHOSTING_CALL        0x123456
#define SEMIHOSTING_ENTER_SVC   0x17
