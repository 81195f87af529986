// Files and commands.
#pragma once

#include "tests/support/data.h"

#include <string>

// A path in a folder that lives as long as the test program.
std::string scratch_path(const std::string& name);

bytes read_file(const std::string& path);

// Returns the file's path.
std::string write_scratch_file(const std::string& name, const bytes& contents);

struct command_result {
    int status;
    std::string output;
    std::string errors;
};

// Runs in the scratch folder.
command_result run_command(const std::string& command);

// Returns the output; throws if the command fails or does not exist.
std::string must_run(const std::string& command);

// A flattened device tree from the contents of its root node.
bytes compile_tree(const std::string& root, const std::string& before_root = "");

// The offsets of the header's words that locate the blocks of a tree.
enum class tree_block { structure = 8, reservations = 16 };

// The same tree, with a copy of one block at its end, this far behind a multiple of 8.
bytes with_block_moved(const bytes& tree, tree_block block, size_t misalignment);
