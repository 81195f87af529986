/*
 * Turns off bus mastering in PCI bridges, which cuts the devices behind them off from DMA. The
 * handles that carry PCI I/O are listed once and walked twice: first to disconnect drivers, then
 * to clear the bridges' enable bit. A function whose configuration cannot be read is left as it
 * is.
 */
#include "efi/pci.h"

#include "efi/console.h"
#include "efi/firmware.h"
#include "efi/uefi/pci_io.h"

namespace {

constexpr UINT32 command_register = 0x04;
constexpr uint16_t bus_master_enable = 1 << 2;

// A 16-bit read here yields the subclass in the low byte and the base class in the high one, so
// 0x0604 is base class 6, subclass 4.
constexpr UINT32 class_register = 0x0a;
constexpr uint16_t vga_class = 0x0300;
constexpr uint16_t pci_bridge_class = 0x0604;

EFI_PCI_IO_PROTOCOL* pci_function_of(EFI_HANDLE handle)
{
    EFI_PCI_IO_PROTOCOL* pci;
    return handle_protocol(handle, pci) == EFI_SUCCESS ? pci : nullptr;
}

bool read_config(EFI_PCI_IO_PROTOCOL* pci, UINT32 offset, uint16_t& value)
{
    return pci->Pci.Read(pci, EfiPciIoWidthUint16, offset, 1, &value) == EFI_SUCCESS;
}

// Bus 0 is behind no bridge, and a VGA controller may be showing the console.
bool must_lose_its_drivers(EFI_PCI_IO_PROTOCOL* pci)
{
    UINTN segment, bus, device, function;
    uint16_t device_class;
    // The order matters: `bus` and `device_class` hold a value only once the call before them has
    // succeeded.
    return pci->GetLocation(pci, &segment, &bus, &device, &function) == EFI_SUCCESS && bus != 0 &&
           read_config(pci, class_register, device_class) && device_class != vga_class;
}

void stop_if_mastering_bridge(EFI_PCI_IO_PROTOCOL* pci)
{
    uint16_t device_class;
    if (!read_config(pci, class_register, device_class) || device_class != pci_bridge_class)
        return;
    uint16_t command;
    if (!read_config(pci, command_register, command) || (command & bus_master_enable) == 0)
        return;

    // The bit is known to be set, so the exclusive or clears it and keeps the others: 0x0007
    // becomes 0x0003.
    command ^= bus_master_enable;
    if (pci->Pci.Write(pci, EfiPciIoWidthUint16, command_register, 1, &command) != EFI_SUCCESS)
        log_error("Failed to disable PCI busmastering\n");
}

} // namespace

void stop_pci_bridge_dma()
{
    UINTN size;
    const EFI_STATUS probe = handle_list::probe(EFI_PCI_IO_PROTOCOL_GUID, size);
    // With no room offered, success can only mean an empty list, so both answers mean that there
    // is nothing to do.
    if (probe == EFI_SUCCESS || probe == EFI_NOT_FOUND)
        return;

    handle_list pci_handle;
    if (probe == EFI_BUFFER_TOO_SMALL && pci_handle.allocate(size) != EFI_SUCCESS) {
        log_error("Failed to allocate memory for 'pci_handle'\n");
        return;
    }
    // Other probe errors end up here too, with no buffer allocated; the first test then keeps
    // `locate` from running.
    if (probe != EFI_BUFFER_TOO_SMALL ||
        pci_handle.locate(EFI_PCI_IO_PROTOCOL_GUID) != EFI_SUCCESS) {
        log_error("Failed to locate PCI I/O handles'\n");
        return;
    }

    // The drivers go first: they may need DMA to shut their devices down.
    for (EFI_HANDLE handle : pci_handle) {
        if (auto* pci = pci_function_of(handle); pci != nullptr && must_lose_its_drivers(pci))
            boot_services().DisconnectController(handle, nullptr, nullptr);
    }
    // Each protocol is looked up again instead of keeping pointers across the disconnects, and a
    // handle that has lost it is skipped.
    for (EFI_HANDLE handle : pci_handle) {
        if (auto* pci = pci_function_of(handle); pci != nullptr)
            stop_if_mastering_bridge(pci);
    }
}
