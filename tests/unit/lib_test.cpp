/*
 * Checks the freestanding string, formatting, character, option and number routines without any
 * firmware. Where C defines the behaviour, the host's library serves as the reference and both are
 * run on the same input. Where the routines have rules of their own, tables give the expected
 * results. For the parsers these include the position where reading stopped, since callers
 * continue from there.
 */
#include "lib/arguments.h"
#include "lib/char_class.h"
#include "lib/format.h"
#include "lib/numbers.h"
#include "tests/support/data.h"

#include <gmock/gmock.h>

#include <cstring>

extern "C" {
decltype(memset) own_memset;
decltype(memcpy) own_memcpy, own_memmove;
decltype(memcmp) own_memcmp;
decltype(strlen) own_strlen;
decltype(strnlen) own_strnlen;
decltype(strcmp) own_strcmp;
decltype(strncmp) own_strncmp;
// These four are spelled out because C++ overloads the host's versions for const, which leaves
// decltype nothing definite to name.
void* own_memchr(const void*, int, size_t);
char* own_strchr(const char*, int);
char* own_strrchr(const char*, int);
char* own_strstr(const char*, const char*);
}

namespace {

// C fixes only the sign of a comparison's result, so the magnitudes may differ from the host's.
int sign(int value)
{
    return static_cast<int>(value > 0) - static_cast<int>(value < 0);
}

TEST(Strings, CopiesAgreeWithTheHostAtEveryAlignmentAndOverlap)
{
    for (size_t from = 0; from < 10; ++from) {
        for (size_t to = 0; to < 10; ++to) {
            for (const size_t size : {0, 1, 3, 4, 9, 16}) {
                const bytes source = noise(32);
                // The fill below starts at 24 and runs for up to 9 bytes, which needs all 33. The
                // copies end at 9 + 16 = 25 at the latest.
                bytes own = noise(33);
                bytes host = own;
                EXPECT_EQ(own_memcpy(&own[to], &source[from], size), &own[to]);
                memcpy(&host[to], &source[from], size);
                // Source and destination lie in the same buffer, so they overlap in both
                // directions as from and to vary.
                EXPECT_EQ(own_memmove(&own[from], &own[to], size), &own[from]);
                memmove(&host[from], &host[to], size);
                // Only the low byte of the fill value may count, hence 0x1ff here against 0xff for
                // the host.
                own_memset(&own[24], 0x1ff, from);
                memset(&host[24], 0xff, from);
                ASSERT_EQ(own, host) << from << " to " << to << ", " << size << " bytes";
            }
        }
    }
}

TEST(Strings, SearchesAndComparisonsAgreeWithTheHost)
{
    // The byte 0xe9 shows that comparisons are unsigned: "b\xe9" must sort after "ba". Looking for
    // "ab" in "aab" needs a restart after a partial match.
    const std::array texts{"", "a", "ab", "abab", "aab", "b\xe9", "ba"};
    for (const char* a : texts) {
        SCOPED_TRACE(a);
        EXPECT_EQ(own_strlen(a), strlen(a));
        EXPECT_EQ(own_strnlen(a, 2), strnlen(a, 2));
        for (const char character : {'a', 'b', '\xe9', '\0'}) {
            // Char pointers are compared as addresses here, so the very position found has to
            // agree.
            EXPECT_EQ(own_strchr(a, character), strchr(a, character));
            EXPECT_EQ(own_strrchr(a, character), strrchr(a, character));
            EXPECT_EQ(own_memchr(a, character, strlen(a)), memchr(a, character, strlen(a)));
        }
        for (const char* b : texts) {
            // memcmp does not stop at a terminator, so a longer size would read past the shorter
            // text.
            const size_t common = std::min(strlen(a), strlen(b));
            EXPECT_EQ(sign(own_strcmp(a, b)), sign(strcmp(a, b))) << b;
            EXPECT_EQ(sign(own_strncmp(a, b, 2)), sign(strncmp(a, b, 2))) << b;
            EXPECT_EQ(sign(own_memcmp(a, b, common)), sign(memcmp(a, b, common))) << b;
            EXPECT_EQ(own_strstr(a, b), strstr(a, b)) << b;
        }
    }
}

// Builds the result from the returned length, so a wrong return value shows up as a difference.
// That length also counts what did not fit, so the output must stay below 128 characters.
std::string format(const std::string& pattern, auto... arguments)
{
    std::array<char, 128> text{};
    const int length = lib::snprintf(text.data(), text.size(), pattern.c_str(), arguments...);
    return {text.data(), static_cast<size_t>(length)};
}

void expect_as_host(const std::string& pattern, auto... arguments)
{
    std::array<char, 128> text{};
    snprintf(text.data(), text.size(), pattern.c_str(), arguments...);
    EXPECT_EQ(format(pattern, arguments...), text.data()) << pattern;
}

TEST(Formatter, AgreesWithTheHostOnTheConversionsOfC)
{
    for (const std::string flags :
         {"%", "%-", "%+", "% ", "%+ ", "%#", "%0", "%#0", "%-0", "%+0"}) {
        for (const char* size : {"", "7", ".0", ".5", "12.3", "1."}) {
            const std::string start = flags + size;
            for (const char* letter : {"d|", "i|", "u|", "o|", "x|", "X|"}) {
                // The value 0x1280 tells the lengths apart: "hh" cuts it to 0x80, which is -128
                // when signed, while "h" keeps 4736.
                for (const int value : {0, 1, -1, 0x1280, -77777, INT32_MIN}) {
                    for (const char* length : {"", "h", "hh"})
                        expect_as_host(start + length + letter, value);
                    // The product has a zero low half, so a conversion that looks at 32 bits only
                    // would print 0. The -1 further down covers a low half with all bits set.
                    expect_as_host(start + "ll" + letter, value * 0x100000000LL);
                }
                expect_as_host(start + "ll" + letter, -1LL);
            }
            expect_as_host(start + "s|", "text");
            expect_as_host(start + "s|", static_cast<const char*>(nullptr));
            expect_as_host(start + "c|%%", 'c');
        }
    }
    // A negative width means left-aligned and a negative precision means none, which gives "42
    // |  0042|".
    expect_as_host("%*.*d|%*.*d|", -6, -1, 42, 6, 4, 42);
}

TEST(Formatter, HasRulesOfItsOwn)
{
    // "l" stands for 32 bits here, unlike a host with a 64-bit long, so the host can't be the
    // reference.
    EXPECT_EQ(format("%lx %ld", 0xfffffffeU, -2), "fffffffe -2");
    EXPECT_EQ(format("%p|%10p", nullptr, 0xabcL), "00000000|  00000abc");
    // An unknown or unfinished conversion ends the output at that point, dropping the rest of the
    // pattern.
    EXPECT_EQ(format("ab%qcd"), "ab");
    EXPECT_EQ(format("ab%"), "ab");
    EXPECT_EQ(format("%ls", u"aé€😀"), "aé€😀");
    EXPECT_EQ(format("%ls", u"\xdc00-\xd800-"), "\ufffd-\ufffd-");
    // Width and precision count UTF-8 bytes: "é€" takes 2 + 3 = 5 and gets no padding, while "é"
    // in a width of 4 gets two blanks.
    EXPECT_EQ(format("%5ls|%-4lc|%lc", u"é€", u'é', 0xd800), "é€|é  |\ufffd");
    // Four bytes leave no room for the whole "€", so it is dropped. A high surrogate with exactly
    // three bytes left is dropped too, although a lone one prints in three.
    EXPECT_EQ(format("%.4ls|%.3ls|", u"é€", u"\xd800x"), "é||");
}

TEST(Formatter, CutsAtTheBufferWithoutSplittingACharacter)
{
    const std::vector<std::string> expected{"", "a", "a", "a", "a€", "a€b", "a€b"};
    for (size_t size = 1; size <= expected.size(); ++size) {
        std::vector<char> buffer(size, '?');
        // The result is the full length of 5 whatever the buffer holds. With a size of 4, "€" and
        // the terminator do not both fit after "a", so only "a" remains. The '?' filling exposes a
        // missing terminator.
        EXPECT_EQ(lib::snprintf(buffer.data(), size, "a%lsb", u"€"), 5);
        EXPECT_EQ(buffer.data(), expected[size - 1]);
    }
    EXPECT_EQ(lib::snprintf(nullptr, 0, "%d", 123), 3);
}

TEST(CharacterClasses, FollowTheHostInAsciiAndLatin1Above)
{
    for (int c = 0; c < 0x80; ++c) {
        // The order is that of the table's bits, from bit 0 up. Bit 6 marks only the letters among
        // the hex digits, and bit 7 the blank itself, so 0xa0 has 0x20 + 0x80.
        const std::array bits{isupper(c),
                              islower(c),
                              isdigit(c),
                              iscntrl(c),
                              ispunct(c),
                              isspace(c),
                              isalpha(c) != 0 ? isxdigit(c) : 0,
                              static_cast<int>(c == ' ')};
        for (size_t bit = 0; bit < bits.size(); ++bit)
            EXPECT_EQ((char_class_table[c] >> bit & 1) != 0, bits[bit] != 0) << c;
    }
    const std::map<int, int> above{{0x80, 0},    {0x9f, 0},    {0xa0, 0xa0}, {0xbf, 0x10},
                                   {0xc0, 0x01}, {0xd7, 0x10}, {0xde, 0x01}, {0xdf, 0x02},
                                   {0xf7, 0x10}, {0xff, 0x02}};
    for (const auto& [character, classes] : above)
        EXPECT_EQ(char_class_table[character], classes) << character;
}

TEST(Arguments, AreSplitIntoNamesAndValues)
{
    // A leading '=' belongs to the name. Quotes keep blanks together, but are removed only around
    // a whole argument or value; inner ones stay. An unclosed quote runs to the end of the line.
    const std::vector<std::pair<std::string, std::string>> cases{
        {" \t quiet\xa0\n efi=a,b ", "[quiet][efi|a,b]"},
        {R"(a="b c" "d e" "f=g")", "[a|b c][d e][f|g]"},
        {"=x a=b=c d=", "[=x][a|b=c][d|]"},
        {R"(a"b c"d "e"=f)", R"([a"b c"d][e"|f])"},
        {R"(a="b c d)", "[a|b c d]"},
        {R"("" a=")", "[][a|]"},
        {R"(")", "[]"},
    };
    // The line is taken by copy because split_next_argument needs a writable string.
    for (auto [line, expected] : cases) {
        std::string found;
        for (char* rest = skip_whitespace(line.data()); *rest != '\0';) {
            const char* name;
            const char* value;
            rest = split_next_argument(rest, name, value);
            // A null value means there was no '=', while "d=" gives an empty one.
            found +=
                std::string{"["} + name + (value != nullptr ? std::string{"|"} + value : "") + "]";
        }
        EXPECT_EQ(found, expected);
    }
}

TEST(Arguments, AListHoldsWholeItemsOnly)
{
    for (const char* list : {"debug", "novamap,debug", "debug,", ",,debug"})
        EXPECT_TRUE(option_list_contains(list, "debug")) << list;
    for (const char* list : {"", "nodebug,debug2", "Debug", "debu", " debug"})
        EXPECT_FALSE(option_list_contains(list, "debug")) << list;
}

TEST(Numbers, AreReadInTheirBase)
{
    // Base 0 goes by the prefix, and "0X" without a hex digit after it is just a zero. With base
    // 16 the prefix is skipped regardless. Overflow wraps: 2^64 + 1 reads as 1.
    const struct {
        const char* text;
        unsigned base;
        uint64_t value;
        const char* rest;
    } cases[] = {
        {"0x1Fg", 0, 31, "g"},  {"0Xg", 0, 0, "Xg"},     {"017", 0, 15, ""},
        {"019", 0, 1, "9"},     {"12abc", 0, 12, "abc"}, {"-5", 0, 0, "-5"},
        {"0x10", 10, 0, "x10"}, {"0xg", 16, 0, "g"},     {"18446744073709551617", 0, 1, ""},
    };
    for (const auto& [text, base, value, rest] : cases) {
        const char* end;
        EXPECT_EQ(string_to_u64(text, &end, base), value) << text;
        EXPECT_STREQ(end, rest);
    }
    EXPECT_EQ(string_to_s32("-12", nullptr, 0), -12);
    EXPECT_EQ(string_to_s32("--1", nullptr, 0), 0);
}

TEST(Numbers, TakeASizeSuffix)
{
    // A suffix is a power of 1024 in either case. 16E is 16 * 2^60 = 2^64, which wraps to 0, and
    // the E of 0x1E is read as a digit, giving 30.
    const std::map<std::string, uint64_t> cases{{"4K|", 4096}, {"0x10m|", 16 << 20},
                                                {"3|", 3},     {"2t|", 2ULL << 40},
                                                {"16E|", 0},   {"0x1E|", 30}};
    for (const auto& [text, size] : cases) {
        const char* end;
        EXPECT_EQ(parse_size_with_suffix(text.c_str(), &end), size) << text;
        EXPECT_STREQ(end, "|");
    }
    EXPECT_EQ(parse_size_with_suffix("7", nullptr), 7U);
}

TEST(Numbers, AnOptionTellsWhatFollowsIt)
{
    // The result is 0 without a number, 1 for a number alone, 2 when a comma was consumed and 3
    // when a '-' follows, which is left in place for a range. A lone minus is consumed and stores
    // 0, whereas empty or null text leaves the value untouched.
    const struct {
        const char* text;
        int result;
        int32_t value;
        const char* rest;
    } cases[] = {{"5,7", 2, 5, "7"}, {"5-7", 3, 5, "-7"}, {"-3", 1, -3, ""},
                 {"-x", 0, 0, "x"},  {"", 0, 99, ""},     {nullptr, 0, 99, nullptr}};
    for (auto [text, result, expected, rest] : cases) {
        int32_t value = 99;
        EXPECT_EQ(static_cast<int>(take_int_option(text, &value)), result);
        EXPECT_EQ(value, expected);
        EXPECT_STREQ(text, rest);
    }
}

TEST(Numbers, AListCountsOnlyWhatItStores)
{
    // The first element receives the number of values, so a count of 3 leaves room for two. A
    // count of 0 only counts. A range too long for the room is cut but still consumed, while a
    // descending one stops the reading before it. The last case ends at INT32_MAX, past which a
    // signed step would overflow.
    const struct {
        const char* text;
        uint32_t count;
        std::vector<int32_t> values;
        const char* rest;
    } cases[] = {
        {"1,3-5,9 x", 8, {5, 1, 3, 4, 5, 9}, " x"},
        {"1,3-5,9", 0, {5}, ""},
        {"4-4", 8, {1, 4}, ""},
        {"1,5-3", 8, {1, 1}, "5-3"},
        {"1,2,3", 3, {2, 1, 2}, "3"},
        {"1-10", 3, {2, 1, 2}, ""},
        {"0x7ffffffe-0x7fffffff", 8, {2, INT32_MAX - 1, INT32_MAX}, ""},
    };
    for (const auto& [text, count, expected, rest] : cases) {
        // Sized exactly to the expected result, so the routine must write no further than that.
        std::vector<int32_t> values(expected.size());
        EXPECT_STREQ(take_int_list_option(text, count, values.data()), rest);
        EXPECT_EQ(values, expected) << text;
    }
}

} // namespace
