// Row kernels compiled for AVX-512 with byte and word lanes (32 pixels of 16 bits a register,
// and mask registers for the selects); used only when the processor reports it.
#include "graphics/dibx_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512bw"))), apply_to = function)
#else
#pragma GCC optimize("O3")
#pragma GCC target("avx512bw")
#endif

#define VORN_KERNEL_NS vorn::kernels_avx512
#define VORN_LANE_SHUFFLES 1
#define VORN_KERNEL_ISA "avx512bw"
#define VORN_VECTOR_BYTES 64
#include "graphics/dibx_kernels_impl.h"

#if defined(__clang__)
#pragma clang attribute pop
#endif
#endif
