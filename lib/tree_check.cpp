#include "lib/tree_check.h"

#include <libfdt.h>

bool tree_walk_ends(const void* tree)
{
    for (int offset = 0, next = 0; fdt_next_tag(tree, offset, &next) != FDT_END; offset = next) {
        if (next <= offset)
            return false;
    }
    return true;
}
