#include "demo/report.h"

#include "boot/machine.h"
#include "lib/address.h"
#include "lib/format.h"

#include <array>

namespace {

enum class semihosting : uint32_t { write_text = 0x04, exit = 0x18 };
constexpr uint32_t application_exit = 0x20026;
constexpr uint32_t run_time_error = 0x20023;

} // namespace

extern "C" void semihosting_call(semihosting operation, uint32_t argument);

void report(const char* format, ...)
{
    std::array<char, 1100> text; // the longest command line and its label
    va_list arguments;
    va_start(arguments, format);
    lib::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    semihosting_call(semihosting::write_text, address_of(text.data()));
}

void exit_emulator(bool success)
{
    semihosting_call(semihosting::exit, success ? application_exit : run_time_error);
    stop_processor("the emulator did not exit");
}

uint32_t checksum(std::span<const uint8_t> bytes)
{
    uint32_t crc = UINT32_MAX;
    for (const uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc >> 1 ^ (0xedb88320 & -(crc & 1));
    }
    return ~crc;
}
