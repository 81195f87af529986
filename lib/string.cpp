// The routines of <cstring> that the image, its libraries and the compiler call. None of them makes
// an unaligned access.

#include "lib/address.h"
#include "lib/bytes.h"

#include <cstddef>

namespace {

constexpr size_t word_size = sizeof(memory_word);

int difference(char left, char right)
{
    return static_cast<uint8_t>(left) - static_cast<uint8_t>(right);
}

} // namespace

extern "C" {

void* memset(void* destination, int value, size_t size)
{
    auto* to = static_cast<uint8_t*>(destination);
    while (size-- != 0)
        *to++ = static_cast<uint8_t>(value);
    return destination;
}

// Copies upwards, which `memmove` relies on.
void* memcpy(void* destination, const void* source, size_t size)
{
    auto* to = static_cast<uint8_t*>(destination);
    const auto* from = static_cast<const uint8_t*>(source);
    if (is_aligned(to, word_size) && is_aligned(from, word_size)) {
        for (; size >= word_size; size -= word_size, to += word_size, from += word_size)
            *reinterpret_cast<memory_word*>(to) = *reinterpret_cast<const memory_word*>(from);
    }
    while (size-- != 0)
        *to++ = *from++;
    return destination;
}

void* memmove(void* destination, const void* source, size_t size)
{
    auto* to = static_cast<uint8_t*>(destination);
    const auto* from = static_cast<const uint8_t*>(source);
    if (to <= from)
        return memcpy(to, from, size);
    while (size-- != 0)
        to[size] = from[size];
    return destination;
}

int memcmp(const void* left, const void* right, size_t size)
{
    const auto* a = static_cast<const char*>(left);
    const auto* b = static_cast<const char*>(right);
    for (size_t i = 0; i < size; ++i) {
        if (a[i] != b[i])
            return difference(a[i], b[i]);
    }
    return 0;
}

void* memchr(const void* memory, int value, size_t size)
{
    for (const auto* next = static_cast<const uint8_t*>(memory); size-- != 0; ++next) {
        if (*next == static_cast<uint8_t>(value))
            return const_cast<uint8_t*>(next);
    }
    return nullptr;
}

size_t strnlen(const char* text, size_t limit)
{
    size_t length = 0;
    while (length < limit && text[length] != '\0')
        ++length;
    return length;
}

size_t strlen(const char* text)
{
    return strnlen(text, SIZE_MAX);
}

int strncmp(const char* left, const char* right, size_t limit)
{
    for (size_t i = 0; i < limit; ++i) {
        if (left[i] != right[i] || left[i] == '\0')
            return difference(left[i], right[i]);
    }
    return 0;
}

int strcmp(const char* left, const char* right)
{
    return strncmp(left, right, SIZE_MAX);
}

char* strchr(const char* text, int character)
{
    return static_cast<char*>(memchr(text, character, strlen(text) + 1));
}

char* strrchr(const char* text, int character)
{
    for (size_t i = strlen(text) + 1; i-- != 0;) {
        if (text[i] == static_cast<char>(character))
            return const_cast<char*>(text + i);
    }
    return nullptr;
}

char* strstr(const char* text, const char* wanted)
{
    const size_t length = strlen(wanted);
    for (; strncmp(text, wanted, length) != 0; ++text) {
        if (*text == '\0')
            return nullptr;
    }
    return const_cast<char*>(text);
}
}
