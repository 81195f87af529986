/*
 * Stands in for UEFI firmware, so that the boot stub can run as a normal function in a test. The
 * constructor fills the service tables with functions that keep a memory map, a pool, protocols
 * and configuration tables, and check how the stub uses them. Boot services pass through enter(),
 * which refuses calls after the exit, while runtime services use note_call() directly; both log
 * the call and return any failure ordered for it. Tests set up a firmware, call boot() and then
 * look at what is left. One firmware can be current at a time.
 */
#include "tests/support/fake_firmware.h"

#include "efi/command_line.h"
#include "efi/console.h"
#include "efi/display_options.h"
#include "efi/runtime_map.h"
#include "efi/stub_main.h"

#include <algorithm>
#include <cstring>

namespace {

// The top of the low memory holds the pool and the firmware's own data, and is never reused.
constexpr uint32_t own_memory_size = 8 * mib;
constexpr uint32_t own_memory = low_memory::start + low_memory::size - own_memory_size;
// The gap left behind each carved block, so that a small overrun does not reach the next one.
constexpr uint32_t red_zone = 64;

fake_firmware* instance = nullptr;

uint64_t end_of(const EFI_MEMORY_DESCRIPTOR& range)
{
    // The end is exclusive, the first address after the range.
    return range.PhysicalStart + range.NumberOfPages * uefi::page_size;
}

void reset_stub_globals()
{
    // These globals outlive a firmware, so without the reset the options of one boot would carry
    // over into the next.
    log_threshold = default_log_threshold;
    initrd_disabled = virtual_map_disabled = pci_dma_stop_requested = keep_runtime_layout = false;
    display_request = {};
}

} // namespace

EFI_MEMORY_DESCRIPTOR free_range(uint64_t start, uint64_t size)
{
    return {uefi::free_memory, start, 0, size / uefi::page_size, 0};
}

EFI_MEMORY_DESCRIPTOR runtime_range(uint64_t start, uint64_t size)
{
    return {uefi::runtime_data, start, 0, size / uefi::page_size, uefi::runtime_attribute};
}

bytes bytes_at(uint32_t address, size_t size)
{
    return {to_pointer<uint8_t>(address), to_pointer<uint8_t>(address) + size};
}

// A service that gives something back does so even when it is made to report a failure.
struct fake_services {
    // The service tables hold plain function pointers, which cannot carry a firmware along, so
    // each service asks for the current one.
    static fake_firmware& self() { return fake_firmware::current(); }

    static EFI_STATUS allocate_pages(EFI_ALLOCATE_TYPE how, EFI_MEMORY_TYPE type, UINTN pages,
                                     EFI_PHYSICAL_ADDRESS* memory)
    {
        if (auto status = self().enter("AllocatePages"))
            return status;
        EXPECT_EQ(type, uefi::loader_data);
        EXPECT_NE(pages, 0U);
        const uint64_t size = uint64_t{pages} * uefi::page_size;

        // For at_or_below_address, *memory is the last address allowed, hence the + 1 below. The
        // highest place that fits wins: with free memory up to 0x48000000 and a limit of
        // 0x43ffffff, two pages start at 0x43ffe000. If nothing fits, start stays 0, which retype
        // refuses unless a free range covers it.
        uint64_t start = how == uefi::at_address ? *memory : 0;
        for (const auto& range : self().memory_map) {
            const uint64_t top = std::min(end_of(range), *memory + 1);
            if (how == uefi::at_or_below_address && range.Type == uefi::free_memory &&
                top >= range.PhysicalStart + size)
                start = std::max(start, top - size);
        }
        // A limit that is not the last byte of a page can lead to an unaligned start, which is
        // refused here.
        if (start % uefi::page_size != 0 || !self().retype(start, size, uefi::free_memory, type))
            return uefi::not_found;
        low_memory::hand_out(start, size);
        *memory = start;
        return EFI_SUCCESS;
    }

    static EFI_STATUS free_pages(EFI_PHYSICAL_ADDRESS start, UINTN pages)
    {
        const uint64_t size = uint64_t{pages} * uefi::page_size;
        // The pages have to lie within one lent range. Neighbouring allocations are not joined, so
        // one call cannot free two of them, but it may free a part of one.
        EXPECT_TRUE(pages != 0 && self().retype(start, size, uefi::loader_data, uefi::free_memory))
            << pages << " pages at " << hex(start) << " were not lent";
        low_memory::take_back(start, size);
        return self().enter("FreePages");
    }

    static EFI_STATUS get_memory_map(UINTN* size, EFI_MEMORY_DESCRIPTOR* map, UINTN* key,
                                     UINTN* descriptor_size, UINT32* version)
    {
        if (auto status = self().enter("GetMemoryMap"))
            return status;
        const UINTN stride = self().descriptor_size;
        const UINTN room = std::exchange(*size, self().memory_map.size() * stride);
        // The stride is held back when the buffer is too small, unless the test asks for it early,
        // so a caller cannot count on it from a failed call.
        if (room >= *size || self().reports_descriptor_size_early)
            *descriptor_size = stride;
        if (room < *size)
            return uefi::buffer_too_small;

        // With a stride of 48 and descriptors of 40 bytes, the 8 bytes between them stay 0xee. A
        // caller that steps by the size of the struct instead of the stride reads garbage.
        memset(map, 0xee, room);
        for (size_t i = 0; i < self().memory_map.size(); ++i)
            memcpy(reinterpret_cast<char*>(map) + i * stride, &self().memory_map[i], sizeof(*map));
        *key = self().map_key_;
        *version = 1;
        return EFI_SUCCESS;
    }

    static EFI_STATUS allocate_pool(EFI_MEMORY_TYPE type, UINTN size, void** buffer)
    {
        *buffer = &self(); // after a failure the caller may rely on nothing
        if (auto status = self().enter("AllocatePool"))
            return status;
        // Larger requests are refused, though they are already in the log.
        if (size > mib)
            return uefi::out_of_resources;
        *buffer = self().lend_pool(size, type);
        return EFI_SUCCESS;
    }

    static EFI_STATUS free_pool(void* buffer)
    {
        for (const auto& table : self().tables_)
            EXPECT_NE(table.VendorTable, buffer) << "an installed table is freed";
        // Extracting the block makes a second free of the same pointer a test failure.
        if (const auto block = self().pool.extract(buffer)) {
            // The contents are saved before the memory is taken back, for tests that look at what
            // was in a block when it was freed.
            self().freed_contents.push_back(bytes_at(address_of(buffer), block.mapped().size));
            // Half of the gap goes back as well. The next block starts beyond the whole gap and is
            // not touched.
            low_memory::take_back(address_of(buffer), block.mapped().size + red_zone / 2);
            ++self().map_key_;
        } else {
            ADD_FAILURE() << buffer << " is not a pool block";
        }
        return self().enter("FreePool");
    }

    static EFI_STATUS find_interface(EFI_HANDLE handle, const EFI_GUID& guid, void** interface,
                                     EFI_STATUS if_missing)
    {
        for (const auto& entry : self().protocols_) {
            // A null handle matches any device, and the one registered first is found.
            if (entry.guid == guid && (handle == nullptr || entry.handle == handle)) {
                *interface = entry.interface;
                return EFI_SUCCESS;
            }
        }
        return if_missing;
    }

    static EFI_STATUS handle_protocol(EFI_HANDLE handle, const EFI_GUID* guid, void** interface)
    {
        if (auto status = self().enter("HandleProtocol"))
            return status;
        return handle != nullptr ? find_interface(handle, *guid, interface, uefi::unsupported)
                                 : uefi::invalid_parameter;
    }

    static EFI_STATUS locate_protocol(const EFI_GUID* guid, void* /*registration*/,
                                      void** interface)
    {
        if (auto status = self().enter("LocateProtocol"))
            return status;
        return find_interface(nullptr, *guid, interface, uefi::not_found);
    }

    static EFI_STATUS locate_handle(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID* guid,
                                    void* /*key*/, UINTN* size, EFI_HANDLE* buffer)
    {
        if (auto status = self().enter("LocateHandle"))
            return status;
        EXPECT_EQ(type, uefi::by_protocol);
        std::vector<EFI_HANDLE> handles;
        for (const auto& entry : self().protocols_) {
            if (entry.guid == *guid)
                handles.push_back(entry.handle);
        }
        // No match is an error of its own and not a list of size zero. In that case *size is left
        // alone.
        if (handles.empty())
            return uefi::not_found;
        // Sizes are in bytes. A first call with size 0 learns how much is needed, and a second one
        // gets the handles.
        const UINTN room = std::exchange(*size, handles.size() * sizeof(EFI_HANDLE));
        if (room < *size)
            return uefi::buffer_too_small;
        std::ranges::copy(handles, buffer);
        return EFI_SUCCESS;
    }

    static EFI_STATUS install_configuration_table(const EFI_GUID* guid, void* table)
    {
        if (auto status = self().enter("InstallConfigurationTable"))
            return status;
        self().set_table(*guid, table);
        return EFI_SUCCESS;
    }

    static EFI_STATUS exit_boot_services(EFI_HANDLE image, UINTN key)
    {
        if (auto status = self().enter("ExitBootServices"))
            return status;
        EXPECT_EQ(image, &self().loaded_image);
        // Each pool or page change moves the key, so the stub has to read the map last, with no
        // allocation or free between that and the exit.
        EXPECT_EQ(key, self().map_key_) << "the stub itself changed the map after reading it";
        // With a count of 1, the first try adds the late ranges, makes the key stale and fails,
        // and a second try with a fresh map gets out. With 2, the ranges are added twice.
        if (self().map_changes_before_exit-- > 0) {
            std::ranges::copy(self().late_ranges, std::back_inserter(self().memory_map));
            ++self().map_key_;
            return uefi::invalid_parameter;
        }
        self().exited = true;
        return EFI_SUCCESS;
    }

    static EFI_STATUS stall(UINTN microseconds)
    {
        // The time is only added up, so a test does not really wait.
        self().stalled_microseconds += microseconds;
        return self().enter("Stall");
    }

    static EFI_STATUS output_string(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* /*console*/,
                                    const CHAR16* text)
    {
        // Each write is kept apart, which lets console() leave out the prefix.
        self().console_writes.emplace_back(text);
        return self().enter("OutputString");
    }

    static EFI_STATUS set_virtual_address_map(UINTN size, UINTN descriptor_size, UINT32 version,
                                              EFI_MEMORY_DESCRIPTOR* map)
    {
        EXPECT_TRUE(self().exited && descriptor_size == self().descriptor_size && version == 1);
        // This service is called after the exit, where enter() would refuse it.
        if (auto status = self().note_call("SetVirtualAddressMap"))
            return status;
        // virtual_map has no value until a call succeeds, so a test can tell no call from a call
        // with an empty map.
        self().virtual_map.emplace();
        for (const auto& range : descriptor_range{map, size, descriptor_size})
            self().virtual_map->push_back(range);
        return EFI_SUCCESS;
    }

    static EFI_STATUS get_variable(const CHAR16* name, const EFI_GUID* vendor, UINT32* attributes,
                                   UINTN* size, void* data)
    {
        if (auto status = self().note_call("GetVariable"))
            return status;
        // Variables are kept by name alone, and one with another vendor counts as missing.
        const auto found = self().variables.find(name);
        if (found == self().variables.end() || found->second.vendor != *vendor)
            return uefi::not_found;
        const bytes& value = found->second.value;
        // The needed size is reported either way, but the attributes are written only when the
        // value fits.
        if (std::exchange(*size, value.size()) < value.size())
            return uefi::buffer_too_small;
        std::ranges::copy(value, static_cast<uint8_t*>(data));
        if (attributes != nullptr)
            *attributes = found->second.attributes;
        return EFI_SUCCESS;
    }
};

fake_firmware::fake_firmware() : next_free_{own_memory}
{
    // Devices and services reach the firmware through this pointer. A second firmware would take
    // it over, and the end of either one clears it.
    instance = this;
    machine = {};
    reset_stub_globals();
    // The firmware's own part is listed as runtime data, which AllocatePages does not lend, so
    // pages and pool blocks cannot overlap.
    memory_map = {free_range(low_memory::start, low_memory::size - own_memory_size),
                  runtime_range(own_memory, own_memory_size)};

    boot_services.AllocatePages = fake_services::allocate_pages;
    boot_services.FreePages = fake_services::free_pages;
    boot_services.GetMemoryMap = fake_services::get_memory_map;
    boot_services.AllocatePool = fake_services::allocate_pool;
    boot_services.FreePool = fake_services::free_pool;
    boot_services.HandleProtocol = fake_services::handle_protocol;
    boot_services.LocateProtocol = fake_services::locate_protocol;
    boot_services.LocateHandle = fake_services::locate_handle;
    // There is no initrd until a fake_initrd puts its own function here.
    boot_services.LocateDevicePath = [](auto...) { return uefi::not_found; };
    boot_services.InstallConfigurationTable = fake_services::install_configuration_table;
    boot_services.ExitBootServices = fake_services::exit_boot_services;
    boot_services.Stall = fake_services::stall;
    runtime_services_.SetVirtualAddressMap = fake_services::set_virtual_address_map;
    runtime_services_.GetVariable = fake_services::get_variable;
    console_out_.OutputString = fake_services::output_string;

    // The table is carved from low memory, so its address fits in 32 bits.
    system_table = new (carve(sizeof(EFI_SYSTEM_TABLE))) EFI_SYSTEM_TABLE{};
    memcpy(&system_table->Hdr.Signature, "IBI SYST", sizeof(UINT64));
    system_table->BootServices = &boot_services;
    system_table->RuntimeServices = &runtime_services_;
    system_table->ConOut = &console_out_;
    firmware_system_table = system_table;
    add_protocol(&loaded_image, uefi::loaded_image, &loaded_image);
}

fake_firmware::~fake_firmware()
{
    instance = nullptr;
}

fake_firmware& fake_firmware::current()
{
    return *instance;
}

void* fake_firmware::carve(size_t size)
{
    // Blocks are carved upwards and the position does not go back. At 0x1000, 10 bytes end at
    // 0x100a, which is rounded up to 0x1010, and the next block starts at 0x1050. Even an empty
    // block gets an address of its own.
    const uint32_t address = next_free_;
    next_free_ = align_up(static_cast<uint32_t>(address + size), 8) + red_zone;
    low_memory::hand_out(address, size);
    return to_pointer(address);
}

void* fake_firmware::lend_pool(UINTN size, EFI_MEMORY_TYPE type)
{
    void* block = carve(size);
    pool[block] = {size, type};
    // A pool allocation may change the map on real firmware, so a key read earlier becomes stale.
    ++map_key_;
    return block;
}

// Gives part of one range another type, and joins the free ranges that then touch.
bool fake_firmware::retype(uint64_t start, uint64_t size, EFI_MEMORY_TYPE from, EFI_MEMORY_TYPE to)
{
    // The map is rebuilt in its old order, and append only looks at the range before, so free
    // ranges join only if neighbours follow each other in the list.
    std::vector<EFI_MEMORY_DESCRIPTOR> result;
    const auto append = [&result](EFI_MEMORY_DESCRIPTOR range, uint64_t first, uint64_t end) {
        if (!result.empty() && range.Type == uefi::free_memory &&
            result.back().Type == range.Type && end_of(result.back()) == first) {
            first = result.back().PhysicalStart;
            result.pop_back();
        }
        range.PhysicalStart = first;
        range.NumberOfPages = (end - first) / uefi::page_size;
        // Empty pieces are dropped, as when the request begins or ends where the range does.
        if (end != first)
            result.push_back(range);
    };

    bool found = false;
    for (const auto& range : memory_map) {
        // The request has to fit into one range of the old type. Other ranges are copied, though
        // free ones may join.
        if (range.Type != from || start < range.PhysicalStart || start + size > end_of(range)) {
            append(range, range.PhysicalStart, end_of(range));
            continue;
        }
        found = true;
        append(range, range.PhysicalStart, start);
        // Lending pages 4 and 5 of a free range of 16 leaves free pages 0 to 3, the lent two, and
        // free pages 6 to 15. Giving them back joins all three again. The new piece has no
        // attributes.
        append({to, 0, 0, 0, 0}, start, start + size);
        append(range, start + size, end_of(range));
    }
    memory_map = result;
    // The key moves even if no range matched.
    ++map_key_;
    return found;
}

void fake_firmware::set_table(const EFI_GUID& guid, void* table)
{
    // A GUID has at most one entry: a new table replaces the old one, and a null table just
    // removes it.
    std::erase_if(tables_, [&guid](const auto& entry) { return entry.VendorGuid == guid; });
    if (table != nullptr)
        tables_.push_back({guid, table});
    // The vector may have moved its entries, so the pointer is renewed along with the count.
    system_table->ConfigurationTable = tables_.data();
    system_table->NumberOfTableEntries = tables_.size();
}

void* fake_firmware::place(const bytes& data)
{
    // The copy is firmware data and not a pool block, so the stub must not free it.
    auto* copy = static_cast<uint8_t*>(carve(data.size()));
    std::ranges::copy(data, copy);
    return copy;
}

void fake_firmware::set_load_options(const std::u16string& text)
{
    const auto* first = reinterpret_cast<const uint8_t*>(text.data());
    // The size is in bytes and leaves out a terminating zero: "ab" gives 4. A reader has to go by
    // the size.
    loaded_image.LoadOptionsSize = text.size() * sizeof(char16_t);
    loaded_image.LoadOptions = place({first, first + loaded_image.LoadOptionsSize});
}

void fake_firmware::add_table(const EFI_GUID& guid, const bytes& data)
{
    set_table(guid, place(data));
}

void fake_firmware::add_protocol(EFI_HANDLE handle, const EFI_GUID& guid, void* interface)
{
    protocols_.push_back({handle, guid, interface});
}

void fake_firmware::fail(const std::string& service, EFI_STATUS status, size_t occurrence)
{
    // Occurrences count from now, and 0 is the next call. After two calls of Open, an occurrence
    // of 1 stands for the fourth call, whose number from zero is 3.
    failing_services_[{service, count_of(service) + occurrence}] = status;
}

void fake_firmware::fail_call(size_t index, EFI_STATUS status)
{
    // The index counts calls of all services from now on, so a test can make each step of a boot
    // fail in turn.
    failing_calls_[calls.size() + index] = status;
}

EFI_STATUS fake_firmware::note_call(const std::string& service)
{
    // Both lookups come before the call is logged, as the numbers start at 0. Where no failure was
    // ordered, the lookup gives zero, which is EFI_SUCCESS. A failure ordered by name goes before
    // one by index.
    const EFI_STATUS by_name = failing_services_[{service, count_of(service)}];
    const EFI_STATUS by_index = failing_calls_[calls.size()];
    calls.push_back(service);
    return by_name != EFI_SUCCESS ? by_name : by_index;
}

EFI_STATUS fake_firmware::enter(const std::string& service)
{
    EXPECT_FALSE(exited) << service << " is called after the exit from boot services";
    // A call after the exit fails the test, is not logged and cannot do any work.
    return exited ? uefi::unsupported : note_call(service);
}

EFI_STATUS fake_firmware::boot()
{
    EFI_STATUS status = EFI_SUCCESS;
    // The constructor sets this for code that tests call directly. In a boot, stub_main starts
    // without it.
    firmware_system_table = nullptr;
    host_machine::run([&] { status = stub_main(&loaded_image, system_table); });
    // status keeps its first value if the run ends without a return from stub_main, so success has
    // to go together with a handoff and an exit, and failure with neither.
    EXPECT_EQ(machine.handoff.has_value(), status == EFI_SUCCESS);
    EXPECT_EQ(exited, status == EFI_SUCCESS);
    EXPECT_TRUE(machine.stack_guard_set || !exited) << "libfdt has followed a link address";
    return status;
}

std::vector<fake_firmware::page_run> fake_firmware::lent_pages() const
{
    std::vector<page_run> runs;
    for (const auto& range : memory_map) {
        // Each range still lent is one run with its size in bytes, and an empty result means that
        // all pages were given back.
        if (range.Type == uefi::loader_data)
            runs.emplace_back(range.PhysicalStart, range.NumberOfPages * uefi::page_size);
    }
    return runs;
}

size_t fake_firmware::count_of(const std::string& service) const
{
    return std::ranges::count(calls, service);
}

std::string fake_firmware::console() const
{
    std::string text;
    for (const std::u16string& write : console_writes) {
        // A write is dropped only if it is the prefix and nothing else, so the same words inside a
        // longer message stay.
        if (write != u"EFI stub: ")
            text.append(write.begin(), write.end());
    }
    // Line ends become plain: "\r\n" turns into "\n", and tests can compare with ordinary strings.
    std::erase(text, '\r');
    return text;
}

bytes fake_firmware::table_contents(const EFI_GUID& guid) const
{
    for (const auto& table : tables_) {
        // Only pool blocks have a known size. A table from add_table therefore gives nothing, just
        // like a missing one.
        if (table.VendorGuid == guid && pool.contains(table.VendorTable))
            return bytes_at(address_of(table.VendorTable), pool.at(table.VendorTable).size);
    }
    return {};
}

// GoogleTest picks this up by its name and prints this line in failure messages, where it would
// otherwise dump the object's bytes.
void PrintTo(const fake_firmware& firmware, std::ostream* out)
{
    *out << "a firmware after " << firmware.calls.size() << " calls";
}
