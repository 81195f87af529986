/* The PE32 header, which presents the layout of the raw road to UEFI firmware: every byte has the
 * same offset in the file and in memory, and there is nothing for the loader to relocate. */

#include "image/layout.h"

#define MACHINE_ARMTHUMB_MIXED          0x01c2
#define PE32_MAGIC                      0x010b
#define SUBSYSTEM_EFI_APPLICATION       10
#define DATA_DIRECTORY_COUNT            6

#define FILE_EXECUTABLE_IMAGE           0x0002
#define FILE_LINE_NUMS_STRIPPED         0x0004
#define FILE_32BIT_MACHINE              0x0100
#define FILE_DEBUG_STRIPPED             0x0200

#define SECTION_CODE                    0x00000020
#define SECTION_INITIALIZED_DATA        0x00000040
#define SECTION_EXECUTE                 0x20000000
#define SECTION_READ                    0x40000000
#define SECTION_WRITE                   0x80000000

.macro section_header name, start, memory_size, file_size, characteristics
0:      .ascii  "\name"
        .org    0b + 8
        .word   \memory_size                    @ VirtualSize
        .word   \start                          @ VirtualAddress
        .word   \file_size                      @ SizeOfRawData
        .word   \start                          @ PointerToRawData
        .word   0, 0                            @ PointerToRelocations, PointerToLinenumbers
        .hword  0, 0                            @ NumberOfRelocations, NumberOfLinenumbers
        .word   \characteristics
.endm

        .section .header.pe, "a"
        .global pe_header
pe_header:
        .ascii  "PE\0\0"
        .hword  MACHINE_ARMTHUMB_MIXED
        .hword  2                               @ NumberOfSections
        .word   0                               @ TimeDateStamp
        .word   0, 0                            @ PointerToSymbolTable, NumberOfSymbols
        .hword  .Lsection_table - .Loptional_header
        .hword  FILE_EXECUTABLE_IMAGE | FILE_LINE_NUMS_STRIPPED | FILE_32BIT_MACHINE | \
                FILE_DEBUG_STRIPPED

.Loptional_header:
        .hword  PE32_MAGIC
        .byte   2, 20                           @ linker version
        .word   pe_text_size                    @ SizeOfCode
        .word   pe_data_memory_size             @ SizeOfInitializedData
        .word   0                               @ SizeOfUninitializedData
        .word   stub_main                       @ AddressOfEntryPoint
        .word   HEADER_AREA_SIZE                @ BaseOfCode
        .word   data_start                      @ BaseOfData
        .word   0                               @ ImageBase
        .word   PE_SECTION_ALIGNMENT
        .word   PE_FILE_ALIGNMENT
        .hword  0, 0                            @ operating system version
        .hword  1, 0                            @ image version
        .hword  0, 0                            @ subsystem version
        .word   0                               @ Win32VersionValue
        .word   pe_image_size                   @ SizeOfImage
        .word   HEADER_AREA_SIZE                @ SizeOfHeaders
        .word   0                               @ CheckSum
        .hword  SUBSYSTEM_EFI_APPLICATION
        .hword  0                               @ DllCharacteristics
        .word   0, 0, 0, 0                      @ stack and heap, reserved and committed
        .word   0                               @ LoaderFlags
        .word   DATA_DIRECTORY_COUNT
        .space  DATA_DIRECTORY_COUNT * 8        @ all empty; a signing tool fills in its own

.Lsection_table:
        section_header .text, HEADER_AREA_SIZE, pe_text_size, pe_text_size, \
                (SECTION_CODE | SECTION_EXECUTE | SECTION_READ)
        section_header .data, data_start, pe_data_memory_size, pe_data_file_size, \
                (SECTION_INITIALIZED_DATA | SECTION_READ | SECTION_WRITE)
