#include "efi/secure_boot.h"

#include "efi/console.h"
#include "efi/firmware.h"

namespace {

// A failure leaves `value` as it was.
EFI_STATUS read_byte_variable(const CHAR16* name, const EFI_GUID& vendor, uint8_t& value,
                              UINT32* attributes = nullptr)
{
    UINTN size = sizeof(value);
    return runtime_services().GetVariable(name, &vendor, attributes, &size, &value);
}

// The loader sets this variable anew at each boot. One that outlives a boot could have been written
// by anyone, and does not count.
bool owner_turned_validation_off()
{
    uint8_t state = 0;
    UINT32 attributes = 0;
    return read_byte_variable(u"MokSBStateRT", mok_state_variable_guid, state, &attributes) ==
               EFI_SUCCESS &&
           (attributes & EFI_VARIABLE_NON_VOLATILE) == 0 && state == 1;
}

} // namespace

secure_boot_state query_secure_boot()
{
    uint8_t secure_boot = 0;
    const EFI_STATUS status = read_byte_variable(u"SecureBoot", EFI_GLOBAL_VARIABLE, secure_boot);
    if (status == EFI_NOT_FOUND)
        return secure_boot_state::disabled;
    if (status != EFI_SUCCESS) {
        log_error("Could not determine UEFI Secure Boot status.\n");
        return secure_boot_state::undetermined;
    }

    uint8_t setup_mode = 0;
    read_byte_variable(u"SetupMode", EFI_GLOBAL_VARIABLE, setup_mode);
    if (secure_boot == 0 || setup_mode == 1 || owner_turned_validation_off())
        return secure_boot_state::disabled;

    log_info("UEFI Secure Boot is enabled.\n");
    return secure_boot_state::enabled;
}
