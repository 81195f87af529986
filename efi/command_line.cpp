#include "efi/command_line.h"

#include "efi/console.h"
#include "efi/display_options.h"
#include "lib/arguments.h"
#include "lib/char_class.h"
#include "lib/format.h"
#include "lib/unicode.h"

#include <cstring>

bool initrd_disabled = false;
bool virtual_map_disabled = false;
bool pci_dma_stop_requested = false;

namespace {

constexpr uint32_t max_line_length = 1023;

// How many bytes of UTF-8 the command line takes from these options.
uint32_t measure_line(std::u16string_view options)
{
    uint32_t length = 0;
    uint32_t cut_point = 0;
    bool quoted = false;
    for (size_t i = 0; i < options.size() && options[i] != 0 && options[i] != '\n'; ++i) {
        char32_t character = options[i];
        if (is_high_surrogate(character)) {
            if (i + 1 == options.size())
                break;
            if (is_low_surrogate(options[i + 1])) {
                character = join_surrogates(options[i], options[i + 1]);
                ++i;
            }
        } else if (character == '"') {
            quoted = !quoted;
        } else if (!quoted && character < 0x80 && is_white_space(static_cast<char>(character))) {
            cut_point = length;
        }

        length += utf8_length(character);
        if (length > max_line_length) {
            log_error("Command line is too long: truncated to %d bytes\n", cut_point);
            return cut_point;
        }
    }
    return length;
}

void apply_efi_items(const char* list)
{
    virtual_map_disabled = option_list_contains(list, "novamap");
    if (option_list_contains(list, "disable_early_pci_dma"))
        pci_dma_stop_requested = true;
    if (option_list_contains(list, "no_disable_early_pci_dma"))
        pci_dma_stop_requested = false;
    if (option_list_contains(list, "debug"))
        log_threshold = debug_log_threshold;
}

void apply_option(const char* name, const char* value)
{
    if (strcmp(name, "quiet") == 0)
        log_threshold = quiet_log_threshold;
    else if (strcmp(name, "noinitrd") == 0)
        initrd_disabled = true;
    else if (strcmp(name, "efi") == 0 && value != nullptr)
        apply_efi_items(value);
    else if (strcmp(name, "video") == 0 && value != nullptr && take_prefix(value, "efifb:"))
        parse_framebuffer_options(value);
}

} // namespace

std::u16string_view load_options_text(const void* options, UINT32 size)
{
    return {static_cast<const char16_t*>(options), options != nullptr ? size / sizeof(CHAR16) : 0};
}

pool_buffer<char> command_line_to_utf8(const EFI_LOADED_IMAGE_PROTOCOL& image, int32_t& size)
{
    const auto options = load_options_text(image.LoadOptions, image.LoadOptionsSize);
    const uint32_t length = measure_line(options);

    pool_buffer<char> line;
    if (line.allocate(length + 1) == EFI_SUCCESS) {
        lib::snprintf(line.get(), length + 1, "%.*ls", length, options.data());
        size = static_cast<int32_t>(length + 1);
    }
    return line;
}

EFI_STATUS apply_command_line_options(const char* cmdline)
{
    if (cmdline == nullptr)
        return EFI_SUCCESS;

    // Splitting writes into the text, and the kernel is to get it whole.
    const auto length = static_cast<UINTN>(strnlen(cmdline, max_line_length));
    pool_buffer<char> copy;
    if (auto status = copy.allocate(length + 1); status != EFI_SUCCESS)
        return status;
    memcpy(copy.get(), cmdline, length);
    copy.get()[length] = '\0';

    for (char* rest = skip_whitespace(copy.get()); *rest != '\0';) {
        const char* name;
        const char* value;
        rest = split_next_argument(rest, name, value);
        if (value == nullptr && strcmp(name, "--") == 0)
            break;
        apply_option(name, value);
    }
    return EFI_SUCCESS;
}
