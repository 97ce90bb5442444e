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
#define VORN_VECTOR_BYTES 32
#include "graphics/dibx_kernels_impl.h"

namespace vorn::kernels_avx2 {
extern constinit const DibxKernels<Fmt555> k555 = Make<Fmt555>("avx2");
extern constinit const DibxKernels<Fmt565> k565 = Make<Fmt565>("avx2");
extern constinit const DibxKernels<Fmt8888> k8888 = Make<Fmt8888>("avx2");
}  // namespace vorn::kernels_avx2

#if defined(__clang__)
#pragma clang attribute pop
#endif
#endif
