// Choosing the row kernels: the compiled instruction sets the processor reports, decided
// once on first use; the tables themselves are constants.
#include "graphics/dibx_kernels.h"

#include <cstddef>
#include <vector>

namespace vorn {

// Declares the three per-format tables that each instruction-set file defines in its own
// namespace, so this file can name them without including their bodies.
#define VORN_DECLARE_KERNELS(ns)                \
  namespace ns {                                \
  extern const DibxKernels<Fmt555> k555;        \
  extern const DibxKernels<Fmt565> k565;        \
  extern const DibxKernels<Fmt8888> k8888;      \
  }
VORN_DECLARE_KERNELS(kernels_base)
#if defined(__x86_64__) || defined(__i386__)
#define VORN_HAVE_X86_KERNELS 1
VORN_DECLARE_KERNELS(kernels_sse41)
VORN_DECLARE_KERNELS(kernels_avx2)
VORN_DECLARE_KERNELS(kernels_avx512)
#endif

namespace {

// Chooses, at compile time, the table matching F's bit depth; any depth other than 15 or 16 falls
// to the 32-bit table.
template <class F>
const DibxKernels<F>& Pick(const DibxKernels<Fmt555>& a, const DibxKernels<Fmt565>& b,
                           const DibxKernels<Fmt8888>& c) {
  if constexpr (F::kBits == 15) return a;
  else if constexpr (F::kBits == 16) return b;
  else return c;
}

// The variants this processor can run, baseline first.
template <class F>
std::vector<const DibxKernels<F>*> Runnable() {
  std::vector<const DibxKernels<F>*> out;
  using namespace kernels_base;
  out.push_back(&Pick<F>(k555, k565, k8888));
#ifdef VORN_HAVE_X86_KERNELS
  // __builtin_cpu_init must run before the __builtin_cpu_supports queries. The pushes go from
  // narrow to wide, so the last entry is the widest set the processor reports.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse4.1"))
    out.push_back(&Pick<F>(kernels_sse41::k555, kernels_sse41::k565, kernels_sse41::k8888));
  if (__builtin_cpu_supports("avx2"))
    out.push_back(&Pick<F>(kernels_avx2::k555, kernels_avx2::k565, kernels_avx2::k8888));
  if (__builtin_cpu_supports("avx512bw"))
    out.push_back(&Pick<F>(kernels_avx512::k555, kernels_avx512::k565, kernels_avx512::k8888));
#endif
  return out;
}

template <class F>
const std::vector<const DibxKernels<F>*>& Variants() {
  // Built on the first call for each format, as a function-local static that the language
  // initialises once even across threads; later calls reuse it.
  static const std::vector<const DibxKernels<F>*> variants = Runnable<F>();
  return variants;
}

}  // namespace

template <class F>
int KernelVariantCount() {
  return static_cast<int>(Variants<F>().size());
}

template <class F>
const DibxKernels<F>& KernelVariant(int i) {
  const auto& v = Variants<F>();
  // An out-of-range index, such as -1 or the count itself, falls back to entry 0, the baseline,
  // which Runnable always pushes.
  return *v[i >= 0 && static_cast<std::size_t>(i) < v.size() ? static_cast<std::size_t>(i) : 0];
}

template <class F>
const DibxKernels<F>& Kernels() {
  // Binds once to the last, widest runnable variant.
  static const DibxKernels<F>& best = *Variants<F>().back();
  return best;
}

// Explicit instantiations: the templates are defined only in this file, so other files link
// against these three formats.
template const DibxKernels<Fmt555>& Kernels<Fmt555>();
template const DibxKernels<Fmt565>& Kernels<Fmt565>();
template const DibxKernels<Fmt8888>& Kernels<Fmt8888>();
template int KernelVariantCount<Fmt555>();
template int KernelVariantCount<Fmt565>();
template int KernelVariantCount<Fmt8888>();
template const DibxKernels<Fmt555>& KernelVariant<Fmt555>(int);
template const DibxKernels<Fmt565>& KernelVariant<Fmt565>(int);
template const DibxKernels<Fmt8888>& KernelVariant<Fmt8888>(int);

}  // namespace vorn
