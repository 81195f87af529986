// The LZMA SDK's decoder, compiled from where it is installed. Nearly all of the boot's time is
// spent in its inner loop, so that alone is compiled for speed.

#include <LzmaDec.h>

#define FOR_SPEED __attribute__((hot, noinline, optimize("O3", "no-schedule-insns")))

static FOR_SPEED int LzmaDec_DecodeReal(CLzmaDec* p, SizeT limit, const Byte* bufLimit);

#include <LzmaDec.c>
