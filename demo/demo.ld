/* The stand-in kernel: flat, position independent and without bss. */

ENTRY(demo_start)

__stack_chk_fail = stop_processor;

SECTIONS
{
    .text 0 : {
        *(.start)
        *(.text .text.*)
        *(.rodata*)
    }

    .data : {
        stack_guard_slot = .;
        *(.got)
        *(.got.plt)
        *(.data* .bss*)
        . = ALIGN(4);
        demo_trailer = .;
    }

    /DISCARD/ : { *(.ARM.exidx* .ARM.extab*) }
}
