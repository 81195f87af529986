// Included ahead of every source file of the ARM build. -fvisibility=hidden covers definitions
// only; a symbol that is merely declared would be reached through an absolute address in the GOT.
#pragma once

#pragma GCC visibility push(hidden)
