#include "efi/cpu_state.h"

#include "boot/machine.h"
#include "efi/console.h"
#include "efi/firmware.h"
#include "efi/kernel_tables.h"

namespace {

cpu_state_record* cpu_state_record_ptr = nullptr;

bool supports_lpae()
{
    // The field is signed: its values from 8 on stand for less than 0.
    const uint32_t vmsa = read_id_mmfr0() & ID_MMFR0_VMSA;
    return vmsa >= ID_MMFR0_VMSA_LPAE && vmsa < 8;
}

} // namespace

EFI_STATUS check_cpu_and_publish_cpu_state()
{
    const uint32_t cpsr = read_cpsr();
    const uint32_t sctlr = read_control_register();
    log_info("Entering in %s mode with MMU %sabled\n",
             (cpsr & PSR_MODE_MASK) == MODE_HYP ? "HYP" : "SVC",
             (sctlr & SCTLR_M) != 0 ? "en" : "dis");

    pool_buffer<cpu_state_record> record;
    if (auto status = record.allocate(); status != EFI_SUCCESS) {
        log_error("allocate_pool() failed\n");
        return status;
    }
    record->entry_cpsr = cpsr;
    record->entry_sctlr = sctlr;
    cpu_state_record_ptr = record.get();

    if (auto status = install_configuration_table(cpu_state_table_guid, record);
        status != EFI_SUCCESS) {
        log_error("install_configuration_table() failed\n");
        return status;
    }

    if (!supports_lpae()) {
        log_error("This LPAE kernel is not supported by your CPU\n");
        withdraw_configuration_table(cpu_state_table_guid, cpu_state_record_ptr);
        return EFI_UNSUPPORTED;
    }
    return EFI_SUCCESS;
}

void record_exit_cpu_state()
{
    cpu_state_record_ptr->exit_cpsr = read_cpsr();
    cpu_state_record_ptr->exit_sctlr = read_control_register();
}
