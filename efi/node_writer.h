#pragma once

#include <cstdint>

// Writes properties of one device-tree node. After a failure it writes nothing more, so a caller
// may write several and then ask once.
class node_writer {
public:
    // fdt_setprop or fdt_setprop_inplace.
    using setter = int(void* tree, int node, const char* name, const void* value, int length);

    // A negative `node`, libfdt's way to report an error, is the first failure.
    node_writer(void* tree, int node, setter& set)
        : tree_{tree}, node_{node}, set_{set}, failed_{node < 0}
    {
    }

    bool failed() const { return failed_; }

    void put_text(const char* name, const char* text);
    void put_u32(const char* name, uint32_t value);
    void put_u64(const char* name, uint64_t value);

private:
    void put(const char* name, const void* value, int length);

    void* tree_;
    int node_;
    setter& set_;
    bool failed_;
};
