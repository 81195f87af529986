#include "efi/files.h"

#include "efi/command_line.h"
#include "efi/console.h"
#include "efi/uefi/file.h"
#include "lib/address.h"

#include <cstring>

namespace {

// Holds the name to open, and afterwards what GetInfo returns.
struct file_record {
    EFI_FILE_INFO info;
    std::array<char16_t, 256> name;
};
static_assert(sizeof(file_record) == 592);

void close_file(EFI_FILE_PROTOCOL* file)
{
    file->Close(file);
}

using open_file = owned<EFI_FILE_PROTOCOL, close_file>;

// The place for a port to substitute another text to search for file names.
void load_options_hook(const void*& /*options*/, UINT32& /*size*/) {}

// Moves `text` past the next occurrence of `option` that has something behind it.
bool skip_past(std::u16string_view& text, std::u16string_view option)
{
    for (; text.size() > option.size(); text.remove_prefix(1)) {
        if (memcmp(text.data(), option.data(), option.size() * sizeof(char16_t)) == 0) {
            text.remove_prefix(option.size());
            return true;
        }
    }
    return false;
}

// Takes a path from the front of `text` and spells it as UEFI does, relative to the root.
void take_file_name(std::u16string_view& text, file_record& record)
{
    while (!text.empty() && (text.front() == '/' || text.front() == '\\'))
        text.remove_prefix(1);

    size_t length = 0;
    while (!text.empty() && length < record.name.size() - 1) {
        const char16_t unit = text.front();
        text.remove_prefix(1);
        if (unit == 0 || unit == ' ' || unit == '\n')
            break;
        record.name[length++] = unit == '/' ? u'\\' : unit;
    }
    record.name[length] = 0;
}

EFI_STATUS open_volume(EFI_HANDLE device, open_file& root)
{
    EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* fs_proto;
    if (auto status = handle_protocol(device, fs_proto); status != EFI_SUCCESS) {
        log_error("Failed to handle fs_proto\n");
        return status;
    }
    EFI_FILE_PROTOCOL* directory;
    if (auto status = fs_proto->OpenVolume(fs_proto, &directory); status != EFI_SUCCESS) {
        log_error("Failed to open volume\n");
        return status;
    }
    root.reset(directory);
    return EFI_SUCCESS;
}

EFI_STATUS read_exactly(EFI_FILE_PROTOCOL* file, uint32_t address, uint32_t size)
{
    while (size != 0) {
        UINTN count = size;
        if (auto status = file->Read(file, &count, to_pointer(address)); status != EFI_SUCCESS)
            return status;
        if (count == 0)
            return EFI_LOAD_ERROR;
        address += count;
        size -= count;
    }
    return EFI_SUCCESS;
}

// The files loaded so far.
struct file_buffer {
    uint32_t soft_limit;
    uint32_t hard_limit;
    page_block pages{};

    EFI_STATUS grow_by(uint64_t extra);
    EFI_STATUS append(EFI_FILE_PROTOCOL* root, file_record& record);
};

EFI_STATUS file_buffer::grow_by(uint64_t extra)
{
    if (extra > UINT32_MAX - pages.size)
        return EFI_OUT_OF_RESOURCES;
    const uint32_t size = pages.size + static_cast<uint32_t>(extra);
    if (pages_for(size) == pages_for(pages.size)) {
        pages.size = size;
        return EFI_SUCCESS;
    }

    page_block larger;
    EFI_STATUS status = EFI_OUT_OF_RESOURCES;
    if (soft_limit < hard_limit)
        status = larger.allocate_below(size, soft_limit);
    if (status == EFI_OUT_OF_RESOURCES)
        status = larger.allocate_below(size, hard_limit);
    if (status != EFI_SUCCESS)
        return status;

    if (pages.size != 0)
        memcpy(to_pointer(larger.address), to_pointer(pages.address), pages.size);
    pages.swap(larger);
    return EFI_SUCCESS;
}

EFI_STATUS file_buffer::append(EFI_FILE_PROTOCOL* root, file_record& record)
{
    EFI_FILE_PROTOCOL* file;
    if (auto status = root->Open(root, &file, record.name.data(), EFI_FILE_MODE_READ, 0);
        status != EFI_SUCCESS) {
        log_error("Failed to open file: %ls\n", record.name.data());
        return status;
    }
    const open_file closer{file};

    UINTN record_size = sizeof(record);
    if (auto status = file->GetInfo(file, &EFI_FILE_INFO_ID, &record_size, &record);
        status != EFI_SUCCESS) {
        log_error("Failed to get file info\n");
        return status;
    }

    const uint32_t offset = pages.size;
    if (auto status = grow_by(record.info.FileSize); status != EFI_SUCCESS) {
        log_error("Failed to allocate memory for files\n");
        return status;
    }
    const EFI_STATUS status = read_exactly(file, pages.address + offset, pages.size - offset);
    if (status != EFI_SUCCESS)
        log_error("Failed to read file\n");
    return status;
}

} // namespace

EFI_STATUS load_files_from_option(const EFI_LOADED_IMAGE_PROTOCOL& image,
                                  std::u16string_view option, uint32_t soft_limit,
                                  uint32_t hard_limit, page_block& files)
{
    const void* options = image.LoadOptions;
    UINT32 options_size = image.LoadOptionsSize;
    load_options_hook(options, options_size);

    file_buffer buffer{soft_limit, hard_limit};
    open_file root;
    for (auto text = load_options_text(options, options_size); skip_past(text, option);) {
        file_record record;
        take_file_name(text, record);
        if (root == nullptr) {
            if (auto status = open_volume(image.DeviceHandle, root); status != EFI_SUCCESS)
                return status;
        }
        if (auto status = buffer.append(root.get(), record); status != EFI_SUCCESS)
            return status;
    }
    files.swap(buffer.pages);
    return EFI_SUCCESS;
}
