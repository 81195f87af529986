// Addresses are 32-bit numbers, in the host tests too, which keep their memory below 4 GiB.
#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>

inline constexpr uint32_t kib = 1024;
inline constexpr uint32_t mib = 1024 * kib;

template <class T = void>
T* to_pointer(uint32_t address)
{
    return reinterpret_cast<T*>(uintptr_t{address}); // NOLINT(performance-no-int-to-ptr)
}

inline uint32_t address_of(const void* pointer)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

// Each alignment is a power of two.

inline bool is_aligned(const void* pointer, uint32_t alignment)
{
    return address_of(pointer) % alignment == 0;
}

template <std::unsigned_integral T>
constexpr T align_down(T value, std::type_identity_t<T> alignment)
{
    return value & ~(alignment - 1);
}

template <std::unsigned_integral T>
constexpr T align_up(T value, std::type_identity_t<T> alignment)
{
    return align_down(value + alignment - 1, alignment);
}
