#include "lib/tree_check.h"

#include "lib/bytes.h"

#include <libfdt.h>

bool tree_is_walkable(const void* tree)
{
    if (from_big_endian(static_cast<const fdt_header*>(tree)->off_dt_struct) % FDT_TAGSIZE != 0)
        return false;
    for (int offset = 0, next = 0; fdt_next_tag(tree, offset, &next) != FDT_END; offset = next) {
        if (next <= offset)
            return false;
    }
    return true;
}
