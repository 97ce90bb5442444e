// The value family: every conversion, the array shape, the saved form and its checks.
#include "params/params.h"

#include <gtest/gtest.h>

#include "params/param_messages.h"
#include "resources/error.h"
#include "resources/stream.h"

namespace vorn {
namespace {

// Creates a value of the given type code through the factory; each test starts from the value the
// factory gives.
std::unique_ptr<TCustomParam> Make(uint8_t type) { return CreateParam(type); }

// Runs f and returns the text of the EVornError it throws, or "(no error)" when nothing is thrown;
// any other exception passes through to the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EVornError& e) {
    return e.what();
  }
  return "(no error)";
}

// Each type to each, with the exact texts.
TEST(Conversions, IntegerToEveryType) {
  auto p = Make(PT_INT);
  p->SetInt(-42);
  EXPECT_EQ(p->GetInt(), -42);
  EXPECT_EQ(p->GetFloat(), -42.0L);
  EXPECT_TRUE(p->GetBool());
  EXPECT_EQ(p->GetStr(), "-42");
  p->SetInt(0);
  EXPECT_FALSE(p->GetBool());
  EXPECT_EQ(p->GetStr(), "0");
}

TEST(Conversions, RealToEveryType) {
  auto p = Make(PT_FLOAT);
  struct Case {
    long double v;
    int32_t i;
    bool b;
    const char* s;
  } cases[] = {{2.9L, 2, true, "2.9"}, {-2.9L, -2, true, "-2.9"}, {0.0L, 0, false, "0"}, {0.5L, 0, true, "0.5"},
               {1e20L, 0, true, "1E20"}};
  for (const Case& c : cases) {
    p->SetFloat(c.v);
    // 1e20 has no 32-bit result and GetInt throws for it, so the integer column is checked only
    // below 1e10; the 0 in that row is never compared.
    if (c.v < 1e10L) { EXPECT_EQ(p->GetInt(), c.i); }
    EXPECT_EQ(p->GetBool(), c.b);
    EXPECT_EQ(p->GetStr(), c.s);
  }
  // Out of the integer range is an error, not undefined behaviour.
  p->SetFloat(1e20L);
  EXPECT_THROW(p->GetInt(), EVornError);
  // Conversion truncates toward zero, so 2147483647.9 becomes INT32_MAX and -2147483648.9 becomes
  // INT32_MIN; 2147483648.0 is one past the maximum and throws.
  p->SetFloat(2147483647.9L);
  EXPECT_EQ(p->GetInt(), 2147483647);
  p->SetFloat(-2147483648.9L);
  EXPECT_EQ(p->GetInt(), INT32_MIN);
  p->SetFloat(2147483648.0L);
  EXPECT_THROW(p->GetInt(), EVornError);
}

TEST(Conversions, FlagToEveryType) {
  auto p = Make(PT_BOOL);
  p->SetBool(true);
  EXPECT_EQ(p->GetInt(), 1);
  EXPECT_EQ(p->GetFloat(), 1.0L);
  EXPECT_EQ(p->GetStr(), "TRUE");
  p->SetBool(false);
  EXPECT_EQ(p->GetInt(), 0);
  EXPECT_EQ(p->GetFloat(), 0.0L);
  EXPECT_EQ(p->GetStr(), "FALSE");
}

TEST(Conversions, StringToEveryType) {
  auto p = Make(PT_STR);
  struct Case {
    const char* s;
    int32_t i;
    long double f;
    bool b;
  } cases[] = {{"12", 12, 12.0L, false}, {"1.5", 0, 1.5L, false}, {"abc", 0, 0.0L, false},
               {"TRUE", 0, 0.0L, true},  {"true", 0, 0.0L, false}, {"$10", 16, 0.0L, false},
               {"-7", -7, -7.0L, false}, {"", 0, 0.0L, false}};
  // Only the exact text "TRUE" reads as true ("true" does not), "$10" reads as hex 16, and "1.5"
  // gives 0 as an integer but 1.5 as a real.
  for (const Case& c : cases) {
    p->SetStr(c.s);
    EXPECT_EQ(p->GetInt(), c.i) << c.s;
    EXPECT_EQ(p->GetFloat(), c.f) << c.s;
    EXPECT_EQ(p->GetBool(), c.b) << c.s;
    EXPECT_EQ(p->GetStr(), c.s);
  }
}

TEST(Conversions, SettersIntoEveryType) {
  // Setting each kind into each type, read back as text.
  struct Case {
    uint8_t type;
    const char* fromInt;
    const char* fromFloat;
    const char* fromBool;
    const char* fromStr;
  } cases[] = {{PT_INT, "7", "2", "1", "0"},
               {PT_FLOAT, "7", "2.9", "1", "0"},
               {PT_BOOL, "TRUE", "TRUE", "TRUE", "FALSE"},
               {PT_STR, "7", "2.9", "TRUE", "x1"}};
  // Each setter converts into the value's own type: an integer value truncates 2.9 to 2 and reads
  // "x1" as 0, and a flag value turns any nonzero number into TRUE but "x1" into FALSE.
  for (const Case& c : cases) {
    auto p = Make(c.type);
    p->SetInt(7);
    EXPECT_EQ(p->GetStr(), c.fromInt) << int(c.type);
    p->SetFloat(2.9L);
    EXPECT_EQ(p->GetStr(), c.fromFloat) << int(c.type);
    p->SetBool(true);
    EXPECT_EQ(p->GetStr(), c.fromBool) << int(c.type);
    p->SetStr("x1");
    EXPECT_EQ(p->GetStr(), c.fromStr) << int(c.type);
  }
}

// Sums of index times stride that leave 64 bits: 512 indices of -2^31 with a stride of 2^24
// add up to exactly -2^64, which wrapped around to a small valid index; the exact value is
// far below any element.
TEST(Arrays, LinearIndexIsExactWithManyIndices) {
  // Five hundred twelve dimensions of size 1 followed by one of 2^24 give each of the first 512
  // indices a stride of 2^24; the last dimension varies fastest, as in {2,3,4},{1,2,3} giving
  // 1*12+2*4+3=23.
  std::vector<int32_t> sizes(512, 1);
  sizes.push_back(1 << 24);
  // 512 * -2^31 * 2^24 = -2^64, plus 5: the exact sum is negative, and every negative result comes
  // back as -1, like {-1,2} with 1*-4+2 = -2.
  std::vector<int64_t> wrapping(512, INT32_MIN);
  wrapping.push_back(5);
  // 512 * (2^31-1) * 2^24 is far above INT64_MAX; sums above the range come back as INT64_MAX.
  std::vector<int64_t> huge(512, INT32_MAX);
  huge.push_back(0);
  // -2^31*2^24 + (2^31-1)*2^24 + 1*2^24 is 0, so only the trailing 7 remains.
  std::vector<int64_t> cancelling(512, 0);
  cancelling[0] = INT32_MIN;
  cancelling[1] = INT32_MAX;
  cancelling[2] = 1;
  cancelling.push_back(7);
  struct Case {
    std::vector<int32_t> sizes;
    std::vector<int64_t> indices;
    int64_t linear;
  } cases[] = {
      {{3, 4}, {1, 2}, 6},
      {{3, 4}, {0, 5}, 5},          // only the linear index is checked, not each index
      {{3, 4}, {-1, 2}, -1},
      {{2, 3, 4}, {1, 2, 3}, 23},
      {{}, {4}, 4},
      {sizes, wrapping, -1},
      {sizes, huge, INT64_MAX},
      {sizes, cancelling, 7},       // terms that cancel still give the exact sum
      {{1 << 24, 1 << 24, 1 << 24, 1 << 24, 1 << 24}, {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, INT64_MAX},
  };
  // An empty size list with one index gives that index unchanged, and {3,4},{0,5} gives 5 although
  // 5 is past the second size.
  for (const Case& c : cases) EXPECT_EQ(LinearIndex(c.sizes, c.indices), c.linear) << c.indices.size();
}

// One string holds at most kMaxStringBytes: every way of writing a longer one fails with an
// error and leaves the value as it was.
TEST(Limits, StringsStopAtTheSizeLimit) {
  const std::string atLimit(kMaxStringBytes, 'x');
  const std::string beyond(kMaxStringBytes + 1, 'x');
  auto s = Make(PT_STR);
  s->SetStr("keep");
  EXPECT_THROW(s->SetStr(beyond), EVornError);
  EXPECT_EQ(s->GetStr(), "keep");
  // Two empty elements; the failed SetStrAt and FillStr calls leave element 1 empty, while a text
  // of exactly kMaxStringBytes is accepted.
  s->SetDims({2});
  EXPECT_THROW(s->SetStrAt(1, beyond), EVornError);
  EXPECT_THROW(s->FillStr(beyond), EVornError);
  EXPECT_EQ(s->GetStrAt(1), "");
  EXPECT_NO_THROW(s->SetStrAt(1, atLimit));
  EXPECT_EQ(s->GetStrAt(1).size(), kMaxStringBytes);
  EXPECT_NE(ErrorOf([&] { s->SetStr(beyond); }).find("limit"), std::string::npos);
}

TEST(Arrays, ShapeIndexAndScalarSetters) {
  auto p = Make(PT_INT);
  p->SetDims({3, 4});
  EXPECT_EQ(p->GetCount(), 12);
  EXPECT_EQ(p->GetDimCount(), 2);
  EXPECT_EQ(p->GetDim(0), 3);
  EXPECT_EQ(p->GetDim(1), 4);
  // Asking for a dimension past the last one gives 1.
  EXPECT_EQ(p->GetDim(2), 1);
  EXPECT_EQ(LinearIndex({3, 4}, {1, 2}), 6);
  p->SetIntAt(6, 99);
  EXPECT_EQ(p->GetIntAt(6), 99);
  // Growing keeps elements in linear order; new ones are zero.
  p->SetDims({4, 4});
  EXPECT_EQ(p->GetIntAt(6), 99);
  EXPECT_EQ(p->GetIntAt(15), 0);
  // A scalar setter drops the dimensions.
  p->SetInt(5);
  EXPECT_EQ(p->GetCount(), 1);
  // A scalar still reports one dimension, not zero.
  EXPECT_EQ(p->GetDimCount(), 1);
  EXPECT_EQ(p->GetInt(), 5);
}

TEST(Arrays, Errors) {
  auto p = Make(PT_STR);
  // A zero size is rejected with a message that quotes the sizes as "[3,0]", and the element count
  // stays 1.
  EXPECT_EQ(ErrorOf([&] { p->SetDims({3, 0}); }), "\x94z\x97\xf1\x82\xcc\x97v\x91" "f\x90\x94[3,0]\x82\xaa\x95s\x90\xb3\x82\xc5\x82\xb7");
  EXPECT_EQ(p->GetCount(), 1);  // unchanged
  // Index 1 is past the single element; the message starts with the index in brackets.
  EXPECT_EQ(ErrorOf([&] { p->GetStrAt(1); }), "[1]:\x94z\x97\xf1\x82\xcc\x93Y\x8e\x9a\x82\xaa\x95s\x90\xb3\x82\xc5\x82\xb7");
  EXPECT_THROW(p->SetStrAt(-1, "x"), EVornError);
  // Element counts are computed in 64 bits and bounded.
  EXPECT_THROW(p->SetDims({65536, 65536}), EVornError);
  EXPECT_THROW(p->SetDims({2147483647, 2147483647, 2}), EVornError);
  EXPECT_EQ(p->GetCount(), 1);
  auto q = Make(PT_INT);
  // CopyMem from a text value into an integer value fails with the type message.
  EXPECT_EQ(ErrorOf([&] { q->CopyMem(*p); }), params_text::kMsgCopyMemType);
}

TEST(Arrays, IndexOfStrModes) {
  auto p = Make(PT_STR);
  p->SetDims({3});
  p->SetStrAt(0, "Alpha");
  p->SetStrAt(1, "beta");
  p->SetStrAt(2, "GAMMA ray");
  // The second flag makes the match case-sensitive and the third allows a match inside an element;
  // "gamma" is found in "GAMMA ray" only when both case-blind and partial.
  EXPECT_EQ(p->IndexOfStr("beta", true, false), 1);
  EXPECT_EQ(p->IndexOfStr("alpha", true, false), -1);
  EXPECT_EQ(p->IndexOfStr("alpha", false, false), 0);
  EXPECT_EQ(p->IndexOfStr("gamma", false, true), 2);
  EXPECT_EQ(p->IndexOfStr("gamma", true, true), -1);
  EXPECT_EQ(p->IndexOfStr("MMA", true, true), 2);
}

TEST(Arrays, CopyFromConvertsEveryElement) {
  auto src = Make(PT_FLOAT);
  src->SetDims({2, 2});
  src->SetFloatAt(3, 2.5L);
  auto dst = Make(PT_STR);
  // CopyFrom takes the source's shape and converts every element; unset reals convert to "0".
  dst->CopyFrom(*src);
  EXPECT_EQ(dst->GetDimCount(), 2);
  EXPECT_EQ(dst->GetCount(), 4);
  EXPECT_EQ(dst->GetStrAt(3), "2.5");
  EXPECT_EQ(dst->GetStrAt(0), "0");
}

TEST(SavedForm, RoundTripOfEveryType) {
  // Loops over the consecutive type codes from PT_INT to PT_STR; the texts "0" and "1" are set so
  // each type holds them exactly.
  for (uint8_t type = PT_INT; type <= PT_STR; ++type) {
    auto p = Make(type);
    p->SetDims({2, 3});
    for (int i = 0; i < 6; ++i) p->SetStrAt(i, std::to_string(i % 2));
    MemoryStream s;
    BinaryWriter w(s);
    p->SaveToStream(w);
    s.Seek(0);
    BinaryReader r(s, "value");
    auto q = Make(type);
    q->LoadFromStream(r);
    // The loader must consume exactly the bytes the saver wrote.
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(q->GetDimCount(), 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(q->GetStrAt(i), p->GetStrAt(i)) << int(type);
  }
}

TEST(SavedForm, RealIsTenBytesExtended) {
  auto p = Make(PT_FLOAT);
  p->SetFloat(1.0L);
  MemoryStream s;
  BinaryWriter w(s);
  p->SaveToStream(w);
  // A scalar is saved as a dimension count of 0 and an element count of 1, then the real as the
  // 80-bit extended form: mantissa 0x8000000000000000 and exponent 0x3FFF, both little-endian.
  std::vector<uint8_t> expect = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  EXPECT_EQ(s.Data(), expect);
}

TEST(SavedForm, MalformedInputIsRejected) {
  // The saved layout is a 4-byte dimension count, that many 4-byte sizes, a 4-byte element count,
  // then the elements; each case breaks one part of it.
  auto load = [](std::vector<uint8_t> bytes, uint8_t type) {
    MemoryStream s(std::move(bytes));
    BinaryReader r(s, "value");
    auto p = CreateParam(type);
    p->LoadFromStream(r);
  };
  // Truncated element.
  EXPECT_THROW(load({0, 0, 0, 0, 1, 0, 0, 0, 7, 0}, PT_INT), EFormatError);
  // Element count beyond the bytes left.
  EXPECT_THROW(load({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}, PT_STR), EFormatError);
  // Element count that does not match the dimensions.
  EXPECT_THROW(load({1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0}, PT_INT), EFormatError);
  // A zero or huge dimension.
  EXPECT_THROW(load({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, PT_INT), EFormatError);
  // Two dimensions of 65536 each give 2^32 elements, too many to accept.
  EXPECT_THROW(load({2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0}, PT_BOOL), EFormatError);
  // Negative dimension count.
  EXPECT_THROW(load({0xFF, 0xFF, 0xFF, 0xFF}, PT_INT), EFormatError);
}

// Index 0 acts as an integer variable and every other index as a flag; Get fills both fields
// whatever the type, and Set writes the field chosen by the index.
class FakeHook : public TSystemVarHook {
 public:
  uint8_t Type(int index) override { return index == 0 ? PT_INT : PT_BOOL; }
  TSysValue Get(int index, int) override {
    TSysValue v;
    v.type = Type(index);
    v.i = value;
    v.b = flag;
    return v;
  }
  void Set(int index, const TSysValue& v) override {
    if (index == 0) value = v.i;
    else flag = v.b;
  }
  int32_t value = 5;
  bool flag = true;
};

TEST(SystemParam, ConvertsThroughTheHook) {
  FakeHook hook;
  // Each system value reads and writes through the hook at its index and converts to the type the
  // hook reports.
  TParamSystem num(0, &hook), flag(1, &hook);
  EXPECT_EQ(num.GetType(), PT_INT);
  EXPECT_EQ(num.GetStr(), "5");
  EXPECT_EQ(flag.GetStr(), "TRUE");
  num.SetStr("12");
  EXPECT_EQ(hook.value, 12);
  num.SetStr("not a number");  // an unparsable text leaves the value unchanged
  EXPECT_EQ(hook.value, 12);
  num.SetFloat(3.7L);
  // A real written into the integer variable is truncated, 3.7 to 3.
  EXPECT_EQ(hook.value, 3);
  flag.SetStr("FALSE");
  EXPECT_FALSE(hook.flag);
  // With no hook the value has no type and reads as the empty text.
  TParamSystem detached(3, nullptr);
  EXPECT_EQ(detached.GetType(), PT_NONE);
  EXPECT_EQ(detached.GetStr(), "");
}

}  // namespace
}  // namespace vorn
