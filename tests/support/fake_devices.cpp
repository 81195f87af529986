/*
 * Plays the devices that a boot stub talks to, by filling UEFI protocol structs with functions
 * that work on test data. Each device derives from its protocol, so the protocol pointer that a
 * caller hands back can be cast to the device and its state. The constructors register the
 * device's address with the current firmware, so a firmware has to exist first and the device has
 * to stay in place while it is used. Most calls go through the firmware's enter(), which logs them
 * and may return a failure that the test has ordered.
 */
#include "tests/support/fake_devices.h"

#include <algorithm>
#include <cstring>

namespace {

fake_firmware& firmware()
{
    return fake_firmware::current();
}

fake_keyboard& keyboard()
{
    // The event services get no keyboard pointer, so they find it through ConIn, which has to hold
    // a fake_keyboard by then.
    return *static_cast<fake_keyboard*>(firmware().system_table->ConIn);
}

fake_volume::handle& handle_of(EFI_FILE_PROTOCOL* file)
{
    return *static_cast<fake_volume::handle*>(file);
}

EFI_STATUS open_file(EFI_FILE_PROTOCOL* root, EFI_FILE_PROTOCOL** file, const CHAR16* name,
                     UINT64 mode, UINT64 /*attributes*/)
{
    // A nonzero status is a failure ordered by the test, and it is returned before anything is
    // opened.
    if (auto status = firmware().enter("Open"))
        return status;
    EXPECT_EQ(mode, 1U);
    fake_volume& volume = *handle_of(root).volume;
    if (!volume.files.contains(name))
        return uefi::not_found;
    *file = volume.open(&volume.files.at(name));
    return EFI_SUCCESS;
}

EFI_STATUS close_file(EFI_FILE_PROTOCOL* file)
{
    // The handle is destroyed here even if Close then reports a failure, so the file must not be
    // used again. The other handles keep their addresses, as they are nodes of a list.
    handle_of(file).volume->open_handles.remove_if([file](auto& open) { return &open == file; });
    return firmware().enter("Close");
}

// In small pieces, as a firmware may.
EFI_STATUS read_from_file(EFI_FILE_PROTOCOL* file, UINTN* size, void* buffer)
{
    if (auto status = firmware().enter("Read"))
        return status;
    fake_volume::handle& open = handle_of(file);
    // The whole buffer is cleared, not just the part that is filled, so data kept behind the
    // returned count is lost.
    memset(buffer, 0, *size);
    *size = std::min<size_t>({*size, open.opened->contents.size() - open.position, 3000});
    // A file of 7000 bytes read into a large buffer comes as 3000, 3000 and 1000 bytes, and then
    // as 0 with success, which marks the end.
    std::copy_n(open.opened->contents.data() + open.position, *size, static_cast<uint8_t*>(buffer));
    open.position += *size;
    return EFI_SUCCESS;
}

EFI_STATUS get_file_info(EFI_FILE_PROTOCOL* file, const EFI_GUID* type, UINTN* size, void* info)
{
    if (auto status = firmware().enter("GetInfo"))
        return status;
    if (*type != uefi::file_info)
        return uefi::unsupported;
    const fake_volume::file& opened = *handle_of(file).opened;
    // Everything but FileSize is left as 0xee, so a caller that uses another field gets nonsense.
    // The buffer has to have room for an EFI_FILE_INFO. The size reported in it can differ from
    // the real one through claimed_size.
    memset(info, 0xee, std::exchange(*size, sizeof(EFI_FILE_INFO)));
    static_cast<EFI_FILE_INFO*>(info)->FileSize =
        opened.claimed_size.value_or(opened.contents.size());
    return EFI_SUCCESS;
}

EFI_STATUS locate_initrd(const EFI_GUID* guid, const EFI_DEVICE_PATH_PROTOCOL** path,
                         EFI_HANDLE* handle)
{
    // The path has to begin with exactly these 20 bytes. It is then moved past them, as
    // LocateDevicePath leaves a caller at the rest of the path, and LoadFile checks that this rest
    // is the end node.
    const bytes vendor_node{0x04, 0x03, 0x14, 0x00, 0x27, 0xe4, 0x68, 0x55, 0xfc, 0x68,
                            0x3d, 0x4f, 0xac, 0x74, 0xca, 0x55, 0x52, 0x31, 0xcc, 0x68};
    if (memcmp(*path, vendor_node.data(), vendor_node.size()) != 0)
        return uefi::not_found;
    *path += vendor_node.size() / sizeof(**path);
    // The initrd is registered as its own handle, so the interface found here serves as the
    // handle. The lookup is logged as LocateProtocol, and a failure ordered for that name shows up
    // here too.
    return firmware().boot_services.LocateProtocol(guid, nullptr, handle);
}

} // namespace

fake_volume::fake_volume(std::map<std::u16string, file> contents)
    : EFI_SIMPLE_FILE_SYSTEM_PROTOCOL{}, files{std::move(contents)}
{
    OpenVolume = [](EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* volume, EFI_FILE_PROTOCOL** root) {
        if (auto status = firmware().enter("OpenVolume"))
            return status;
        *root = static_cast<fake_volume*>(volume)->open(nullptr);
        return EFI_SUCCESS;
    };
    // The stub gets from its loaded image to the volume by this handle.
    firmware().loaded_image.DeviceHandle = this;
    firmware().add_protocol(this, uefi::file_system, this);
}

fake_volume::~fake_volume()
{
    EXPECT_EQ(open_handles.size(), 0U);
}

EFI_FILE_PROTOCOL* fake_volume::open(const file* opened)
{
    // The functions not set below stay null. The root handle has no file behind it, so it can be
    // used for Open and Close but not for Read or GetInfo.
    handle& added = open_handles.emplace_back(handle{{}, this, opened, 0});
    added.Open = open_file;
    added.Close = close_file;
    added.Read = read_from_file;
    added.GetInfo = get_file_info;
    return &added;
}

fake_initrd::fake_initrd(bytes data) : EFI_LOAD_FILE2_PROTOCOL{}, contents{std::move(data)}
{
    LoadFile = [](EFI_LOAD_FILE2_PROTOCOL* protocol, const EFI_DEVICE_PATH_PROTOCOL* path,
                  BOOLEAN boot_policy, UINTN* size, void* buffer) {
        if (auto status = firmware().enter("LoadFile"))
            return status;
        EXPECT_TRUE(path->Type == 0x7f && path->SubType == 0xff && path->Length[0] == 4);
        EXPECT_FALSE(boot_policy);
        const auto& self = *static_cast<fake_initrd*>(protocol);
        // With 100 bytes announced and 60 in the contents, a call with size 0 is told 100 and
        // refused, and a call with size 100 gets 60. The contents must not be longer than what is
        // announced, because they are copied whole.
        if (std::exchange(*size, self.announced_size) < self.announced_size)
            return uefi::buffer_too_small;
        *size = self.contents.size();
        std::ranges::copy(self.contents, static_cast<uint8_t*>(buffer));
        return EFI_SUCCESS;
    };
    firmware().boot_services.LocateDevicePath = locate_initrd;
    firmware().add_protocol(this, uefi::load_file2, this);
}

mode_info video_mode(uint32_t width, uint32_t height, EFI_GRAPHICS_PIXEL_FORMAT format,
                     EFI_PIXEL_BITMASK masks)
{
    // A scan line is 16 pixels longer than the picture, 1040 for a width of 1024, so code that
    // takes the width for the line length goes wrong visibly.
    return {0, width, height, format, masks, width + 16};
}

fake_display::fake_display(std::vector<mode_info> all_modes, uint32_t current)
    : EFI_GRAPHICS_OUTPUT_PROTOCOL{}, modes{std::move(all_modes)}
{
    // Info points into the vector of modes, which therefore must not grow or shrink from here on.
    // A current mode outside it throws.
    state = {static_cast<UINT32>(modes.size()), current, &modes.at(current), 0, 0x90000000, 0};
    Mode = &state;
    // The mode comes in a pool block that the caller has to free, and it stays listed in the
    // firmware's pool until then.
    QueryMode = [](EFI_GRAPHICS_OUTPUT_PROTOCOL* device, UINT32 number, UINTN* size,
                   mode_info** info) {
        if (auto status = firmware().enter("QueryMode"))
            return status;
        *size = sizeof(mode_info);
        *info = new (firmware().lend_pool(*size, uefi::loader_data))
            mode_info{static_cast<fake_display*>(device)->modes.at(number)};
        return EFI_SUCCESS;
    };
    SetMode = [](EFI_GRAPHICS_OUTPUT_PROTOCOL* device, UINT32 number) {
        if (auto status = firmware().enter("SetMode"))
            return status;
        device->Mode->Mode = number;
        device->Mode->Info = &static_cast<fake_display*>(device)->modes.at(number);
        return EFI_SUCCESS;
    };
    firmware().add_protocol(this, uefi::graphics_output, this);
}

fake_keyboard::fake_keyboard(bool has_key) : EFI_SIMPLE_TEXT_INPUT_PROTOCOL{}, key_waiting{has_key}
{
    WaitForKey = &key_waiting;
    // The key is used up, but no key data is written for the caller.
    ReadKeyStroke = [](auto...) {
        keyboard().key_waiting = false;
        return firmware().enter("ReadKeyStroke");
    };
    firmware().system_table->ConIn = this;

    EFI_BOOT_SERVICES& services = firmware().boot_services;
    services.CreateEvent = [](UINT32 type, EFI_TPL, void*, void*, EFI_EVENT* event) {
        EXPECT_EQ(type, uefi::timer_event);
        // A timer that fails to open is not counted, so the caller must not close it. All timers
        // share one event, the address of the counter.
        if (auto status = firmware().enter("CreateEvent"))
            return status;
        *event = &++keyboard().open_timers;
        return EFI_SUCCESS;
    };
    services.SetTimer = [](EFI_EVENT, EFI_TIMER_DELAY type, UINT64 ticks) {
        EXPECT_EQ(type, uefi::relative_timer);
        keyboard().timer_ticks = ticks;
        return firmware().enter("SetTimer");
    };
    services.WaitForEvent = [](UINTN count, const EFI_EVENT* events, UINTN* index) {
        // Nothing really waits: a waiting key wins, and otherwise the timer counts as run out at
        // once. If the chosen event is not in the list, the index equals the count.
        EFI_EVENT first = keyboard().key_waiting ? keyboard().WaitForKey : &keyboard().open_timers;
        *index = std::find(events, events + count, first) - events;
        return firmware().enter("WaitForEvent");
    };
    services.CloseEvent = [](EFI_EVENT) {
        --keyboard().open_timers;
        return firmware().enter("CloseEvent");
    };
}

fake_keyboard::~fake_keyboard()
{
    EXPECT_EQ(open_timers, 0);
}

fake_pci_function::fake_pci_function(UINTN on_bus, uint16_t class_code, uint16_t command_register)
    : EFI_PCI_IO_PROTOCOL{}, bus{on_bus}, device_class{class_code}, command{command_register}
{
    GetLocation = [](EFI_PCI_IO_PROTOCOL* pci, UINTN*, UINTN* bus_number, UINTN*, UINTN*) {
        *bus_number = static_cast<fake_pci_function*>(pci)->bus;
        return firmware().enter("GetLocation");
    };
    Pci.Read = [](EFI_PCI_IO_PROTOCOL* pci, auto width, UINT32 offset, UINTN count, void* value) {
        EXPECT_TRUE(width == uefi::pci_width_16 && count == 1);
        const auto& self = *static_cast<fake_pci_function*>(pci);
        *static_cast<uint16_t*>(value) = offset == 0x0a ? self.device_class : self.command;
        return firmware().enter("Pci.Read");
    };
    Pci.Write = [](EFI_PCI_IO_PROTOCOL* pci, auto width, UINT32 offset, UINTN count, void* value) {
        EXPECT_TRUE(width == uefi::pci_width_16 && count == 1);
        // An ordered failure leaves the command register as it was.
        if (auto status = firmware().enter("Pci.Write"))
            return status;
        EXPECT_EQ(offset, 0x04U);
        static_cast<fake_pci_function*>(pci)->command = *static_cast<uint16_t*>(value);
        return EFI_SUCCESS;
    };
    firmware().boot_services.DisconnectController = [](EFI_HANDLE handle, EFI_HANDLE, EFI_HANDLE) {
        // The log covers all functions together, so every driver has to be stopped before the
        // first command register is written.
        EXPECT_EQ(firmware().count_of("Pci.Write"), 0U) << "a driver is stopped after its bridge";
        static_cast<fake_pci_function*>(handle)->has_driver = false;
        return firmware().enter("DisconnectController");
    };
    firmware().add_protocol(this, uefi::pci_io, this);
}

fake_rng::fake_rng() : EFI_RNG_PROTOCOL{}
{
    GetRNG = [](EFI_RNG_PROTOCOL*, const EFI_GUID* algorithm, UINTN size, UINT8* value) {
        // An unsupported algorithm is turned down before enter(), so such a call is not in the
        // log.
        if (algorithm != nullptr && *algorithm != uefi::raw_algorithm)
            return uefi::unsupported;
        memset(value, algorithm != nullptr ? raw_byte : default_byte, size);
        return firmware().enter("GetRNG");
    };
    firmware().add_protocol(this, uefi::rng, this);
}

bytes tcg1_event(const bytes& data, uint32_t type)
{
    // The fixed part takes 32 bytes, with zeros for the register index and the digest, so 3 bytes
    // of data make an entry of 35.
    return bytes(4) + little_endian(type, 4) + bytes(20) + little_endian(data.size(), 4) + data;
}

bytes tcg2_header_event()
{
    // The header entry has the older layout, though the entries after it do not. The ids and
    // digest lengths have to agree with those in tcg2_event, as a reader needs them to step over
    // the digests.
    const bytes algorithms{2, 0, 0, 0, 0x04, 0, 20, 0, 0x0b, 0, 32, 0};
    return tcg1_event(to_bytes("Spec ID Event03") + bytes(1 + 8) + algorithms + bytes(1), 3);
}

bytes tcg2_event(const bytes& data, uint32_t type)
{
    // The digests come in the reverse of the header's order, so a reader has to go by the ids.
    // They take 60 bytes with their count, and the whole entry takes 72 and the data.
    const bytes digests = bytes{2, 0, 0, 0, 0x0b, 0} + noise(32) + bytes{0x04, 0} + noise(20);
    return bytes(4) + little_endian(type, 4) + digests + little_endian(data.size(), 4) + data;
}

// Both parts are placed as one log. After 100 bytes of earlier events, last_entry is location +
// 100, the start of the last event and not the end of the log. It is computed from location, which
// has to be declared before it.
fake_tpm::fake_tpm(EFI_TCG2_EVENT_LOG_FORMAT log_format, const bytes& earlier_events,
                   const bytes& last_event)
    : EFI_TCG2_PROTOCOL{}, format{log_format}, location{address_of(
                                                   firmware().place(earlier_events + last_event))},
      last_entry{location + earlier_events.size()}
{
    GetEventLog = [](EFI_TCG2_PROTOCOL* protocol, EFI_TCG2_EVENT_LOG_FORMAT wanted,
                     EFI_PHYSICAL_ADDRESS* start, EFI_PHYSICAL_ADDRESS* last, BOOLEAN* truncated) {
        if (auto status = firmware().enter("GetEventLog"))
            return status;
        const auto& self = *static_cast<fake_tpm*>(protocol);
        if (wanted != self.format)
            return uefi::invalid_parameter;
        *start = self.location;
        *last = self.last_entry;
        *truncated = false;
        return EFI_SUCCESS;
    };
    firmware().add_protocol(this, uefi::tcg2, this);
}
