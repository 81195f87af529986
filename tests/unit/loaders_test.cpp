/*
 * Checks how files named in the load options and an initial ramdisk get into memory. The file
 * tests call the loader directly through load and inspect the page_block that owns the result; the
 * initrd tests mostly boot the stub and read what the kernel is told. Fake volumes and devices
 * stand in for the firmware's own, and failures are injected before the call. After success and
 * failure alike, pages must end up with an owner or back with the firmware.
 */
#include "efi/files.h"
#include "efi/initrd.h"
#include "tests/support/fake_devices.h"
#include "tests/support/kernel_view.h"

using namespace std::string_literals;

namespace {

EFI_STATUS load(fake_firmware& firmware, const std::u16string& options, page_block& files,
                uint32_t soft_limit = any_address)
{
    firmware.set_load_options(options);
    return load_files_from_option(firmware.loaded_image, u"dtb=", soft_limit, any_address, files);
}

TEST(Files, NamedInTheOptionsLieBackToBack)
{
    const bytes a = noise(4000);
    const bytes b = noise(200);
    const std::u16string longest(255, 'n');
    // The option is matched with its exact case but anywhere in the text, so "nodtb=b" loads b as
    // well. Slashes become backslashes and leading ones are dropped. A newline or NUL ends a name,
    // a tab does not. A name is cut at 255 characters, and the search goes on right behind it,
    // even without a blank.
    const std::vector<std::pair<std::u16string, bytes>> cases{
        {u"quiet DTB=b dtb=", {}},
        {u"dtb=empty", {}},
        {u"dtb=/boot/a dtb=empty dtb=\\\\b\0"s, a + b},
        {u"nodtb=b\ndtb=b", b + b},
        {u"dtb=x\ty", b},
        {u"dtb=" + longest + u"dtb=boot\\a", b + a},
    };
    for (const auto& [options, expected] : cases) {
        fake_firmware firmware;
        const fake_volume volume{
            {{u"boot\\a", {a}}, {u"b", {b}}, {u"x\ty", {b}}, {longest, {b}}, {u"empty", {}}}};
        {
            // The block releases its pages when this scope ends, which has to happen before the
            // firmware is asked what is still lent.
            page_block files;
            ASSERT_EQ(load(firmware, options, files), EFI_SUCCESS) << firmware.console();
            EXPECT_EQ(bytes_at(files.address, files.size), expected);
            EXPECT_EQ(files.address == 0, expected.empty());
        }
        EXPECT_TRUE(firmware.lends_nothing());
    }
}

TEST(Files, GoAboveTheSoftLimitOnlyForLackOfRoom)
{
    for (const bool room_below : {true, false}) {
        fake_firmware firmware;
        const fake_volume volume{{{u"a", {noise(10)}}}};
        // Only the attempt below the soft limit fails; the second one may go up to the hard limit.
        if (!room_below)
            firmware.fail("AllocatePages", uefi::out_of_resources);
        page_block files;
        ASSERT_EQ(load(firmware, u"dtb=a", files, 0x41000000), EFI_SUCCESS);
        EXPECT_EQ(files.address < 0x41000000, room_below);
    }
}

TEST(Files, AFailureIsReportedAndLeavesNothingBehind)
{
    // Where no service is named, the status is the loader's own. A size of 0x100000001 cut to 32
    // bits would pass for a one-byte file, and 5000 + 0xfffff000 would wrap to 0x388. The short
    // file promises 5000 bytes but delivers one.
    const struct {
        std::u16string options;
        const char* failing;
        EFI_STATUS status;
        std::string message;
    } cases[] = {
        {u"dtb=a", "HandleProtocol", uefi::unsupported, "handle fs_proto"},
        {u"dtb=a", "OpenVolume", uefi::device_error, "open volume"},
        {u"dtb=a dtb=/no/such", "", uefi::not_found, "open file: no\\such"},
        {u"dtb=///", "", uefi::not_found, "open file: "},
        {u"dtb=a", "GetInfo", uefi::device_error, "get file info"},
        {u"dtb=above-4-GiB", "", uefi::out_of_resources, "allocate memory for files"},
        {u"dtb=a dtb=nearly-4-GiB", "", uefi::out_of_resources, "allocate memory for files"},
        {u"dtb=a", "Read", uefi::device_error, "read file"},
        {u"dtb=a dtb=short", "", uefi::load_error, "read file"},
    };
    for (const auto& [options, failing, status, message] : cases) {
        fake_firmware firmware;
        const fake_volume volume{{{u"a", {noise(5000)}},
                                  {u"above-4-GiB", {noise(1), 0x100000001}},
                                  {u"nearly-4-GiB", {noise(1), 0xfffff000}},
                                  {u"short", {noise(1), 5000}}}};
        firmware.fail(failing, status);
        page_block files;
        EXPECT_EQ(load(firmware, options, files), status);
        EXPECT_EQ(firmware.console(), "ERROR: Failed to " + message + "\n");
        // The block is still in scope, so the loader itself must have released what it had
        // allocated for earlier files.
        EXPECT_TRUE(firmware.lends_nothing());
    }
}

TEST(Initrd, ReachesTheKernelUnlessItIsTurnedOff)
{
    for (const bool wanted : {true, false}) {
        fake_firmware firmware;
        fake_initrd initrd{noise(5000)};
        // More is announced than delivered, and the end told to the kernel must follow the 5000
        // bytes really loaded.
        initrd.announced_size = 6000;
        firmware.memory_map.push_back(free_range(0x60000000, mib)); // just out of reach
        firmware.set_load_options(wanted ? u"" : u"noinitrd");
        ASSERT_EQ(firmware.boot(), EFI_SUCCESS);

        const auto start = number<uint64_t>("zorvo,initrd-start");
        ASSERT_EQ(start.has_value(), wanted);
        if (wanted) {
            ASSERT_LT(*start, 0x60000000U);
            EXPECT_EQ(number<uint64_t>("zorvo,initrd-end"), *start + 5000);
            EXPECT_EQ(bytes_at(*start, 5000), initrd.contents);
        }
    }
}

TEST(Initrd, FindsRoomWhenTheKernelLiesNear4GiB)
{
    // The new range goes first in the map, as the search for the kernel's place follows the map's
    // order. From 0xf0000000, 256 MiB more already reaches 4 GiB, so a limit reckoned upwards from
    // the kernel in 32 bits could wrap to a low address.
    fake_firmware firmware;
    const fake_initrd initrd{noise(10)};
    // Room for the reservation, and nothing left over where the host has no memory.
    firmware.memory_map.insert(firmware.memory_map.begin(), free_range(0xf0003000, 0x2200000));
    firmware.boot_services.FreePages = [](auto...) { return EFI_SUCCESS; };
    ASSERT_EQ(firmware.boot(), EFI_SUCCESS);
    EXPECT_EQ(machine.handoff->kernel_address, 0xf0008000);
    EXPECT_TRUE(number<uint64_t>("zorvo,initrd-start"));
}

TEST(Initrd, ThatIsOfferedButCannotBeLoadedIsAFailure)
{
    // HandleProtocol answering not_found means that no initrd is offered, which is no error. Once
    // one is offered, a failing LoadFile is reported as load_error whatever its cause, while an
    // allocation failure keeps its status. The second LoadFile call fails with pages already
    // allocated, and these must go back.
    const struct {
        const char* failing;
        size_t occurrence;
        EFI_STATUS injected, returned;
    } cases[] = {{"HandleProtocol", 0, uefi::not_found, EFI_SUCCESS},
                 {"HandleProtocol", 0, uefi::unsupported, uefi::unsupported},
                 {"LoadFile", 0, uefi::not_found, uefi::load_error},
                 {"AllocatePages", 0, uefi::not_found, uefi::not_found},
                 {"LoadFile", 1, uefi::device_error, uefi::load_error}};
    for (const auto& [failing, occurrence, injected, returned] : cases) {
        fake_firmware firmware;
        const fake_initrd offered{noise(5000)};
        firmware.fail(failing, injected, occurrence);
        page_block initrd;
        EXPECT_EQ(load_initrd_from_media_device_path(initrd, any_address), returned) << failing;
        EXPECT_EQ(initrd.size, 0U);
        EXPECT_TRUE(firmware.lends_nothing());
    }
}

} // namespace
