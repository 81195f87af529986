#include "xz/arm_filter.h"

#include "lib/bytes.h"

void undo_arm_filter(std::span<uint8_t> code, uint32_t position)
{
    constexpr size_t instruction_size = 4;
    constexpr uint8_t branch_with_link = 0xeb; // the top byte; the other three count words
    constexpr uint32_t pc_lead = 8;

    // By bytes, because a block may start anywhere in the output.
    const uint8_t* const end = code.data() + code.size() / instruction_size * instruction_size;
    for (uint8_t* instruction = code.data(); instruction != end; instruction += instruction_size) {
        if (instruction[3] != branch_with_link) [[likely]]
            continue;
        const uint32_t pc = position + static_cast<uint32_t>(instruction - code.data()) + pc_lead;
        const uint32_t distance = load_le32(instruction) - pc / instruction_size;
        instruction[0] = static_cast<uint8_t>(distance);
        instruction[1] = static_cast<uint8_t>(distance >> 8);
        instruction[2] = static_cast<uint8_t>(distance >> 16);
    }
}
