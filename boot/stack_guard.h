#pragma once

// The packaged libfdt is built with the stack protector and finds the guard value through a word
// that holds its absolute address. Each road calls this before it first calls libfdt.
extern "C" void point_at_stack_guard();
