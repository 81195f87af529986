#include "tests/boot/qemu.h"

#include "tests/support/shell.h"

std::string run_qemu(const std::string& arguments)
{
    auto [status, report, errors] =
        run_command("timeout 120 qemu-system-arm -nodefaults -display none -no-reboot -chardev "
                    "stdio,id=console,mux=on -semihosting-config enable=on,chardev=console " +
                    arguments);
    std::erase(report, '\r');
    EXPECT_EQ(status, 0) << arguments << '\n' << report << errors;
    return report;
}

std::string load_at(uint32_t address, const std::string& file)
{
    return " -device 'loader,force-raw=on,file=" + file + ",addr=" + hex(address) + "'";
}

std::string value_of(const std::string& report, const std::string& name)
{
    const size_t label = report.find(name + ": ");
    if (label == std::string::npos)
        return "";
    const size_t start = label + name.size() + 2;
    return report.substr(start, report.find('\n', start) - start);
}

void expect_entry(const std::string& report, const built_image& image, const kernel_entry& entry)
{
    SCOPED_TRACE(report);
    EXPECT_EQ(value_of(report, "demo kernel at"), hex(entry.address));
    EXPECT_THAT(value_of(report, "registers"),
                testing::StartsWith("r0 0x00000000, r1 " + hex(entry.machine_type) + ", r2 " +
                                    (entry.tree ? hex(*entry.tree) : "")));
    if (!entry.tree) {
        EXPECT_THAT(value_of(report, "device tree"), testing::EndsWith("bytes"));
    }
    EXPECT_EQ(value_of(report, "mode"), entry.in_hyp_mode ? "HYP" : "SVC");
    EXPECT_EQ(value_of(report, "interrupts"), "IRQ off, FIQ off");
    EXPECT_EQ(value_of(report, "memory system"), "MMU off, data cache off");
    EXPECT_EQ(value_of(report, "own bytes"), std::to_string(image.kernel.size()) + ", intact");
}
