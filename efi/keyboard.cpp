/*
 * Waits for a key or a timer, whichever comes first, by having the firmware wait for both events
 * at once. From its creation on, the timer is closed on every way out.
 */
#include "efi/keyboard.h"

#include "efi/firmware.h"

namespace {

// The firmware counts timer periods in units of 100 ns.
constexpr uint64_t timer_ticks_per_microsecond = 10;

void close_event(EFI_EVENT event)
{
    boot_services().CloseEvent(event);
}

} // namespace

EFI_STATUS read_key_with_timeout(uint32_t microseconds, EFI_INPUT_KEY& key)
{
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL* keyboard = firmware_system_table->ConIn;
    if (keyboard == nullptr)
        return EFI_UNSUPPORTED;

    EFI_EVENT timer;
    if (auto status = boot_services().CreateEvent(EVT_TIMER, 0, nullptr, nullptr, &timer);
        status != EFI_SUCCESS)
        return status;
    const owned<void, close_event> closer{timer};

    // The constant makes this a 64-bit product. UINT32_MAX microseconds, over 71 minutes, would
    // overflow 32 bits.
    const uint64_t ticks = microseconds * timer_ticks_per_microsecond;
    if (auto status = boot_services().SetTimer(timer, TimerRelative, ticks); status != EFI_SUCCESS)
        return status;

    // The order gives `index` its meaning: 0 is the key, 1 the timer.
    const std::array events{keyboard->WaitForKey, timer};
    UINTN index;
    if (auto status = boot_services().WaitForEvent(events.size(), events.data(), &index);
        status != EFI_SUCCESS)
        return status;
    return index == 0 ? keyboard->ReadKeyStroke(keyboard, &key) : EFI_TIMEOUT;
}
