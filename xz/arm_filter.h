#pragma once

#include <cstdint>
#include <span>

// The encoder made the target of each BL instruction absolute, so that calls of one function look
// alike. This makes them relative again, in place; `position` is the address it gave `code[0]`.
void undo_arm_filter(std::span<uint8_t> code, uint32_t position);
