#pragma once

// Whether libfdt gets to an end, sound or not, when it walks this device tree's structure. Debian's
// version loads words from a misaligned structure, which can abort, and adds a property's length
// unchecked, so that a damaged one can send it round for ever.
bool tree_is_walkable(const void* tree);
