// Row kernels compiled for AVX2 (16 pixels of 16 bits a register); used only when the
// processor reports it.
#include "graphics/dibx_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC optimize("O3")
#pragma GCC target("avx2")
#endif

#define VORN_KERNEL_NS vorn::kernels_avx2
#define VORN_LANE_SHUFFLES 1
#define VORN_KERNEL_ISA "avx2"
#define VORN_VECTOR_BYTES 32
#include "graphics/dibx_kernels_impl.h"

#if defined(__clang__)
#pragma clang attribute pop
#endif
#endif
