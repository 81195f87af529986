/* All that depends on the kernel. tools/make-image assembles this file for each image, next to the
 * compressed kernel and with KERNEL_SIZE and KERNEL_BSS_SIZE defined. */

        .section .payload, "a"
        .global payload_start, payload_size_word, payload_end, kernel_bss_size
payload_start:
        .incbin "kernel.xz"
payload_size_word:
        .4byte  KERNEL_SIZE             @ not aligned: read it byte by byte
payload_end:

        .set    kernel_bss_size, KERNEL_BSS_SIZE
