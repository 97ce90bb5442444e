// The bodies of the row kernels. Included by each per-instruction-set file, which names its
// namespace (VORN_KERNEL_NS), its register width (VORN_VECTOR_BYTES: 16, 32 or 64), its name
// (VORN_KERNEL_ISA) and whether lane shuffles pay (VORN_LANE_SHUFFLES), so that every copy is
// a distinct set of functions compiled for its target.
//
// The arithmetic runs in 16-bit lanes: at 15/16 bits each channel is taken out of the word as
// its field value F (at most 63), and ((F_s x a + F_d x ia) shr 8) shl shift equals the
// formula's ((s AND m) x a + (d AND m) x ia) shr 8 AND m, with every product below 2^16; at 32
// bits a pixel is two lanes, blue and red in their low bytes, green and the top byte in their
// high bytes. Multiplies of 16-bit lanes exist on every x86 vector set, where 32-bit ones are
// slow or missing (SSE2). The last partial group of a row runs through zero-padded buffers,
// so every pixel takes the same arithmetic.
// No include guard on purpose: one inclusion per instruction-set file.
#include <bit>
#include <cstring>
#if VORN_VECTOR_BYTES >= 32
// GCC 12's AVX-512 header trips its own uninitialised-use warning on _mm512_undefined.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif
#include <type_traits>
#include <utility>

// Wide vectors are passed between the inline helpers of this one file only, so the calling
// convention for them (which the warning is about) never crosses a boundary.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// Lane shuffles by a vector of indices: GCC's __builtin_shuffle, worth it from SSSE3 on.
#if !defined(VORN_LANE_SHUFFLES) || defined(__clang__)
#undef VORN_LANE_SHUFFLES
#define VORN_LANE_SHUFFLES 0
#endif

namespace VORN_KERNEL_NS {

constexpr int kBytes = VORN_VECTOR_BYTES;

typedef uint8_t U8 __attribute__((vector_size(kBytes)));
typedef uint16_t U16 __attribute__((vector_size(kBytes)));
typedef uint32_t U32 __attribute__((vector_size(kBytes)));

template <class V, class T>
inline V Load(const T* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V, class T>
inline void Store(T* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}
inline U16 Splat16(uint32_t x) { return U16{} + static_cast<uint16_t>(x); }
inline U32 Splat32(uint32_t x) { return U32{} + x; }

typedef uint8_t HalfBytes __attribute__((vector_size(kBytes / 2)));    // one byte a 16-bit lane
typedef uint8_t QuarterBytes __attribute__((vector_size(kBytes / 4)));  // one byte a pixel of 32 bits
typedef uint16_t HalfWords __attribute__((vector_size(kBytes / 2)));    // the same, widened

// Each lane of w twice: lanes 0, 0, 1, 1, ...
template <std::size_t... I>
inline U16 Pairwise(HalfWords w, std::index_sequence<I...>) {
  return __builtin_shufflevector(w, w, (I / 2)...);
}

// The weights (mask bytes) of one vector of pixels as 16-bit lanes: at 15/16 bits one a lane;
// at 32 bits each in both lanes of its pixel.
template <bool kWide>
inline U16 Weights(const uint8_t* m) {
  if constexpr (!kWide) {
    return __builtin_convertvector(Load<HalfBytes>(m), U16);
  } else {
    HalfWords w = __builtin_convertvector(Load<QuarterBytes>(m), HalfWords);
    return Pairwise(w, std::make_index_sequence<kBytes / 2>{});
  }
}

// Lanes in reverse order.
template <class V, std::size_t... I>
inline V Reversed(V v, std::index_sequence<I...>) {
  return __builtin_shufflevector(v, v, (sizeof...(I) - 1 - I)...);
}

// d[i] := s[n - 1 - i].
template <class T>
void ReverseRow(T* d, const T* s, int n) {
  typedef T Vec __attribute__((vector_size(kBytes)));
  constexpr int N = kBytes / sizeof(T);
  int i = 0;
  for (; i + N <= n; i += N) Store(d + i, Reversed(Load<Vec>(s + n - i - N), std::make_index_sequence<N>{}));
  for (; i < n; ++i) d[i] = s[n - 1 - i];
}

// x / 255 for x <= 65025, exactly.
template <class V>
inline V Div255(V x) {
  return (x + 1 + (x >> 8)) >> 8;
}
template <class V>
inline V Min(V a, V b) {
  return a < b ? a : b;
}

// ---- 15/16 bits: one pixel a lane ----

template <uint32_t M>
struct Field {
  static constexpr int kShift = std::countr_zero(M);
  static constexpr uint16_t kMax = static_cast<uint16_t>(M >> kShift);
  static U16 Get(U16 v) {
    if constexpr (kShift + std::popcount(M) == 16) return v >> kShift;
    else if constexpr (kShift == 0) return v & kMax;
    else return (v >> kShift) & kMax;
  }
  static U16 Put(U16 f) { return f << kShift; }
};

template <class F>
struct Words {
  using R = Field<F::R>;
  using G = Field<F::G>;
  using B = Field<F::B>;
  template <class Fd>
  static U16 Channel(U16 s, U16 d, U16 a, U16 ia) {
    return Fd::Put((Fd::Get(s) * a + Fd::Get(d) * ia) >> 8);
  }
  static U16 Mix(U16 s, U16 d, U16 a, U16 ia) {
    return Channel<R>(s, d, a, ia) | Channel<G>(s, d, a, ia) | Channel<B>(s, d, a, ia);
  }
  template <class Fd>
  static U16 Channel255(U16 s, U16 d, U16 a, U16 ia) {
    return Fd::Put(Div255(Fd::Get(s) * a + Fd::Get(d) * ia));
  }
  static U16 Mix255(U16 s, U16 d, U16 a, U16 ia) {
    return Channel255<R>(s, d, a, ia) | Channel255<G>(s, d, a, ia) | Channel255<B>(s, d, a, ia);
  }
  template <class Fd>
  static U16 AddChannel(U16 s, U16 d, U16 amount) {
    return Fd::Put(Min(Fd::Get(d) + ((Fd::Get(s) * amount) >> 8), U16{} + Fd::kMax));
  }
  static U16 Add(U16 s, U16 d, U16 amount) {
    return AddChannel<R>(s, d, amount) | AddChannel<G>(s, d, amount) | AddChannel<B>(s, d, amount);
  }
  template <class Fd>
  static U16 SatAddChannel(U16 p, U16 d) {
    return Fd::Put(Min(Fd::Get(p) + Fd::Get(d), U16{} + Fd::kMax));
  }
  static U16 SatAdd(U16 p, U16 d) { return SatAddChannel<R>(p, d) | SatAddChannel<G>(p, d) | SatAddChannel<B>(p, d); }
  template <class Fd>
  static U16 SatSubChannel(U16 p, U16 d) {
    U16 dv = Fd::Get(d);
    return Fd::Put(dv - Min(dv, Fd::Get(p)));
  }
  static U16 SatSub(U16 p, U16 d) { return SatSubChannel<R>(p, d) | SatSubChannel<G>(p, d) | SatSubChannel<B>(p, d); }
};

// ---- 32 bits: each pixel as two 16-bit lanes, blue and red in their low bytes ----
// (s AND 0x00FF00FF) seen as 16-bit lanes holds blue and red, s shr 8 green and the top byte;
// each product with an 8-bit weight fits its lane. The top byte of every result is 0.

inline U16 Lo(U32 v) { return std::bit_cast<U16>(v) & 0xFF; }
inline U16 Hi(U32 v) { return std::bit_cast<U16>(v) >> 8; }
inline U32 Join(U16 blueRed, U16 greenHigh) { return std::bit_cast<U32>(blueRed | greenHigh) & 0xFFFFFF; }
struct Pairs {
  static U32 Mix(U32 s, U32 d, U16 a, U16 ia) {
    return Join((Lo(s) * a + Lo(d) * ia) >> 8, (Hi(s) * a + Hi(d) * ia) & 0xFF00);
  }
  static U32 Mix255(U32 s, U32 d, U16 a, U16 ia) {
    return Join(Div255(Lo(s) * a + Lo(d) * ia), Div255(Hi(s) * a + Hi(d) * ia) << 8);
  }
  static U32 Add(U32 s, U32 d, U16 amount) {
    U16 top = Splat16(255);
    return Join(Min(Lo(d) + ((Lo(s) * amount) >> 8), top), Min(Hi(d) + ((Hi(s) * amount) >> 8), top) << 8);
  }
  static U32 SatAdd(U32 p, U32 d) {
    U8 db = std::bit_cast<U8>(d);
    return std::bit_cast<U32>(db + Min(std::bit_cast<U8>(p), ~db)) & 0xFFFFFF;
  }
  static U32 SatSub(U32 p, U32 d) {
    U8 db = std::bit_cast<U8>(d);
    return std::bit_cast<U32>(db - Min(db, std::bit_cast<U8>(p))) & 0xFFFFFF;
  }
};

// ---- the row loop ----

template <class F>
struct Lanes {
  static constexpr bool kWide = F::kBits == 32;
  using V = std::conditional_t<kWide, U32, U16>;  // pixels
  using W = typename F::Word;
  static constexpr int N = kBytes / sizeof(W);
};

// Runs op(s, d, k) over n pixels, N at a time; k holds the weights (zero without a mask), s
// is zero without a source.
template <class F, bool kSrc, bool kMask, class Op>
inline void Loop(typename F::Pixel* d, const typename F::Pixel* s, const uint8_t* m, int n, Op op) {
  using L = Lanes<F>;
  using V = typename L::V;
  using W = typename L::W;
  constexpr int N = L::N;
  auto group = [&](const W* sp, W* dp, const uint8_t* mp) {
    V sv{};
    U16 kv{};
    if constexpr (kSrc) sv = Load<V>(sp);
    if constexpr (kMask) kv = Weights<L::kWide>(mp);
    Store(dp, op(sv, Load<V>(dp), kv));
  };
  int i = 0;
  for (; i + N <= n; i += N) group(kSrc ? s + i : nullptr, d + i, kMask ? m + i : nullptr);
  if (i < n) {
    size_t r = static_cast<size_t>(n - i);
    W sb[N] = {}, db[N] = {};
    uint8_t mb[N] = {};
    std::memcpy(db, d + i, r * sizeof(W));
    if (kSrc) std::memcpy(sb, s + i, r * sizeof(W));
    if (kMask) std::memcpy(mb, m + i, r);
    group(sb, db, mb);
    std::memcpy(d + i, db, r * sizeof(W));
  }
}

template <class F>
struct Rows {
  using P = typename F::Pixel;
  using L = Lanes<F>;
  using V = typename L::V;
  static constexpr bool kWide = L::kWide;

  // c ? a : b per 16-bit lane, on pixels of either layout.
  template <class C>
  static V Select(C c, V a, V b) {
    return std::bit_cast<V>(c ? std::bit_cast<U16>(a) : std::bit_cast<U16>(b));
  }
  static V Mix(V s, V d, U16 a, U16 ia) {
    if constexpr (kWide) return Pairs::Mix(s, d, a, ia);
    else return Words<F>::Mix(s, d, a, ia);
  }
  static V Mix255(V s, V d, U16 a, U16 ia) {
    if constexpr (kWide) return Pairs::Mix255(s, d, a, ia);
    else return Words<F>::Mix255(s, d, a, ia);
  }
  static V Add(V s, V d, U16 amount) {
    if constexpr (kWide) return Pairs::Add(s, d, amount);
    else return Words<F>::Add(s, d, amount);
  }
  static V Splat(uint32_t x) {
    if constexpr (kWide) return Splat32(x);
    else return Splat16(x);
  }
  // A key no pixel word can hold never matches.
  static bool KeyFits(uint32_t key) { return kWide || key <= 0xFFFF; }

  // Runs a source blend with or without the key test; key pixels are left as they were.
  template <class Blend>
  static void Keyed(P* d, const P* s, int n, bool useKey, uint32_t key, Blend blend) {
    if (useKey && KeyFits(key)) {
      V kv = Splat(key);
      Loop<F, true, false>(d, s, nullptr, n, [&](V sv, V dv, U16) { return sv == kv ? dv : blend(sv, dv); });
    } else {
      Loop<F, true, false>(d, s, nullptr, n, [&](V sv, V dv, U16) { return blend(sv, dv); });
    }
  }

  static void Copy(P* d, const P* s, int n, bool useKey, uint32_t key) {
    if (!useKey || !KeyFits(key)) {
      std::memcpy(d, s, static_cast<size_t>(n) * sizeof(P));
      return;
    }
    Keyed(d, s, n, true, key, [](V sv, V) { return sv; });
  }

  static void Translucent(P* d, const P* s, int n, uint32_t a, bool useKey, uint32_t key) {
    U16 av = Splat16(a), iav = Splat16(255 - a);
    Keyed(d, s, n, useKey, key, [&](V sv, V dv) { return sv == dv ? dv : Mix(sv, dv, av, iav); });
  }

  static void MixRow(P* d, const P* s, int n, uint32_t a, bool useKey, uint32_t key) {
    U16 av = Splat16(a), iav = Splat16(255 - a);
    Keyed(d, s, n, useKey, key, [&](V sv, V dv) { return Mix(sv, dv, av, iav); });
  }

  static void MixDiv255(P* d, const P* s, int n, uint32_t a, bool useKey, uint32_t key) {
    U16 av = Splat16(a), iav = Splat16(255 - a);
    Keyed(d, s, n, useKey, key, [&](V sv, V dv) { return Mix255(sv, dv, av, iav); });
  }

  static void Mask(P* d, const P* s, const uint8_t* m, int n) {
    Loop<F, true, true>(d, s, m, n, [](V sv, V dv, U16 k) {
      V out = Select(k == 255, sv, Mix(sv, dv, k, Splat16(255) - k));
      return Select(k == 0, dv, out);
    });
  }

  static void MaskTranslucent(P* d, const P* s, const uint8_t* m, int n, uint32_t a) {
    U16 av = Splat16(a);
    Loop<F, true, true>(d, s, m, n, [&](V sv, V dv, U16 k) {
      U16 b = (av * k) >> 8;
      return Select(k == 0, dv, Mix(sv, dv, b, b ^ 255));
    });
  }

  static void AddRow(P* d, const P* s, int n, uint32_t amount, bool useKey, uint32_t key) {
    U16 am = Splat16(amount);
    Keyed(d, s, n, useKey, key, [&](V sv, V dv) { return Add(sv, dv, am); });
  }

  static void MaskAdd(P* d, const P* s, const uint8_t* m, int n, uint32_t amount) {
    U16 am = Splat16(amount);
    Loop<F, true, true>(d, s, m, n, [&](V sv, V dv, U16 k) { return Add(sv, dv, (am * k) >> 8); });
  }

  static void Reverse(P* d, const P* s, int n) {
    ReverseRow(reinterpret_cast<typename L::W*>(d), reinterpret_cast<const typename L::W*>(s), n);
  }

  // out[i] := the pixel at row (v + i dv) shr 16, column (u + i du) shr 16 of the block at
  // base with `stride` bytes a row; every coordinate lies inside (so each fits 31 bits).
  static void GatherAffine(P* out, const uint8_t* base, int32_t stride, int64_t u, int64_t v, int64_t du,
                           int64_t dv, int n) {
    using W = typename L::W;
    int i = 0;
#if VORN_VECTOR_BYTES >= 32
    // Eight at a time with the processor's gather. A 16-bit pixel is read as the aligned
    // 32-bit word holding it: rows start on 4-byte boundaries and are padded to 4 bytes, so
    // that word lies in the block. Offsets are counted from the aligned address below base.
    const int32_t misalign = static_cast<int32_t>(reinterpret_cast<uintptr_t>(base) & 3);
    const uint8_t* aligned = base - misalign;
#if VORN_VECTOR_BYTES >= 64
    {
      const __m512i step = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
      __m512i uv = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(u)),
                                    _mm512_mullo_epi32(step, _mm512_set1_epi32(static_cast<int32_t>(du))));
      __m512i vv = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(v)),
                                    _mm512_mullo_epi32(step, _mm512_set1_epi32(static_cast<int32_t>(dv))));
      const __m512i du16 = _mm512_set1_epi32(static_cast<int32_t>(du * 16));
      const __m512i dv16 = _mm512_set1_epi32(static_cast<int32_t>(dv * 16));
      const __m512i strideV = _mm512_set1_epi32(stride);
      for (; i + 16 <= n; i += 16) {
        __m512i off = _mm512_add_epi32(_mm512_mullo_epi32(_mm512_srli_epi32(vv, 16), strideV),
                                       _mm512_slli_epi32(_mm512_srli_epi32(uv, 16), kWide ? 2 : 1));
        off = _mm512_add_epi32(off, _mm512_set1_epi32(misalign));
        if constexpr (kWide) {
          _mm512_storeu_si512(out + i, _mm512_i32gather_epi32(off, aligned, 1));
        } else {
          __m512i word = _mm512_i32gather_epi32(_mm512_andnot_si512(_mm512_set1_epi32(3), off), aligned, 1);
          __m512i px = _mm512_srlv_epi32(word, _mm512_slli_epi32(_mm512_and_si512(off, _mm512_set1_epi32(2)), 3));
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm512_cvtepi32_epi16(px));
        }
        uv = _mm512_add_epi32(uv, du16);
        vv = _mm512_add_epi32(vv, dv16);
      }
      u += du * i;
      v += dv * i;
    }
    const int done = i;
#else
    const int done = 0;
#endif
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i uv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(u)),
                                  _mm256_mullo_epi32(step, _mm256_set1_epi32(static_cast<int32_t>(du))));
    __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(v)),
                                  _mm256_mullo_epi32(step, _mm256_set1_epi32(static_cast<int32_t>(dv))));
    const __m256i du8 = _mm256_set1_epi32(static_cast<int32_t>(du * 8)), dv8 = _mm256_set1_epi32(static_cast<int32_t>(dv * 8));
    const __m256i strideV = _mm256_set1_epi32(stride);
    for (; i + 8 <= n; i += 8) {
      __m256i off = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(vv, 16), strideV),
                                     _mm256_slli_epi32(_mm256_srli_epi32(uv, 16), kWide ? 2 : 1));
      off = _mm256_add_epi32(off, _mm256_set1_epi32(misalign));
      if constexpr (kWide) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_i32gather_epi32(reinterpret_cast<const int*>(aligned), off, 1));
      } else {
        __m256i word = _mm256_i32gather_epi32(reinterpret_cast<const int*>(aligned),
                                              _mm256_andnot_si256(_mm256_set1_epi32(3), off), 1);
        __m256i px = _mm256_srlv_epi32(word, _mm256_slli_epi32(_mm256_and_si256(off, _mm256_set1_epi32(2)), 3));
        px = _mm256_and_si256(px, _mm256_set1_epi32(0xFFFF));
        __m128i packed = _mm_packus_epi32(_mm256_castsi256_si128(px), _mm256_extracti128_si256(px, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
      }
      uv = _mm256_add_epi32(uv, du8);
      vv = _mm256_add_epi32(vv, dv8);
    }
    u += du * (i - done);
    v += dv * (i - done);
#endif
    for (; i < n; ++i, u += du, v += dv)
      std::memcpy(out + i, base + (v >> 16) * stride + (u >> 16) * static_cast<int64_t>(sizeof(W)), sizeof(W));
  }

  // out[i] := row[cols[i]]. Group g (pixels g N .. g N + N - 1) whose columns lie within the N
  // pixels from bases[g] (bases[g] >= 0) is one load and one lane shuffle by lanes[g N ..];
  // other groups and the tail go pixel by pixel.
  static void GatherGroups(P* out, const P* row, const int32_t* cols, const int32_t* bases,
                           const typename L::W* lanes, int n) {
    int i = 0;
#if VORN_LANE_SHUFFLES
    for (int g = 0; i + L::N <= n; i += L::N, ++g) {
      if (bases[g] >= 0) {
        Store(out + i, __builtin_shuffle(Load<V>(row + bases[g]), Load<V>(lanes + i)));
      } else {
        for (int k = i; k < i + L::N; ++k) out[k] = row[cols[k]];
      }
    }
#else
    (void)bases, (void)lanes;
#endif
    for (; i < n; ++i) out[i] = row[cols[i]];
  }

  static void Fill(P* d, int n, uint32_t pixel) {
    V pv = Splat(pixel);
    int i = 0;
    for (; i + 4 * L::N <= n; i += 4 * L::N)
      for (int u = 0; u < 4; ++u) Store(d + i + u * L::N, pv);
    for (; i < n; ++i) d[i] = static_cast<P>(pixel);
  }

  static void FillTranslucent(P* d, int n, uint32_t pixel, uint32_t a) {
    V pv = Splat(pixel);
    U16 av = Splat16(a), iav = Splat16(255 - a);
    Loop<F, false, false>(d, nullptr, nullptr, n,
                          [&](V, V dv, U16) { return dv == pv ? dv : Mix(pv, dv, av, iav); });
  }

  static void AddColor(P* d, int n, uint32_t pixel) {
    V pv = Splat(pixel);
    Loop<F, false, false>(d, nullptr, nullptr, n, [&](V, V dv, U16) {
      if constexpr (kWide) return Pairs::SatAdd(pv, dv);
      else return Words<F>::SatAdd(pv, dv);
    });
  }

  static void SubColor(P* d, int n, uint32_t pixel) {
    V pv = Splat(pixel);
    Loop<F, false, false>(d, nullptr, nullptr, n, [&](V, V dv, U16) {
      if constexpr (kWide) return Pairs::SatSub(pv, dv);
      else return Words<F>::SatSub(pv, dv);
    });
  }

  static void Coverage(P* d, const uint8_t* c, int n, uint32_t pixel, int shift) {
    V pv = Splat(pixel);
    U16 area = Splat16(1u << shift);
    Loop<F, false, true>(d, nullptr, c, n, [&](V, V dv, U16 k) {
      U16 ik = area - k;
      V out;
      if constexpr (kWide) {
        out = Join((Lo(pv) * k + Lo(dv) * ik) >> shift, ((Hi(pv) * k + Hi(dv) * ik) >> shift) << 8);
      } else {
        using R = typename Words<F>::R;
        using G = typename Words<F>::G;
        using B = typename Words<F>::B;
        out = R::Put((R::Get(pv) * k + R::Get(dv) * ik) >> shift) | G::Put((G::Get(pv) * k + G::Get(dv) * ik) >> shift) |
              B::Put((B::Get(pv) * k + B::Get(dv) * ik) >> shift);
      }
      return Select(k == 0, dv, out);
    });
  }

  static void FillMask(P* d, const uint8_t* m, int n, uint32_t pixel, uint32_t a) {
    V pv = Splat(pixel);
    U16 av = Splat16(a);
    Loop<F, false, true>(d, nullptr, m, n, [&](V, V dv, U16 k) {
      U16 b = (av * k) >> 8;
      return Select(k == 0, dv, Mix(pv, dv, b, Splat16(255) - b));
    });
  }
};

// Per byte (s x a + d x (255 - a)) div 255: the 24-bit pixel surface's translucent copy.
inline void MixBytes255(uint8_t* d, const uint8_t* s, int n, uint32_t a) {
  const U16 av = Splat16(a), iav = Splat16(255 - a);
  auto group = [&](const uint8_t* sp, uint8_t* dp) {
    U16 sv = Load<U16>(sp), dv = Load<U16>(dp);
    U16 lo = Div255((sv & 0xFF) * av + (dv & 0xFF) * iav), hi = Div255((sv >> 8) * av + (dv >> 8) * iav);
    Store(dp, lo | (hi << 8));
  };
  int i = 0;
  for (; i + kBytes <= n; i += kBytes) group(s + i, d + i);
  if (i < n) {
    uint8_t sb[kBytes] = {}, db[kBytes] = {};
    std::memcpy(sb, s + i, static_cast<size_t>(n - i));
    std::memcpy(db, d + i, static_cast<size_t>(n - i));
    group(sb, db);
    std::memcpy(d + i, db, static_cast<size_t>(n - i));
  }
}

template <class F>
constexpr DibxKernels<F> Make(const char* isa) {
  return {isa,
          VORN_LANE_SHUFFLES ? Lanes<F>::N : 0,
          Rows<F>::Copy,
          Rows<F>::Reverse,
          ReverseRow<uint8_t>,
          Rows<F>::Translucent,
          Rows<F>::MixRow,
          Rows<F>::MixDiv255,
          Rows<F>::Mask,
          Rows<F>::MaskTranslucent,
          Rows<F>::AddRow,
          Rows<F>::MaskAdd,
          Rows<F>::GatherAffine,
          Rows<F>::GatherGroups,
          Rows<F>::Fill,
          Rows<F>::FillTranslucent,
          Rows<F>::AddColor,
          Rows<F>::SubColor,
          Rows<F>::FillMask,
          Rows<F>::Coverage,
          MixBytes255};
}

}  // namespace VORN_KERNEL_NS

// The tables this instruction set's file exports (see dibx_kernels.cpp).
namespace VORN_KERNEL_NS {
extern constinit const DibxKernels<Fmt555> k555 = Make<Fmt555>(VORN_KERNEL_ISA);
extern constinit const DibxKernels<Fmt565> k565 = Make<Fmt565>(VORN_KERNEL_ISA);
extern constinit const DibxKernels<Fmt8888> k8888 = Make<Fmt8888>(VORN_KERNEL_ISA);
}  // namespace VORN_KERNEL_NS
