// The numbers that the link script, the assembly and the C++ code have to agree on.
#pragma once

// The file.
#define HEADER_AREA_SIZE 0x1000
#define PE_SECTION_ALIGNMENT 0x1000
#define PE_FILE_ALIGNMENT 0x200

// The memory behind the file: bss, then the stack, then the heap.
#define BOOT_STACK_SIZE 0x1000
#define BOOT_HEAP_SIZE 0x10000

// The kernel runs this far above the start of RAM, with the translation table directly below it.
#define KERNEL_TEXT_OFFSET 0x8000
#define TRANSLATION_TABLE_SIZE 0x4000

// An image that is in the kernel's way moves to the kernel's end plus the margin, rounded down.
#define RELOCATION_MARGIN 0x900
#define RELOCATION_ALIGNMENT 0x100

// What the EFI stub reserves for the kernel, counted from the kernel's 2 MiB-aligned base.
#define UEFI_RESERVATION_OFFSET 0x3000
#define UEFI_RESERVATION_SIZE 0x2000000
#define UEFI_KERNEL_ROOM (UEFI_RESERVATION_OFFSET + UEFI_RESERVATION_SIZE - KERNEL_TEXT_OFFSET)
