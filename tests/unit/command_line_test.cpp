#include "efi/command_line.h"
#include "efi/console.h"
#include "efi/display_options.h"
#include "tests/support/fake_firmware.h"

using namespace std::string_literals;

namespace {

std::string convert(fake_firmware& firmware)
{
    int32_t size = 0;
    const pool_buffer<char> line = command_line_to_utf8(firmware.loaded_image, size);
    EXPECT_EQ(static_cast<UINTN>(size), firmware.pool.at(line.get()).size);
    return line.get();
}

TEST(CommandLine, IsTheLoadOptionsInUtf8)
{
    const std::vector<std::pair<std::u16string, std::string>> cases{
        {u"", ""},
        {u"abc\0def"s, "abc"},
        {u"abc\ndef", "abc"},
        {u"é € 😀", "é € 😀"},
        {u"\x7f\u0080\u07ff\u0800\uffff\U00010000\U0010ffff",
         "\x7f\u0080\u07ff\u0800\uffff\U00010000\U0010ffff"},
        {u"\xdc00 \xd800 ", "\ufffd \ufffd "},
        {u"a\xd800", "a"},
        {u"a\xd800\n", "a"},
        {std::u16string(1023, 'x'), std::string(1023, 'x')},
    };
    for (const auto& [options, line] : cases) {
        fake_firmware firmware;
        firmware.set_load_options(options);
        ++firmware.loaded_image.LoadOptionsSize; // half a unit, which may not be read
        EXPECT_EQ(convert(firmware), line);
        EXPECT_EQ(firmware.console(), "");
    }
}

TEST(CommandLine, ThatIsTooLongIsCutBetweenArguments)
{
    const std::vector<std::pair<std::u16string, std::string>> cases{
        {std::u16string(1024, 'x'), ""},
        {u"a b\t" + std::u16string(340, u'€'), "a b"},
        {u"a \"b c" + std::u16string(1024, ' '), "a"},
        {u"a \"b c\" d\xa0" + std::u16string(1024, 'x'), "a \"b c\""},
    };
    for (const auto& [options, line] : cases) {
        fake_firmware firmware;
        firmware.set_load_options(options);
        EXPECT_EQ(convert(firmware), line);
        EXPECT_EQ(firmware.console(), "ERROR: Command line is too long: truncated to " +
                                          std::to_string(line.size()) + " bytes\n");
    }
}

TEST(CommandLine, OptionsActInTheirOrder)
{
    const struct {
        const char* line;
        int32_t threshold;
        bool no_initrd, no_virtual_map, stop_dma;
    } cases[] = {
        {nullptr, 7, false, false, false},
        {" quiet=1 noinitrd", 4, true, false, false},
        {"quiet efi=debug,novamap", 10, false, true, false},
        {"efi=debug quiet", 4, false, false, false},
        {"efi=novamap efi=disable_early_pci_dma", 7, false, false, true},
        {"efi=no_disable_early_pci_dma,disable_early_pci_dma", 7, false, false, false},
        {"efi=novamap efi Quiet video x=\"y quiet\"", 7, false, true, false},
        {"--=1 noinitrd -- quiet", 7, true, false, false},
    };
    for (const auto& [line, threshold, no_initrd, no_virtual_map, stop_dma] : cases) {
        fake_firmware firmware;
        EXPECT_EQ(apply_command_line_options(line), EFI_SUCCESS);
        EXPECT_EQ(
            std::tie(log_threshold, initrd_disabled, virtual_map_disabled, pci_dma_stop_requested),
            std::tie(threshold, no_initrd, no_virtual_map, stop_dma))
            << line;
        EXPECT_TRUE(firmware.lends_nothing());
    }
}

TEST(CommandLine, TheLastValidGraphicsItemDecides)
{
    using fields = std::array<int64_t, 5>; // kind, mode or width, height, format, depth
    const std::vector<std::pair<std::string, fields>> cases{
        {"efifb:1024x768", {2, 1024, 768, -1, 0}},
        {"efifb:0x300-rgb", {2, 0, 300, 0, 0}},
        {"efifb:auto,8x6-bgr", {2, 8, 6, 1, 0}},
        {"efifb:8x6-300", {2, 8, 6, -1, 44}},
        {"efifb:8x6,bogus,mode=0x10", {1, 16, 6, -1, 0}},
        {"efifb:mode=,mode=08,mode=-1", {1}},
        {"efifb:,,list,auto,", {3}},
        {"efifb:mode=3 video=efifb:list", {4, 3}},
        {"efifb:8X6,8x,x6,8x6-,8x6-RGB,8x6-rgb32,autox,listing,mode=auto", {}},
        {"vesafb:auto", {}},
    };
    for (const auto& [value, expected] : cases) {
        const fake_firmware firmware;
        apply_command_line_options(("video=" + value).c_str());
        const auto& [kind, mode_or_width, height, format, depth] = display_request;
        EXPECT_EQ((fields{static_cast<int>(kind), mode_or_width, height, format, depth}), expected)
            << value;
    }
}

} // namespace
