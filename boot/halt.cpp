#include "boot/halt.h"

#include "boot/machine.h"

void boot_puts(const char* text)
{
    while (*text != '\0')
        boot_putc(*text++);
}

void halt_with_message(const char* message)
{
    boot_puts("\n\n");
    boot_puts(message);
    boot_puts("\n\n -- System halted");
    stop_processor(message);
}

void on_divide_by_zero()
{
    halt_with_message("Attempting division by 0!");
}

void on_stack_smash()
{
    halt_with_message("stack-protector: Kernel stack is corrupted\n");
}

void on_buffer_overflow(const char* /*name*/)
{
    halt_with_message("detected buffer overflow");
}
