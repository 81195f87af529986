#pragma once

// Whether libfdt gets to an end, sound or not, when it walks this device tree's structure. Debian's
// version adds a property's length unchecked, and a damaged one can send it round for ever.
bool tree_walk_ends(const void* tree);
