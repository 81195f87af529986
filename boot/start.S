/* The start-up road, from the boot loader's jump to the decoded kernel. All along it:
 *
 *   r4     the kernel address, with CACHES_OFF_FLAG
 *   r7     the machine type number
 *   r8     the device-tree address
 *   SPSR   the mode in which the image was entered
 */

#include "boot/assembler.inc"

#define RAM_START_GUESS_MASK    0xf8000000      /* 128 MiB */
#define COPY_BLOCK_SIZE         32

/* A kernel that starts less than this far behind bss may have its translation table inside the
 * image or its working memory. */
#define DEFERRAL_DISTANCE       (0x100000 + TRANSLATION_TABLE_SIZE)

.macro set_stack_pointer
        adr     r0, .Lstack_top_distance
        ldr     sp, [r0]
        add     sp, sp, r0
.endm

        .section .wrapper.start, "ax"

/* The boot header branches here, in ARM state and in any mode.
 * In: r1 = machine type number, r2 = device-tree address.  Never returns. */
routine raw_boot_entry
        mrs     r5, cpsr
        bl      prepare_hyp_stub
        mov     r7, r1
        mov     r6, r2                  @ not r8 yet: FIQ mode has an r8 of its own

        tst     r5, #PSR_PRIVILEGED_MASK
        moveq   r0, #SEMIHOSTING_ENTER_SVC
        svceq   SEMIHOSTING_CALL
        bl      enter_supervisor_mode
        msr     spsr_cxsf, r5
        mov     r8, r6

        set_stack_pointer
        bl      point_at_stack_guard
        and     r0, pc, #RAM_START_GUESS_MASK
        mov     r1, r8
        bl      choose_ram_start_from_dtb
        add     r4, r0, #KERNEL_TEXT_OFFSET

        /* Turning the caches on writes the translation table. Where that could hit the image, it
         * waits until the image is out of the way. */
        adr     r0, relocated_restart - 8
        ldr     r1, .Ldeferral_distance
        add     r1, r1, r0
        cmp     r0, r4
        cmplo   r4, r1
        orrlo   r4, r4, #CACHES_OFF_FLAG
        blhs    turn_caches_on
end_routine raw_boot_entry

/* Moves the image above the kernel if it is in the kernel's way, and starts over there. */
routine relocated_restart
        set_stack_pointer
        add     r0, sp, #BOOT_HEAP_SIZE + TRANSLATION_TABLE_SIZE
        cmp     r4, r0
        bhs     fixup_and_decompress    @ the kernel and its table lie above the heap

        bl      find_kernel_end
        adr     r0, fixup_and_decompress
        cmp     r1, r0
        bls     fixup_and_decompress    @ the kernel ends below all that still has to run

        add     r1, r1, #RELOCATION_MARGIN
        bic     r1, r1, #RELOCATION_ALIGNMENT - 1
        adr     r5, relocated_restart
        bic     r5, r5, #COPY_BLOCK_SIZE - 1    @ r5 = the source
        sub     r6, r1, r5                      @ r6 = the distance to the destination

        /* Afterwards would be too late: the copy may overwrite the stub that serves this call. */
        test_hyp_mode spsr, r0
        running_address r0, stub_hyp_vector_table
        add     r0, r0, r6
        bleq    hvc_move_vectors

        /* From the top down, because the destination may overlap the source from above. */
        adr     r0, .Lstack_top_distance
        ldr     r1, .Ldata_end_distance
        add     r0, r0, r1
        add     r0, r0, #COPY_BLOCK_SIZE - 1
        bic     r1, r0, #COPY_BLOCK_SIZE - 1
        add     r0, r1, r6
1:      ldmdb   r1!, {r2, r3, r6, r9-r12, lr}
        stmdb   r0!, {r2, r3, r6, r9-r12, lr}
        cmp     r1, r5
        bhi     1b
        sub     r6, r0, r5

        add     r1, sp, r6
        bl      clean_invalidate_span
        adr     r0, relocated_restart
        add     pc, r0, r6
end_routine relocated_restart

/* Decodes the kernel and enters it. The image is in its final place; the UEFI road joins here.
 * In: r4, r7, r8 and SPSR as above, sp = stack_top. */
routine fixup_and_decompress
        adr     r0, image_layout_words
        ldmia   r0, {r1, r2, r3, r5, r6}
        sub     r0, r0, r1              @ the load offset
        add     r2, r2, r0              @ bss, from r2 to r3
        add     r3, r3, r0
        add     r5, r5, r0              @ the pointer slots, from r5 to r6
        add     r6, r6, r0

1:      ldr     r1, [r5]
        add     r1, r1, r0
        str     r1, [r5], #4
        cmp     r5, r6
        blo     1b

        /* The last step may reach into the bottom of the stack, which is empty. */
        mov     r0, #0
        mov     r1, #0
        mov     r5, #0
        mov     r6, #0
2:      stmia   r2!, {r0, r1, r5, r6}
        cmp     r2, r3
        blo     2b

        tst     r4, #CACHES_OFF_FLAG
        bic     r4, r4, #CACHES_OFF_FLAG
        blne    turn_caches_on

        mov     r0, r4
        mov     r1, sp
        add     r2, sp, #BOOT_HEAP_SIZE
        bl      run_decompression

        bl      find_kernel_end
        mov     r0, r4
        bl      clean_invalidate_span
        b       enter_kernel
end_routine fixup_and_decompress

/* In: r4.  Out: r1 = the address behind the decoded kernel.  Changes: r0, r2. */
routine find_kernel_end
        adr     r0, .Lsize_word_distance
        ldr     r1, [r0]
        add     r0, r0, r1
        bic     r1, r4, #CACHES_OFF_FLAG
        .irp    byte, 0, 1, 2, 3        @ the size word is not aligned
        ldrb    r2, [r0, #\byte]
        add     r1, r1, r2, lsl #8 * \byte
        .endr
        mov     pc, lr
end_routine find_kernel_end

/* Five link addresses, which become running addresses by the load offset, and four distances. */
        .global image_layout_words, image_layout_words_end
image_layout_words:
        .word   image_layout_words
        .word   bss_start
        .word   bss_end
        .word   pointer_slots
        .word   pointer_slots_end
.Lstack_top_distance:
        .word   stack_top - .
.Ldata_end_distance:
        .word   data_end - .Lstack_top_distance
.Ldeferral_distance:
        .word   bss_end - relocated_restart + DEFERRAL_DISTANCE
.Lsize_word_distance:
        .word   payload_size_word - .
image_layout_words_end:
