/*
 * Boots the stub on a fake firmware with fake graphics devices and checks which video mode it
 * picks, how it describes the screen to the kernel and what it prints. Every test goes through
 * boot_with_video, which passes the video option, boots and hands back the console text. Devices
 * must be set up and failures injected before that call; the display's state, the published table
 * and the firmware's counters are read after it.
 */
#include "demo/table_guids.h"
#include "efi/kernel_tables.h"
#include "tests/support/fake_devices.h"

namespace {

using uefi::rgb;

constexpr EFI_PIXEL_BITMASK masks_565{0xf800, 0x07e0, 0x001f, 0};

std::vector<mode_info> six_modes()
{
    return {video_mode(800, 600, rgb),
            video_mode(800, 600),
            video_mode(1024, 768, uefi::bit_mask, masks_565),
            video_mode(1024, 768),
            video_mode(1024, 768, rgb),
            video_mode(1920, 1080, uefi::blt_only)};
}

// What the stub prints under "quiet", past its first line.
std::string boot_with_video(fake_firmware& firmware, const std::u16string& items)
{
    firmware.set_load_options(u"quiet video=efifb:" + items);
    EXPECT_EQ(firmware.boot(), EFI_SUCCESS);
    // Without a newline in the console, find gives npos, npos + 1 wraps to 0 and the whole text
    // comes back.
    return firmware.console().substr(firmware.console().find('\n') + 1);
}

TEST(Display, GetsTheRequestedModeOrKeepsItsOwn)
{
    // The display starts in mode 1. Asking for the mode already set needs no query, so a failing
    // QueryMode does no harm there, and a plain 800x600 keeps mode 1 although mode 0 matches
    // first. In a search, a failed query does not end the search. "auto" goes by area, then depth:
    // modes 3 and 4 tie at 1024x768 with 32 bits, and the earlier one wins.
    const struct {
        std::u16string items;
        const char* failing;
        uint32_t mode;
        std::string error;
    } cases[] = {
        {u"", "", 1, ""},
        {u"mode=2", "", 2, ""},
        {u"mode=1", "QueryMode", 1, ""},
        {u"mode=6", "", 1, "Requested mode is invalid"},
        {u"mode=5", "", 1, "Invalid PixelFormat"},
        {u"mode=2", "QueryMode", 1, "Couldn't get mode information"},
        {u"mode=2", "SetMode", 1, "Failed to set requested mode"},
        {u"800x600", "", 1, ""},
        {u"1024x768", "QueryMode", 2, ""},
        {u"1024x768-32", "", 3, ""},
        {u"1024x768-rgb", "", 4, ""},
        {u"1920x1080", "", 1, "Couldn't find requested mode"},
        {u"auto", "", 3, ""},
    };
    for (const auto& [items, failing, mode, error] : cases) {
        SCOPED_TRACE(testing::PrintToString(items));
        fake_firmware firmware;
        const fake_display display{six_modes(), 1};
        firmware.fail(failing, uefi::device_error);
        EXPECT_EQ(boot_with_video(firmware, items), error.empty() ? "" : "ERROR: " + error + "\n");
        EXPECT_EQ(display.state.Mode, mode);
        // The table has to describe the mode left in force, even after a refused request.
        EXPECT_EQ(find_configuration_table<display_info_record>(table_guid::display)->width,
                  display.modes[mode].HorizontalResolution);
    }
}

TEST(Display, IsDescribedToTheKernel)
{
    // A line holds 816 pixels, more than the width of 800: 816 * 4 = 3264 bytes at 32 bits, 816 *
    // 2 = 1632 at 16. The colours are pairs of size and lowest bit for red, green, blue and
    // reserved, so the mask 0xf800 gives 5, 11. A bit-mask mode given no masks yields zero depth,
    // length and colours.
    const struct {
        mode_info mode;
        uint64_t base;
        uint32_t depth, line_length;
        bytes colours;
    } cases[] = {
        {video_mode(800, 600, rgb), 0x90000000, 32, 3264, {8, 0, 8, 8, 8, 16, 8, 24}},
        {video_mode(800, 600), 0x590000000, 32, 3264, {8, 16, 8, 8, 8, 0, 8, 24}},
        {video_mode(800, 600, uefi::bit_mask, masks_565),
         0x1000,
         16,
         1632,
         {5, 11, 6, 5, 5, 0, 0, 0}},
        {video_mode(800, 600, uefi::bit_mask), 0x1000, 0, 0, bytes(8)},
    };
    for (const auto& [mode, base, depth, line_length, colours] : cases) {
        fake_firmware firmware;
        fake_display display{{mode}};
        display.state.FrameBufferBase = base;
        boot_with_video(firmware, u"");

        bytes expected(64);
        expected[0x0f] = 0x70;
        overwrite(expected, 0x12,
                  little_endian(800, 2) + little_endian(600, 2) + little_endian(depth, 2) +
                      little_endian(base, 4) + little_endian(uint64_t{line_length} * 600, 4));
        overwrite(expected, 0x24, little_endian(line_length, 2) + colours);
        expected[0x32] = 1;
        // A base above 4 GiB is split: 0x590000000 leaves 0x90000000 in the four bytes at 0x18,
        // puts 5 at 0x3a and sets bit 1 here.
        expected[0x36] = base >> 32 != 0 ? 3 : 1;
        expected[0x3a] = base >> 32;
        EXPECT_EQ(firmware.table_contents(table_guid::display), expected);
        EXPECT_EQ(firmware.pool.at(find_configuration_table(table_guid::display)).type,
                  uefi::runtime_data);
    }
}

TEST(Display, OfTheConsoleComesBeforeTheFirstUsableOne)
{
    for (const bool has_console : {true, false}) {
        fake_firmware firmware;
        fake_display unusable{{video_mode(1, 1, uefi::blt_only)}};
        fake_display first{{video_mode(2, 2)}};
        fake_display second{{video_mode(3, 3)}};
        // Being on the console is not enough: this display has no usable mode and must be passed
        // over in both rounds.
        firmware.add_protocol(&unusable, uefi::console_out, nullptr);
        if (has_console)
            firmware.add_protocol(&second, uefi::console_out, nullptr);
        boot_with_video(firmware, u"");
        EXPECT_EQ(firmware.table_contents(table_guid::display).at(0x12), has_console ? 3 : 2);
    }
}

TEST(Display, ListsItsModesAndWaitsTenSecondsOrForAKey)
{
    const std::string list = "Available graphics modes are 0-4\n"
                             "  * = current mode\n"
                             "  - = unusable mode\n"
                             "Mode   0 * : Resolution 8x6-rgb\n"
                             "Mode   1   : Resolution 8x6-bgr\n"
                             "Mode   2   : Resolution 8x6-16\n"
                             "Mode   3  -: Resolution 8x6-blt\n"
                             "Mode   4  -: Resolution 8x6-xxx\n"
                             "\nPress any key to continue (or wait 10 seconds)\n";
    for (const std::optional<bool> has_key : {std::optional{true}, {false}, {}}) {
        fake_firmware firmware;
        const fake_display display{
            {video_mode(8, 6, rgb), video_mode(8, 6), video_mode(8, 6, uefi::bit_mask, masks_565),
             video_mode(8, 6, uefi::blt_only), video_mode(8, 6, EFI_GRAPHICS_PIXEL_FORMAT{9})}};
        if (has_key) {
            const fake_keyboard keyboard{*has_key};
            EXPECT_EQ(boot_with_video(firmware, u"list"), list);
            // The timer counts in units of 100 ns, so ten seconds are 100,000,000.
            EXPECT_EQ(keyboard.timer_ticks, 100'000'000U);
            EXPECT_FALSE(keyboard.key_waiting);
        } else {
            EXPECT_EQ(boot_with_video(firmware, u"list"),
                      list + "ERROR: Unable to read key, continuing in 10 seconds\n");
        }
        // This asks whether has_key holds a value, not what the value is: only the round without a
        // keyboard waits by stalling.
        EXPECT_EQ(firmware.stalled_microseconds, has_key ? 0U : 10'000'000U);
    }
}

} // namespace
