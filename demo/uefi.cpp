#include "demo/report.h"
#include "demo/table_guids.h"
#include "efi/kernel_tables.h"
#include "lib/address.h"

namespace {

// SetVirtualAddressMap has made the system table's pointers virtual, and the MMU is off.
template <class T>
T* to_physical(T* pointer, descriptor_range memory_map)
{
    for (const EFI_MEMORY_DESCRIPTOR& region : memory_map) {
        const uint64_t offset = address_of(pointer) - region.VirtualStart;
        if (is_runtime_region(region) && offset < region_size(region))
            return to_pointer<T>(static_cast<uint32_t>(region.PhysicalStart + offset));
    }
    return pointer;
}

void report_memory_map(descriptor_range memory_map)
{
    const uint32_t own_address = address_of(demo_start);
    for (const EFI_MEMORY_DESCRIPTOR& region : memory_map) {
        if (own_address - region.PhysicalStart < region_size(region))
            report("kernel region: 0x%08llx, %llu pages of type %u\n", region.PhysicalStart,
                   region.NumberOfPages, region.Type);
        if (is_runtime_region(region))
            report("runtime region: 0x%08llx, %llu pages, mapped at 0x%08llx\n",
                   region.PhysicalStart, region.NumberOfPages, region.VirtualStart);
    }
}

void report_table(const cpu_state_record& state)
{
    report("CPU state table: entry CPSR 0x%08x, SCTLR 0x%08x; exit CPSR 0x%08x, SCTLR 0x%08x\n",
           state.entry_cpsr, state.entry_sctlr, state.exit_cpsr, state.exit_sctlr);
}

void report_table(const memreserve_record& list)
{
    report("memory reservation table: size %d, count %d, next 0x%llx\n", list.size, list.count,
           list.next);
}

void report_table(const display_info_record& display)
{
    report("display table: %ux%u, depth %u, red at bit %u, %u bytes a line, frame buffer 0x%08x\n",
           display.width, display.height, display.depth, display.red_shift, display.line_length,
           display.framebuffer_base);
}

void report_table(seed_table& table)
{
    report("random seed table: %u bytes, CRC-32 0x%08x\n", table.size,
           checksum({table.seed(), table.size}));
}

void report_table(tpm_event_log_record& log)
{
    constexpr size_t signature_offset = 32;
    report("TPM log table: format %u, %u bytes, %u of final events, header \"%.15s\"\n",
           log.log_format, log.log_size, log.final_events_size,
           log.log_size > signature_offset ? log.log_data() + signature_offset : nullptr);
}

// False if it is none of the stub's.
bool report_table(const EFI_GUID& guid, void* table)
{
    if (guid == table_guid::cpu_state)
        report_table(*static_cast<cpu_state_record*>(table));
    else if (guid == table_guid::memreserve)
        report_table(*static_cast<memreserve_record*>(table));
    else if (guid == table_guid::display)
        report_table(*static_cast<display_info_record*>(table));
    else if (guid == table_guid::random_seed)
        report_table(*static_cast<seed_table*>(table));
    else if (guid == table_guid::tpm_log)
        report_table(*static_cast<tpm_event_log_record*>(table));
    else
        return false;
    return true;
}

} // namespace

void report_uefi(const EFI_SYSTEM_TABLE& system_table, descriptor_range memory_map)
{
    report_memory_map(memory_map);

    const std::span entries{to_physical(system_table.ConfigurationTable, memory_map),
                            system_table.NumberOfTableEntries};
    uint32_t others = 0;
    for (const EFI_CONFIGURATION_TABLE& entry : entries) {
        if (!report_table(entry.VendorGuid, entry.VendorTable))
            ++others;
    }
    report("firmware's own tables: %u\n", others);
}
