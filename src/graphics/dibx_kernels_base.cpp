// Row kernels for the baseline instruction set of the build (SSE2 on x86-64).
#if !defined(__clang__)
#pragma GCC optimize("O3")
#endif
#include "graphics/dibx_kernels.h"

#define VORN_KERNEL_NS vorn::kernels_base
#define VORN_VECTOR_BYTES 16
#include "graphics/dibx_kernels_impl.h"

namespace vorn::kernels_base {
extern constinit const DibxKernels<Fmt555> k555 = Make<Fmt555>("baseline");
extern constinit const DibxKernels<Fmt565> k565 = Make<Fmt565>("baseline");
extern constinit const DibxKernels<Fmt8888> k8888 = Make<Fmt8888>("baseline");
}  // namespace vorn::kernels_base
