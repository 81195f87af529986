#include "tests/support/shell.h"

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

struct scratch_folder {
    std::string path = std::filesystem::temp_directory_path() / "zorvo-test-XXXXXX";

    scratch_folder()
    {
        if (mkdtemp(path.data()) == nullptr)
            throw std::runtime_error{"cannot create " + path};
    }
    ~scratch_folder() { std::filesystem::remove_all(path); }
};

} // namespace

std::string scratch_path(const std::string& name)
{
    static const scratch_folder folder;
    return folder.path + "/" + name;
}

bytes read_file(const std::string& path)
{
    bytes contents(std::filesystem::file_size(path));
    std::ifstream{path, std::ios::binary}.read(reinterpret_cast<char*>(contents.data()),
                                               std::ssize(contents));
    return contents;
}

std::string write_scratch_file(const std::string& name, const bytes& contents)
{
    std::ofstream{scratch_path(name), std::ios::binary} << to_text(contents);
    return scratch_path(name);
}

command_result run_command(const std::string& command)
{
    const std::string line =
        "cd '" + scratch_path("") + "' && (" + command + "\n) </dev/null >.output 2>.errors";
    const int status = std::system(line.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            to_text(read_file(scratch_path(".output"))),
            to_text(read_file(scratch_path(".errors")))};
}

std::string must_run(const std::string& command)
{
    const command_result result = run_command(command);
    if (result.status != 0)
        throw std::runtime_error{command + " failed:\n" + result.output + result.errors};
    return result.output;
}

bytes compile_tree(const std::string& root, const std::string& before_root)
{
    write_scratch_file("tree.dts", to_bytes("/dts-v1/;" + before_root + "/ {" + root + "};"));
    return to_bytes(must_run("dtc --quiet --out-format dtb tree.dts"));
}

bytes with_block_moved(const bytes& tree, tree_block block, size_t misalignment)
{
    constexpr size_t total_size_word = 4;
    const auto offset_word = static_cast<size_t>(block);
    const size_t place = (tree.size() + 7) / 8 * 8 + misalignment;

    bytes moved = tree;
    moved.resize(place);
    moved.insert(moved.end(), tree.begin() + __builtin_bswap32(word_at(tree, offset_word)),
                 tree.end());
    overwrite(moved, offset_word, big_endian_word(place));
    overwrite(moved, total_size_word, big_endian_word(moved.size()));
    return moved;
}
