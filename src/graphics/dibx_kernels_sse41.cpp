// Row kernels compiled for SSE4.1 (unsigned word minimum and compare, zero-extending loads,
// byte blends); used only when the processor reports it and lacks the wider sets.
#include "graphics/dibx_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse4.1"))), apply_to = function)
#else
#pragma GCC optimize("O3")
#pragma GCC target("sse4.1")
#endif

#define VORN_KERNEL_NS vorn::kernels_sse41
#define VORN_LANE_SHUFFLES 1
#define VORN_KERNEL_ISA "sse4.1"
#define VORN_VECTOR_BYTES 16
#include "graphics/dibx_kernels_impl.h"

#if defined(__clang__)
#pragma clang attribute pop
#endif
#endif
