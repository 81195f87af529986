/* As much of a UEFI firmware as the stub needs to refuse a processor, in Thumb code, for address 0
 * of QEMU's empty machine. It exits with success if the stub returns EFI_UNSUPPORTED. The test
 * appends the address of the stub's entry. */

#define EFI_UNSUPPORTED         0x80000003
#define STACK_TOP               0x10000
#define POOL_BLOCK              0x10000

#define SEMIHOSTING_CALL        0xab
#define WRITE_CHARACTER         0x03
#define EXIT                    0x18
#define APPLICATION_EXIT        0x20026

        .syntax unified
        .arch   armv5t
        .text

        mov     sp, #STACK_TOP
        blx     start_image

        .thumb
        .thumb_func
start_image:
        adr     r1, system_table
        ldr     r2, stub_entry
        blx     r2
        ldr     r1, =APPLICATION_EXIT - EFI_UNSUPPORTED
        adds    r1, r0                  @ any other reason is a failure
        movs    r0, #EXIT
        svc     SEMIHOSTING_CALL

        .thumb_func
output_string:
        ldrh    r0, [r1]
        cmp     r0, #0
        beq     succeed
        movs    r0, #WRITE_CHARACTER
        svc     SEMIHOSTING_CALL
        adds    r1, #2
        b       output_string

        .thumb_func
allocate_pool:
        ldr     r0, =POOL_BLOCK
        str     r0, [r2]
        .thumb_func
succeed:
        movs    r0, #0
        bx      lr

        .ltorg

.macro member table, offset, value
        .org    \table + \offset
        .word   \value
.endm

        .balign 8
system_table:
        .ascii  "IBI SYST"
        member  system_table, 0x2c, console
        member  system_table, 0x3c, boot_services
console:
        member  console, 0x04, output_string
boot_services:
        member  boot_services, 0x2c, allocate_pool
        member  boot_services, 0x30, succeed    @ FreePool
        member  boot_services, 0x6c, succeed    @ InstallConfigurationTable
stub_entry:
