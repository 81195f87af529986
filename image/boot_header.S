/* What a boot loader may read: the first 64 bytes of the file, and the table that they point at.
 * The image is linked at address 0, so a symbol's value is its offset in the file. */

#include "image/layout.h"

#define BOOT_IMAGE_MAGIC        0x016f2818
#define LITTLE_ENDIAN_MARK      0x04030201
#define INFO_TABLE_PRESENT      0x45454545

        .section .header.boot, "ax"
        .global boot_header
boot_header:
        /* A PE loader reads "MZ" here. The processor reads an instruction that its twin undoes. */
        eor     r5, r5, #0x4d000
        eor     r5, r5, #0x4d000
        .rept   6
        mov     r0, r0
        .endr
        b       raw_boot_entry

        .word   BOOT_IMAGE_MAGIC
        .word   0                       @ start address: the image runs wherever it is loaded
        .word   data_end
        .word   LITTLE_ENDIAN_MARK
        .word   INFO_TABLE_PRESENT
        .word   image_info_table
        .word   pe_header

        .section .info_table, "a"
        .balign 4
        .global image_info_table
image_info_table:
        .word   (.Lentry_end - image_info_table) / 4
        .ascii  "WDRX"
        .word   payload_size_word
        .global kernel_bss_size_word
kernel_bss_size_word:
        .word   kernel_bss_size
        .word   KERNEL_TEXT_OFFSET
        .word   BOOT_HEAP_SIZE
.Lentry_end:
        .word   0                       @ no further entry
