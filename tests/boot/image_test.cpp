// The file itself, and the tools that make it.

#include "tests/support/built_image.h"
#include "tests/support/shell.h"

#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

bytes part_of(const bytes& file, size_t start, size_t end)
{
    return {file.data() + start, file.data() + end};
}

// The words of the information table.
uint32_t info_word(const bytes& file, size_t index)
{
    return word_at(file, word_at(file, 0x38) + 4 * index);
}

command_result make(const std::string& variables)
{
    return run_command("MAKEFLAGS= make --no-print-directory -C '" + project_path("") + "' image " +
                       variables);
}

TEST(Image, TellsABootLoaderAboutItself)
{
    const bytes kernel = arm_like_code(5000);
    const built_image image = make_image(kernel, 0x38f50);
    const uint32_t size_word = info_word(image.file, 2);

    std::vector<uint32_t> header{0xe2255a4d, 0xe2255a4d};
    header.insert(header.end(), 6, 0xe1a00000);
    header.insert(header.end(),
                  {0xea0003f6, 0x016f2818, 0, static_cast<uint32_t>(image.file.size()), 0x04030201,
                   0x45454545, image["image_info_table"], 0x40});
    for (size_t i = 0; i < header.size(); ++i)
        EXPECT_EQ(word_at(image.file, 4 * i), header[i]) << i;

    const std::vector<uint32_t> table{
        6, word_at(to_bytes("WDRX"), 0), size_word, 0x38f50, 0x8000, 0x10000, 0};
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(info_word(image.file, i), table[i]) << i;

    const bytes stream = part_of(image.file, image["payload_start"], size_word);
    EXPECT_EQ(word_at(image.file, size_word), kernel.size());
    EXPECT_EQ(liblzma_decode(stream, kernel.size()), kernel);
    write_scratch_file("stream.xz", stream);
    EXPECT_THAT(must_run("xz --list -vv stream.xz"),
                testing::ContainsRegex("CRC32 .*--arm --lzma2=dict=32MiB"));
}

TEST(Image, IsAPeFileThatCoversItsHeapAndCanBeSigned)
{
    must_run(
        "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=test -keyout key -out certificate");
    for (const size_t size : {1, 3'000'000}) {
        const built_image image = make_image(noise(size));
        const std::string headers = must_run("llvm-readobj --file-headers --sections image");
        SCOPED_TRACE(headers);
        const auto values_of = [&headers](const std::string& field) {
            std::vector<uint64_t> values;
            for (size_t at = 0;
                 (at = headers.find(" " + field + ": ", at + 1)) != std::string::npos;)
                values.push_back(std::stoull(headers.substr(at + field.size() + 3), nullptr, 0));
            return values;
        };

        const uint64_t data = (image["payload_end"] + 0xfff) & ~0xfff;
        const uint64_t end = (image["stack_top"] + 0x10000 + 0x1ff) & ~0x1ff;
        const std::map<std::string, std::vector<uint64_t>> expected{
            {"OptionalHeaderSize", {0x90}},
            {"AddressOfEntryPoint", {image["stub_main"]}},
            {"SizeOfCode", {data - 0x1000}},
            {"SizeOfInitializedData", {end - data}},
            {"BaseOfData", {data}},
            {"SizeOfImage", {end}},
            {"SizeOfHeaders", {0x1000}},
            {"BaseRelocationTableSize", {0}},
            {"VirtualAddress", {0x1000, data}},
            {"PointerToRawData", {0x1000, data}},
            {"VirtualSize", {data - 0x1000, end - data}},
            {"RawDataSize", {data - 0x1000, 0x200}},
        };
        for (const auto& [field, values] : expected)
            EXPECT_EQ(values_of(field), values) << field;
        for (const char* text :
             {"(0x1C2)", "EFI_APPLICATION", "(0x306)", "(0x60000020)", "(0xC0000040)"})
            EXPECT_THAT(headers, HasSubstr(text));
        EXPECT_EQ(image.file.size(), data + 0x200);

        must_run("sbsign --key key --cert certificate --output signed image && "
                 "sbverify --cert certificate signed");
    }
}

TEST(MakeImage, GivesTheSameBytesForTheSameKernelOnly)
{
    const std::string out = scratch_path("an image");
    const auto image_of = [&out](const bytes& kernel, const std::string& more = "") {
        const std::string path = write_scratch_file("a $kernel", kernel);
        const command_result result = make("KERNEL='" + path + "' OUT='" + out + "' " + more);
        bytes file = read_file(out);
        EXPECT_EQ(result.output + result.errors,
                  out + ": " + std::to_string(file.size()) + " bytes, kernel 100 bytes\n");
        return file;
    };
    const bytes first = image_of(noise(100));
    EXPECT_NE(image_of(bytes(100)), first);
    EXPECT_EQ(image_of(noise(100), "XZ_OPT=--block-size=10"), first);
    EXPECT_EQ(info_word(first, 3), 0U);
    EXPECT_EQ(info_word(image_of(noise(100), "KERNEL_BSS_SIZE=010"), 3), 10U);
}

TEST(MakeImage, FlattensAnElfFileAndTakesItsBssSize)
{
    write_scratch_file("kernel.s", to_bytes(".word 1, 2; .data; .word 3; .bss; .space 0x1234;"
                                            R"(.section .device, "aw", %nobits; .space 4)"));
    must_run("arm-none-eabi-as kernel.s -o kernel.o && arm-none-eabi-ld -e 0 -Ttext=0xc0008000 "
             "-Tdata=0xc0008010 -Tbss=0xc0008020 --section-start=.device=0xf0000000 "
             "kernel.o -o kernel.elf && " +
             tool("make-image") + "kernel.elf from-elf");
    const bytes flat = little_endian(0x200000001, 16) + little_endian(3, 4);
    EXPECT_EQ(read_file(scratch_path("from-elf")), make_image(flat, 12 + 0x1234).file);
}

TEST(MakeImage, WarnsOfAnElfKernelWhoseEntryIsNotItsFirstByte)
{
    // Linked for another address than it is loaded at, and with data that is linked below the code.
    write_scratch_file("kernel.s", to_bytes("nop; nop; .data; .word 1\n"));
    write_scratch_file("kernel.ld", to_bytes("SECTIONS { .text 0xc0008000 : AT(0x40008000) {}"
                                             "           .data 0x1000 : AT(0x40008008) {} }"));
    const std::map<std::string, bool> warns_by_entry{
        {"0xc0008000", false}, {"0x40008000", false}, {"0xc0008004", true}, {"0xc0008001", true}};
    for (const auto& [entry, warns] : warns_by_entry) {
        must_run("arm-none-eabi-as kernel.s && arm-none-eabi-ld -T kernel.ld a.out -e " + entry +
                 " -o kernel.elf");
        const command_result result = run_command(tool("make-image") + "kernel.elf out");
        EXPECT_THAT(result.output, HasSubstr("kernel 12 bytes"));
        EXPECT_THAT(result.errors,
                    testing::MatchesRegex(warns ? ".*warning.*" + entry + ".*0xc0008000.*" : ""));
    }
}

TEST(MakeImage, NamesWhatIsWrongAndLeavesTheOutputAlone)
{
    must_run("ln -sf out link-to-out");
    write_scratch_file("empty", {});
    write_scratch_file("flat", {1});
    const std::map<std::string, std::string> cases{
        {"''", "KERNEL="},
        {"missing", "missing: no such file"},
        {"empty", "empty: the file is empty"},
        {"/bin/sh", "/bin/sh: an ELF file, but"},
        {"./out", "would replace its own kernel"},
        {"link-to-out", "would replace its own kernel"},
        {"--bss-size 12k flat", "'12k'"},
        {"--bss-size -1 flat", "'-1'"},
        {"--bss-size 0x100000000 flat", "'0x100000000'"},
        {"--bss-size 4294967296 flat", "'4294967296'"},
    };
    for (const auto& [arguments, message] : cases) {
        const std::string out = write_scratch_file("out", to_bytes("old"));
        const command_result result = run_command(tool("make-image") + arguments + " out");
        EXPECT_NE(result.status, 0);
        EXPECT_THAT(result.errors, HasSubstr(message));
        EXPECT_EQ(result.output + to_text(read_file(out)), "old");
    }
}

TEST(MakeImage, WarnsOfAKernelThatIsTooLargeForTheUefiRoad)
{
    write_scratch_file("flat", {1});
    EXPECT_EQ(run_command(tool("make-image") + "--bss-size 0x1ffafff flat out").errors, "");
    const command_result result = run_command(tool("make-image") + "--bss-size 0x1ffb000 flat out");
    EXPECT_EQ(result.status, 0);
    EXPECT_THAT(result.errors, HasSubstr("raw road only"));
}

TEST(MakeImage, RefusesCodeThatBreaksTheLayout)
{
    const std::map<std::string, std::string> cases{
        {R"(.section .data.table, "awR"; .word stub_main)", "absolute address of stub_main"},
        {R"(.section .text.code, "axR"; ldr r0, =bss_end)", "absolute address of bss_end"},
        {R"(.section .text.code, "axR"; .word bss_end(GOT))", "through the GOT"},
        {R"(.section .wrapper.cache_off, "ax"; .space 0x400)",
         "could overwrite the clean routines"},
        {R"(.section .pointer_slots, "aw"; .word 0)", "eight pointer slots"},
    };
    write_scratch_file("flat", {1});
    for (const auto& [addition, message] : cases) {
        write_scratch_file("addition.s", to_bytes(addition + "\n"));
        must_run("cp '" + arm_build_path("image.ld") + "' . && arm-none-eabi-as addition.s && " +
                 "arm-none-eabi-ld -r --unique=.text '" + arm_build_path("wrapper.o") +
                 "' a.out -o wrapper.o");
        const command_result result =
            run_command("ZORVO_ARM_BUILD=. '" + project_path("tools/make-image") + "' flat out");
        EXPECT_NE(result.status, 0);
        EXPECT_THAT(result.errors, HasSubstr(message));
    }
}

} // namespace
