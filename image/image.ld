/* The layout of the boot image. It is linked at address 0 and runs anywhere: an address here is
 * also the offset in the file and the relative virtual address in the PE image. */

#include "image/layout.h"

ENTRY(boot_header)

SECTIONS
{
    .header 0 : {
        KEEP(*(.header.boot))
        KEEP(*(.header.pe))
        . = HEADER_AREA_SIZE;
    }

    .text : {
        *(.wrapper.start)
        *(.wrapper.cache_on)
        *(.wrapper.cache_table)
        *(.wrapper.cache_off)
        *(.wrapper.cache_clean)
        clean_routines_end = .;
        *(.wrapper.kernel_entry)
        *(.wrapper.hyp_stub)    /* here, so that its alignment does not vary with the C++ code */
        *(.text .text.*)
        *(.v4_bx)               /* the linker's veneers, which keep BX from cores that lack it */
    }

    .rodata : {
        KEEP(*(.info_table))
        image_info_table_end = .;
        *(SORT_BY_ALIGNMENT(.rodata*))
    }

    .payload : { KEEP(*(.payload)) }

    .data : ALIGN(PE_SECTION_ALIGNMENT) {
        data_start = .;
        KEEP(*(.pointer_slots))
        pointer_slots_end = .;
        stack_guard_slot = .;
        *(.got)
        stack_guard_slot_end = .;
        *(.got.plt)
        *(.data .data.*)
        KEEP(*(.init_array*))   /* so that a static constructor shows as an absolute address */
        . = ALIGN(PE_FILE_ALIGNMENT);
        data_end = .;
    }

    .bss : {
        bss_start = .;
        *(.bss .bss.*)
        . = ALIGN(8);           /* the alignment that C++ code expects of the stack */
        bss_end = .;
    }

    stack_top = bss_end + BOOT_STACK_SIZE;

    /DISCARD/ : { *(.ARM.exidx* .ARM.extab*) }
}

/* The PE image reaches to the end of the heap, so that the firmware keeps that memory for it. */
pe_text_size = ABSOLUTE(data_start) - HEADER_AREA_SIZE;
pe_image_size = ALIGN(ABSOLUTE(stack_top) + BOOT_HEAP_SIZE, PE_FILE_ALIGNMENT);
pe_data_file_size = data_end - data_start;
pe_data_memory_size = pe_image_size - ABSOLUTE(data_start);

/* For tools/make-image, which warns of a kernel that is larger. */
uefi_kernel_room = UEFI_KERNEL_ROOM;

ASSERT(pe_header == 0x40, "The boot header must be 64 bytes long, with the PE header behind it")
ASSERT(raw_boot_entry == HEADER_AREA_SIZE, "raw_boot_entry must be the first code in the image")

ASSERT(raw_boot_entry < relocated_restart && relocated_restart < fixup_and_decompress &&
       fixup_and_decompress < image_layout_words && image_layout_words < turn_caches_on,
       "The start-up road must come first: only what follows relocated_restart moves with the image")

ASSERT(turn_caches_on < dispatch_cache_op && dispatch_cache_op < processor_cache_rows &&
       processor_cache_rows < turn_caches_off && turn_caches_off < clean_invalidate_span &&
       clean_invalidate_span < wrapper_hyp_vector_table &&
       wrapper_hyp_vector_table < jump_to_kernel && jump_to_kernel < hyp_mmu_off_then_jump &&
       hyp_mmu_off_then_jump < enter_kernel && enter_kernel < uefi_handoff,
       "uefi_handoff cleans from dispatch_cache_op to its own end: keep that stretch in its order")

ASSERT(clean_routines_end - fixup_and_decompress <= RELOCATION_MARGIN - RELOCATION_ALIGNMENT,
       "The relocation could overwrite the clean routines that run after it: raise RELOCATION_MARGIN")

ASSERT(wrapper_hyp_vector_table % 32 == 0, "HVBAR needs the wrapper's vectors on a 32-byte boundary")
ASSERT(stub_hyp_vector_table % 32 == 0, "HVBAR needs the stub's vectors on a 32-byte boundary")

ASSERT(image_info_table == ADDR(.rodata), "image_info_table must open the read-only data")
ASSERT(payload_start == ADDR(.rodata) + SIZEOF(.rodata),
       "The payload must follow the read-only data directly")
ASSERT(pointer_slots == data_start && pointer_slots_end - pointer_slots == 8 * 4,
       "The data section must open with the eight pointer slots")
ASSERT(stack_guard_slot_end - stack_guard_slot == 4,
       "Only the stack guard may be reached through the GOT: make the other symbols hidden")
ASSERT(bss_start == data_end, "bss must start where the file ends: lower the alignment of its data")
