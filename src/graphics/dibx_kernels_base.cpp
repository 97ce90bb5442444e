// Row kernels for the baseline instruction set of the build (SSE2 on x86-64).
#if !defined(__clang__)
#pragma GCC optimize("O3")
#endif
#include "graphics/dibx_kernels.h"

#define VORN_KERNEL_NS vorn::kernels_base
#define VORN_KERNEL_ISA "baseline"
#define VORN_VECTOR_BYTES 16
#include "graphics/dibx_kernels_impl.h"

