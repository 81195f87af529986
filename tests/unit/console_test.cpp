#include "efi/console.h"
#include "tests/support/fake_firmware.h"

namespace {

using writes = std::vector<std::u16string>;

TEST(Console, PrintsAMessageWhoseLevelIsBelowTheThreshold)
{
    const struct {
        int32_t threshold;
        const char* format;
        writes expected;
    } cases[] = {
        {7, "\0016n=%d", {u"EFI stub: ", u"n=5"}},
        {7, "\0017n=%d", {}},
        {4, "\0014n=%d", {}},
        {4, "\0013", {u"EFI stub: "}},
        {10, "\0017n=%d", {u"EFI stub: ", u"n=5"}},
        {0, "\001cn=%d", {u"n=5"}},
        {0, "\0018n=%d", {u"\0018n=5"}},
        {0, "n=%d", {u"n=5"}},
        {-1, "n=%d", {}},
    };
    for (const auto& [threshold, format, expected] : cases) {
        fake_firmware firmware;
        log_threshold = threshold;
        log_message(format, 5);
        EXPECT_EQ(firmware.console_writes, expected) << threshold << format;
    }
}

TEST(Console, SaysWhenItCutsAMessage)
{
    fake_firmware firmware;
    const std::string longest(255, 'x');
    EXPECT_EQ(log_message("%s", longest.c_str()), 255);
    EXPECT_EQ(log_message("%sy", longest.c_str()), -1);
    EXPECT_EQ(firmware.console(), longest + longest + "[Message truncated]\n");
}

TEST(Console, ConvertsToUtf16InChunksThatSplitNoCharacter)
{
    const std::string text(125, 'x');
    const std::u16string units(125, 'x');
    const std::vector<std::pair<std::string, writes>> cases{
        {"", {}},
        {"a\nb\r\n", {u"a\r\nb\r\r\n"}},
        {"é€😀", {u"é€😀"}},
        {"\x7f\u0080\u07ff\u0800\uffff\U00010000\U0010ffff",
         {u"\x7f\u0080\u07ff\u0800\uffff\U00010000\U0010ffff"}},
        {"\xc1\xbf \xe0\x9f\xbf \xf0\x8f\xbf\xbf", {u"\xc1\xbf \xe0\x9f\xbf \xf0\x8f\xbf\xbf"}},
        {"\xe9 \x80 \xc0\x80 \xf8", {u"\xe9 \x80 \xc0\x80 \xf8"}},
        {"\xed\xa0\x80 \xf4\x90\x80\x80 \xe2\x82", {u"\xed\xa0\x80 \xf4\x90\x80\x80 \xe2\x82"}},
        {text + "yz", {units + u"y", u"z"}},
        {text + "\nz", {units + u"\r\n", u"z"}},
        {text + "😀z", {units + u"😀", u"z"}},
    };
    for (const auto& [utf8, expected] : cases) {
        fake_firmware firmware;
        console_write_utf8(utf8.c_str());
        EXPECT_EQ(firmware.console_writes, expected) << utf8;
    }
}

} // namespace
