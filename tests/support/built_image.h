// Boot images as the ARM build and the project's tools make them.
#pragma once

#include "tests/support/data.h"

#include <map>
#include <string>

std::string project_path(const std::string& name);
std::string arm_build_path(const std::string& name);

// The command that runs a script of tools/ on the ARM build.
std::string tool(const std::string& name);

struct built_image {
    std::string path;
    bytes file;
    bytes kernel;
    std::map<std::string, uint32_t> symbols;

    uint32_t operator[](const std::string& symbol) const { return symbols.at(symbol); }
};

// The demo kernel as it is.
const built_image& demo_image();

built_image make_image(const bytes& kernel, uint32_t bss_size = 0);

bytes demo_kernel_carrying(const bytes& data);
