// The /chosen properties through which the kernel finds what the stub gathered.
#pragma once

namespace chosen {

// 64-bit numbers.
inline constexpr char initrd_start[] = "zorvo,initrd-start";
inline constexpr char initrd_end[] = "zorvo,initrd-end";
inline constexpr char system_table[] = "zorvo,uefi-system-table";
inline constexpr char mmap_start[] = "zorvo,uefi-mmap-start";

// 32-bit numbers.
inline constexpr char mmap_size[] = "zorvo,uefi-mmap-size";
inline constexpr char mmap_desc_size[] = "zorvo,uefi-mmap-desc-size";
inline constexpr char mmap_desc_ver[] = "zorvo,uefi-mmap-desc-ver";

} // namespace chosen
