/*
 * Loads boot images for the tests, either the demo image from the ARM build or one made on the
 * spot by the project's tools. Both ways end in load, which joins the image's bytes with its
 * kernel and with the symbols of the ELF file.
 */
#include "tests/support/built_image.h"

#include "tests/support/shell.h"

#include <sstream>

namespace {

built_image load(const std::string& path, const std::string& elf, const std::string& kernel)
{
    built_image image{path, read_file(path), read_file(kernel), {}};
    std::istringstream lines{
        must_run("arm-none-eabi-nm --extern-only --defined-only '" + elf + "'")};
    std::string kind, name;
    // Each line of nm holds a value, a kind and a name: "00000040 T entry" sets symbols["entry"]
    // to 0x40. The loop ends with the output.
    for (uint32_t value = 0; lines >> std::hex >> value >> kind >> name;)
        image.symbols[name] = value;
    return image;
}

} // namespace

std::string project_path(const std::string& name)
{
    return PROJECT_FOLDER "/" + name;
}

std::string arm_build_path(const std::string& name)
{
    return ARM_BUILD_FOLDER "/" + name;
}

std::string tool(const std::string& name)
{
    // Ends in a blank, so that callers can append the arguments directly.
    return "ZORVO_ARM_BUILD='" ARM_BUILD_FOLDER "' '" + project_path("tools/" + name) + "' ";
}

const built_image& demo_image()
{
    static const built_image image =
        load(arm_build_path("demo-image.img"), arm_build_path("demo-image.elf"),
             arm_build_path("demo-kernel.bin"));
    return image;
}

built_image make_image(const bytes& kernel, uint32_t bss_size)
{
    const std::string kernel_path = write_scratch_file("kernel", kernel);
    must_run(tool("make-image") + "--bss-size " + hex(bss_size) + " --elf image.elf kernel image");
    return load(scratch_path("image"), scratch_path("image.elf"), kernel_path);
}

bytes demo_kernel_carrying(const bytes& data)
{
    write_scratch_file("data", data);
    must_run(tool("make-demo-kernel") + "kernel data");
    return read_file(scratch_path("kernel"));
}
