#pragma once

// Keeps the devices behind PCI bridges from writing to memory until the kernel is ready for them.
// Prints its own failures, none of which stops the boot.
void stop_pci_bridge_dma();
