// The system functions of the expression language, family by family: exact texts and values
// (Shift-JIS texts written here in UTF-8 and converted), argument bounds, the functions that
// write their arguments, and the calls that must fail the evaluation.
#include <gtest/gtest.h>

#include <cmath>

#include "params/param_messages.h"
#include "params/system_function_table.h"
#include "support/script_env.h"

namespace vorn {
namespace {

using testing::Outcome;
using testing::ScriptEnv;
using testing::Sj;

// An expression, the type of its result and the result's text; a null text means the call
// must fail (the evaluation ends without a result).
struct Row {
  const char* expr;
  uint8_t type;
  const char* text;
};

void CheckRows(ScriptEnv& env, std::initializer_list<Row> rows) {
  for (const Row& row : rows) {
    const Outcome got = env.Eval(row.expr);
    if (!row.text) {
      EXPECT_FALSE(got.ok) << row.expr << " gave " << got.text;
      EXPECT_TRUE(got.text.empty()) << row.expr;
      continue;
    }
    EXPECT_TRUE(got.ok) << row.expr << ": " << got.error;
    EXPECT_EQ(got.type, row.type) << row.expr;
    EXPECT_EQ(got.text, Sj(row.text)) << row.expr;
  }
}

TEST(StringFunctions, ValuesAndTexts) {
  ScriptEnv env;
  CheckRows(env, {
      {"IntToStr(42)", PT_STR, "42"},
      {"IntToStr(-5, 3)", PT_STR, "-005"},
      {"IntToStr(-2147483647 - 1, 12)", PT_STR, "-002147483648"},
      {"IntToStr(7, \"\")", PT_STR, "7"},
      {"IntToStr(7, \"2\")", PT_STR, "07"},
      {"IntToStr(5, -3)", PT_STR, nullptr},       // "%.-3d" is no format
      {"IntToStr(5, \"x\")", PT_STR, nullptr},    // nor is "%.xd"
      {"IntToStr(5, 100000000)", PT_STR, nullptr},  // digit counts are capped
      {"IntToHex(-1, 2)", PT_STR, "FFFFFFFF"},
      {"IntToHex(255, 4)", PT_STR, "00FF"},
      {"IntToHex(10, -4)", PT_STR, "A"},
      {"IntToHex(1, 2000000000)", PT_STR, nullptr},
      {"Length(\"あa\")", PT_INT, "3"},
      {"JLength(\"あa\")", PT_INT, "2"},
      {"Copy(\"abcdef\", 2, 3)", PT_STR, "bcd"},
      {"Copy(\"abc\", 0, 2)", PT_STR, "ab"},
      {"Copy(\"abc\", 2)", PT_STR, "bc"},
      {"Copy(\"abc\", 4, 1)", PT_STR, ""},
      {"Copy(\"abc\", 2, -1)", PT_STR, ""},
      {"Copy(\"abc\", 2, 100)", PT_STR, "bc"},
      {"JCopy(\"あいうえ\", 2, 2)", PT_STR, "いう"},
      {"JCopy(\"あいう\", 0, 2)", PT_STR, "あ"},
      {"JCopy(\"あいう\", -2147483647 - 1, 5)", PT_STR, ""},
      {"JCopy(\"あいう\", 2)", PT_STR, "いう"},
      {"CompareStr(\"abc\", \"abd\")", PT_INT, "-1"},
      {"CompareStr(\"b\", \"a\")", PT_INT, "1"},
      {"CompareStr(\"ab\", \"abcd\")", PT_INT, "-2"},
      {"CompareStr(\"あ\", \"い\")", PT_INT, "-2"},
      {"CompareStr(\"x\", \"x\")", PT_INT, "0"},
      {"CompareText(\"apple\", \"BANANA\")", PT_INT, "-1"},
      {"CompareText(\"ABC\", \"abc\")", PT_INT, "0"},
      {"CompareText(\"b\", \"A\")", PT_INT, "1"},
      {"Pos(\"cd\", \"abcdcd\")", PT_INT, "3"},
      {"Pos(\"\", \"abc\")", PT_INT, "0"},
      {"Pos(\"z\", \"abc\")", PT_INT, "0"},
      {"JPos(\"う\", \"あいう\")", PT_INT, "3"},
      {"Trim(\"  a b \")", PT_STR, "a b"},
      {"JTrim(\"　a　\")", PT_STR, "a"},
      {"LowerCase(\"AbＡア\")", PT_STR, "abＡア"},  // ア's trail byte is 'A'
      {"UpperCase(\"aあz\")", PT_STR, "AあZ"},
      {"StringOfChar(\"ab\", 3)", PT_STR, "ababab"},
      {"StringOfChar(\"x\", 0)", PT_STR, ""},
      {"StringOfChar(\"x\", -5)", PT_STR, ""},
      {"StringOfChar(\"ab\", 2000000000)", PT_STR, nullptr},  // repeat counts are capped
      {"StringReplace(\"aXbxc\", \"x\", \"-\")", PT_STR, "aXb-c"},
      {"StringReplace(\"axbxc\", \"x\", \"-\")", PT_STR, "a-bxc"},
      {"StringReplace(\"aXbxc\", \"x\", \"-\", TRUE, TRUE)", PT_STR, "a-b-c"},
      {"StringReplace(\"abc\", \"\", \"z\", TRUE)", PT_STR, "abc"},
      {"StringReplace(\"ア\", \"A\", \"z\", TRUE, TRUE)", PT_STR, "ア"},  // never inside a character
      {"HanToZen(\"ｶﾞA\")", PT_STR, "ガＡ"},
      {"ZenToHan(\"ガＡ\")", PT_STR, "ｶﾞA"},
      {"AddDelimiter(\",\", \"x\")", PT_STR, "x,"},
      {"AddDelimiter(\",\", \"\")", PT_STR, ""},
      {"StrToIntDef(\"0x1F\", 5)", PT_INT, "31"},
      {"StrToIntDef(\"$10\", 5)", PT_INT, "16"},
      {"StrToIntDef(\"abc\", 5)", PT_INT, "5"},
      {"StrToFloatDef(\"2.5\", 0)", PT_FLOAT, "2.5"},
      {"StrToFloatDef(\"x\", 1.5)", PT_FLOAT, "1.5"},
      {"Chr(65)", PT_STR, "A"},
      {"Chr(321)", PT_STR, "A"},
      {"Ord(\"あ\")", PT_INT, "130"},
      {"Ord(\"\")", PT_INT, "0"},
  });
}

// A text cut inside a two-byte character ends in a lone lead byte; FixStr drops it and keeps
// complete characters, also one whose trail byte is '\'.
TEST(StringFunctions, FixStrDropsOnlyADanglingLeadByte) {
  ScriptEnv env;
  env.Var("s", PT_STR);
  struct Case {
    std::string text, fixed;
  } cases[] = {
      {"ab\x82\xa0", "ab\x82\xa0"},      // ends in あ
      {"ab\x82", "ab"},                  // あ cut after its lead byte
      {"\x82\xa0\x82", "\x82\xa0"},      // あ, then a lone lead
      {"\x95\x5c", "\x95\x5c"},          // 表, whose trail byte is '\': complete
      {"\x81\x81\x81", "\x81\x81"},      // ＝ then a lone lead (0x81 is both lead and trail)
      {"\x82", ""},                      // a single lone lead byte goes too
      {"", ""},
  };
  for (const Case& c : cases) {
    env.Value("s").SetStr(c.text);
    const Outcome got = env.Eval("FixStr(s)");
    EXPECT_EQ(got.text, c.fixed) << "FixStr of " << c.text.size() << " bytes";
  }
}

// 表 is 0x95 0x5C: its trail byte is '\' and must never count as a folder delimiter.
TEST(StringFunctions, FileNamesKeepTwoByteCharacters) {
  ScriptEnv env;
  CheckRows(env, {
      {R"(ExtractFilePath("dir\\表"))", PT_STR, "dir\\"},
      {R"(ExtractFileName("dir\\表"))", PT_STR, "表"},
      {R"(ExtractFilePath("表"))", PT_STR, ""},
      {R"(ExtractFilePath("c:file"))", PT_STR, "c:"},
      {R"(ExtractFileName("c:file"))", PT_STR, "file"},
      {R"(ExtractFileExt("x\\y.tar.gz"))", PT_STR, ".gz"},
      {R"(ExtractFileExt("a.b\\c"))", PT_STR, ""},
      {R"(ChangeFileExt("a.txt", ".bmp"))", PT_STR, "a.bmp"},
      {R"(ChangeFileExt("a", ".bmp"))", PT_STR, "a.bmp"},
      {R"(ChangeFileExt("d.x\\a", ".c"))", PT_STR, "d.x\\a.c"},
      {R"(IsPathDelimiter("a\\b", 2))", PT_BOOL, "TRUE"},
      {R"(IsPathDelimiter("表", 2))", PT_BOOL, "FALSE"},
      {R"(IsPathDelimiter("a", 5))", PT_BOOL, "FALSE"},
      {R"(IsPathDelimiter("a\\", 0))", PT_BOOL, "FALSE"},
      {R"(AddBackSlash(""))", PT_STR, "\\"},
      {R"(AddBackSlash("a\\"))", PT_STR, "a\\"},
      {R"(AddBackSlash("表"))", PT_STR, "表\\"},
      {R"(IsDelimiter(",;", "a,b", 2))", PT_BOOL, "TRUE"},
      {R"(IsDelimiter(",;", "a,b", 1))", PT_BOOL, "FALSE"},
      {R"(IsDelimiter("\\", "表", 2))", PT_BOOL, "FALSE"},
      {R"(IsDelimiter("a", "abc", 0))", PT_BOOL, "FALSE"},
  });
}

// Delete, Insert and their J-forms write into the variable they are given; the call's own
// value stays empty, and a constant argument takes no change.
TEST(StringFunctions, EditingFunctionsWriteTheirVariable) {
  ScriptEnv env;
  env.Var("s", PT_STR);
  env.Var("r", PT_STR);
  struct Case {
    const char* start;
    const char* call;
    const char* after;
  } cases[] = {
      {"abcd", "r = Delete(s, 2)", "a"},
      {"abcd", "r = Delete(s, 2, 2)", "ad"},
      {"abcd", "r = Delete(s, 0, 2)", "abcd"},
      {"abcd", "r = Delete(s, 5)", "abcd"},
      {"abcd", "r = Delete(s, 2, -1)", "abcd"},
      {"あいう", "r = JDelete(s, 2, 1)", "あう"},
      {"あいう", "r = JDelete(s, 2)", "あ"},
      {"あいう", "r = JDelete(s, 0, 1)", "あいう"},
      {"ac", "r = Insert(\"b\", s, 2)", "abc"},
      {"ac", "r = Insert(\"b\", s, -3)", "bac"},
      {"ac", "r = Insert(\"b\", s, 99)", "acb"},
      {"あう", "r = JInsert(\"い\", s, 2)", "あいう"},
      {"あう", "r = JInsert(\"い\", s, 9)", "あうい"},
  };
  for (const Case& c : cases) {
    env.Value("s").SetStr(Sj(c.start));
    env.Value("r").SetStr("old");
    ASSERT_TRUE(env.Run(c.call)) << c.call;
    EXPECT_EQ(env.Value("s").GetStr(), Sj(c.after)) << c.call;
    EXPECT_EQ(env.Value("r").GetStr(), "") << c.call;
  }
  // A constant is not a variable: the same expression gives the same answer every time.
  env.Value("r").SetStr("");
  EXPECT_TRUE(env.Run("r = Length(Delete(\"abcd\", 2)) ++ Copy(\"abcd\", 1)"));
  EXPECT_EQ(env.Value("r").GetStr(), "0abcd");
}

TEST(NumberFunctions, ValuesAndFailures) {
  ScriptEnv env;
  CheckRows(env, {
      {"Int(2.9)", PT_INT, "2"},
      {"Int(-2.9)", PT_INT, "-2"},
      {"Int(4294967298.5)", PT_INT, "2"},  // the low 32 bits of the truncation
      {"Int(1e30)", PT_INT, nullptr},
      {"Float(3)", PT_FLOAT, "3"},
      {"Abs(-7)", PT_INT, "7"},
      {"Abs(-2147483647 - 1)", PT_INT, "-2147483648"},
      {"Fabs(-1.5)", PT_FLOAT, "1.5"},
      {"Sin(0)", PT_FLOAT, "0"},
      {"Cos(0)", PT_FLOAT, "1"},
      {"ArcSin(2)", PT_FLOAT, nullptr},  // no real result
      {"ArcTan2(0, -1)", PT_FLOAT, "3.14159265358979"},
      {"Hypot(3, 4)", PT_FLOAT, "5"},
      {"Min(3, -2)", PT_INT, "-2"},
      {"Max(3, -2)", PT_INT, "3"},
      {"Fmin(1.5, 2)", PT_FLOAT, "1.5"},
      {"Fmax(1.5, 2)", PT_FLOAT, "2"},
      {"Not(TRUE)", PT_BOOL, "FALSE"},
      {"Not(\"TRUE\")", PT_BOOL, "FALSE"},
      {"Not(0)", PT_BOOL, "TRUE"},
  });
}

// Random draws from the engine's generator; nothing lies below 0 or less, so that gives 0.
TEST(NumberFunctions, RandomUsesTheEngineGenerator) {
  ScriptEnv env;
  env.services.randomValue = 1234;
  CheckRows(env, {
      {"Random(10)", PT_INT, "4"},
      {"Random(1)", PT_INT, "0"},
      {"Random(0)", PT_INT, "0"},
      {"Random(-5)", PT_INT, "0"},
      {"Random(-2147483647 - 1)", PT_INT, "0"},
  });
}

// Dates count days from 1899-12-30 (day 0, a Saturday); before it the whole part counts back
// while the fraction is still the time of day.
TEST(DateFunctions, AroundTheEpochAndBefore) {
  ScriptEnv env;
  CheckRows(env, {
      {"EncodeDate(1899, 12, 30)", PT_FLOAT, "0"},
      {"EncodeDate(1899, 12, 29)", PT_FLOAT, "-1"},
      {"EncodeDate(1900, 1, 1)", PT_FLOAT, "2"},
      {"EncodeDate(2000, 2, 29)", PT_FLOAT, "36585"},
      {"EncodeDate(1, 1, 1)", PT_FLOAT, "-693593"},
      {"EncodeDate(9999, 12, 31)", PT_FLOAT, "2958465"},
      {"EncodeDate(1900, 2, 29)", PT_FLOAT, nullptr},
      {"EncodeDate(2001, 13, 1)", PT_FLOAT, nullptr},
      {"EncodeDate(0, 1, 1)", PT_FLOAT, nullptr},
      {"EncodeTime(12, 0, 0)", PT_FLOAT, "0.5"},
      {"EncodeTime(24, 0, 0)", PT_FLOAT, nullptr},
      {"EncodeTime(0, 60, 0)", PT_FLOAT, nullptr},
      {"EncodeTime(0, 0, -1)", PT_FLOAT, nullptr},
      {"GetYear(0)", PT_INT, "1899"},
      {"GetMonth(0)", PT_INT, "12"},
      {"GetDay(0)", PT_INT, "30"},
      {"GetDay(0 - 1.25)", PT_INT, "29"},
      {"GetHour(0 - 1.25)", PT_INT, "6"},
      {"GetDay(0 - 0.5)", PT_INT, "30"},
      {"GetHour(0 - 0.5)", PT_INT, "12"},
      {"GetYear(0 - 693593)", PT_INT, "1"},
      {"GetYear(0 - 693594)", PT_INT, nullptr},
      {"GetYear(2958466)", PT_INT, nullptr},
      {"GetWeek(0)", PT_INT, "7"},
      {"GetWeek(1)", PT_INT, "1"},
      {"GetWeek(0 - 1)", PT_INT, "6"},
      {"GetWeek(0 - 1.5)", PT_INT, "6"},
      {"GetWeek(0 - 7)", PT_INT, "7"},
      {"GetWeek(0 - 8)", PT_INT, "6"},
      {"GetWeek(0 - 693593)", PT_INT, "2"},  // 0001-01-01 was a Monday
      {"GetWeekStr(EncodeDate(2024, 1, 1))", PT_STR, "Monday"},
      {"GetWeekJStr(EncodeDate(2024, 1, 1))", PT_STR, "月"},
      {"GetWeekJStr(0)", PT_STR, "土"},
      {"GetWeekStr(0 - 1)", PT_STR, "Friday"},
      {"GetMin(EncodeTime(13, 45, 30))", PT_INT, "45"},
      {"GetSec(EncodeTime(13, 45, 30))", PT_INT, "30"},
      // A time that rounds up to 24:00 is midnight of the next day.
      {"GetDay(1.999999999999)", PT_INT, "1"},
      {"GetHour(1.999999999999)", PT_INT, "0"},
      {"GetDay(0 - 1.999999999999)", PT_INT, "30"},
  });
}

TEST(DateFunctions, DecodeWritesItsVariables) {
  ScriptEnv env;
  for (const char* name : {"y", "m", "d"}) env.Var(name, PT_INT);
  ASSERT_TRUE(env.Run("DecodeDate(EncodeDate(2024, 2, 29) + 0.75, y, m, d)"));
  EXPECT_EQ(env.Value("y").GetInt(), 2024);
  EXPECT_EQ(env.Value("m").GetInt(), 2);
  EXPECT_EQ(env.Value("d").GetInt(), 29);
  ASSERT_TRUE(env.Run("DecodeTime(0 - 2.75 - EncodeTime(0, 0, 1), y, m, d)"));
  EXPECT_EQ(env.Value("y").GetInt(), 18);
  EXPECT_EQ(env.Value("m").GetInt(), 0);
  EXPECT_EQ(env.Value("d").GetInt(), 1);
  ASSERT_TRUE(env.Run("DecodeDate(0 - 1.25, y, m, d)"));
  EXPECT_EQ(env.Value("d").GetInt(), 29);
  // A value that is no date writes nothing.
  EXPECT_FALSE(env.Run("DecodeDate(9000000, y, m, d)"));
  EXPECT_EQ(env.Value("d").GetInt(), 29);
}

// The dimension sizes count from the last (fastest-varying) dimension.
TEST(ArrayFunctions, SizesDimensionsAndFills) {
  ScriptEnv env;
  env.Var("a", PT_INT);
  env.Var("n", PT_INT);
  ASSERT_TRUE(env.Run("SetArray(a, 3, 5)"));
  CheckRows(env, {
      {"GetArraySize(a)", PT_INT, "15"},
      {"GetArraySize(a, 0)", PT_INT, "5"},
      {"GetArraySize(a, 1)", PT_INT, "3"},
      {"GetArraySize(a, 2)", PT_INT, "1"},
      {"GetArraySize(a, -1)", PT_INT, "1"},
      {"GetArraySize(a, -2147483647 - 1)", PT_INT, "1"},
      {"GetArraySize(n)", PT_INT, "1"},
  });
  ASSERT_TRUE(env.Run("FillMem(a, \"7\")"));
  EXPECT_EQ(env.Value("a").GetIntAt(14), 7);
  // Sizes whose product overflows 32 bits are refused and the array stays as it was.
  const Outcome huge = env.Eval("SetArray(a, 65536, 65536, 2)");
  EXPECT_FALSE(huge.ok);
  EXPECT_EQ(huge.error, Sj("配列の要素数[65536,65536,2]が不正です"));
  EXPECT_EQ(env.Value("a").GetCount(), 15);
  EXPECT_FALSE(env.Run("SetArray(a, 2, 0)"));
  EXPECT_EQ(env.Value("a").GetCount(), 15);
  // A number constant names no variable (a string literal is held in a temporary variable).
  EXPECT_EQ(env.Eval("GetArraySize(5)").error, params_text::kMsgGetArraySizeNoVar);
  EXPECT_EQ(env.Eval("GetArraySize(\"a\")").text, "1");
  EXPECT_EQ(env.Eval("SetArray(3, 2)").error, params_text::kMsgSetArrayNoVar);
  EXPECT_EQ(env.Eval("FillMem(1, 2)").error, params_text::kMsgFillMemNoVar);
  EXPECT_EQ(env.Eval("CopyMem(a, 2)").error, params_text::kMsgCopyMemNoVar);
}

TEST(ArrayFunctions, CopyMemNeedsTheSameType) {
  ScriptEnv env;
  env.Var("a", PT_INT);
  env.Var("b", PT_INT);
  env.Var("s", PT_STR);
  ASSERT_TRUE(env.Run("SetArray(b, 2, 2)"));
  ASSERT_TRUE(env.Run("FillMem(b, 3)"));
  ASSERT_TRUE(env.Run("CopyMem(a, b)"));
  EXPECT_EQ(env.Value("a").GetDimCount(), 2);
  EXPECT_EQ(env.Value("a").GetIntAt(3), 3);
  EXPECT_EQ(env.Eval("CopyMem(s, b)").error, params_text::kMsgCopyMemType);
  ASSERT_TRUE(env.Run("CopyMem(a, a)"));
  EXPECT_EQ(env.Value("a").GetCount(), 4);
}

TEST(ArrayFunctions, TextsAndLines) {
  ScriptEnv env;
  env.Var("a", PT_STR);
  env.Var("i", PT_INT);
  struct Case {
    const char* call;
    std::vector<std::string> elements;
    bool scalar;
  } cases[] = {
      {R"(StringToArray("a,b;c", a, ",;"))", {"a", "b", "c"}, false},
      {R"(StringToArray("a,,b", a, ","))", {"a", "", "b"}, false},
      {R"(StringToArray("a,", a, ","))", {"a"}, false},
      {R"(StringToArray("", a, ","))", {""}, true},
      {R"(StringToArray("", a))", {""}, true},
      {"StringToArray(\"l1\\nl2\\n\\nl4\\n\", a)", {"l1", "l2", "", "l4"}, false},
      {"StringToArray(\"あ\\nい\", a)", {"あ", "い"}, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(env.Run(c.call)) << c.call;
    TCustomParam& a = env.Value("a");
    ASSERT_EQ(a.GetCount(), static_cast<int>(c.elements.size())) << c.call;
    for (size_t k = 0; k < c.elements.size(); ++k) EXPECT_EQ(a.GetStrAt(static_cast<int>(k)), Sj(c.elements[k])) << c.call;
    EXPECT_EQ(a.Dims().empty(), c.scalar) << c.call;
  }
  // CR, LF and CR LF all end a line.
  env.Value("a").SetStr("x\ry\r\nz\n");
  ASSERT_TRUE(env.Run("StringToArray(a, a)"));
  EXPECT_EQ(env.Eval("ArrayToString(a, \"|\")").text, "x|y|z");
  EXPECT_EQ(env.Eval("ArrayToString(a)").text, "x\r\ny\r\nz");
  // Pieces converted to the array's type.
  ASSERT_TRUE(env.Run("StringToArray(\"4 5 x\", i, \" \")"));
  EXPECT_EQ(env.Eval("ArrayToString(i, \",\")").text, "4,5,0");
  CheckRows(env, {
      {"IndexOfStr(a, \"y\")", PT_INT, "1"},
      {"IndexOfStr(a, \"Y\")", PT_INT, "-1"},
      {"IndexOfStr(a, \"Y\", FALSE)", PT_INT, "1"},
      {"IndexOfStr(a, \"Z\", FALSE, TRUE)", PT_INT, "2"},
      {"ArrayToString(\"one\")", PT_STR, "one"},
  });
}

TEST(ArrayFunctions, SortOrders) {
  ScriptEnv env;
  env.Var("a", PT_STR);
  env.Var("n", PT_INT);
  struct Case {
    const char* fill;
    const char* sort;
    const char* sorted;
  } cases[] = {
      {"b,A,a,B,あ", "SortStr(a)", "a,A,b,B,あ"},  // case-blind first, lower case first
      {"b,A,a,B", "SortStr(a, TRUE)", "B,b,A,a"},
      {"10,9,-1,2.5", "SortStr(a)", "-1,10,2.5,9"},
      {"10,9,-1,2.5", "SortStr(a, FALSE, TRUE)", "-1,2.5,9,10"},
      {"10,9,-1,2.5", "SortStr(a, TRUE, TRUE)", "10,9,2.5,-1"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(env.Run(std::string("StringToArray(\"") + c.fill + "\", a, \",\")"));
    ASSERT_TRUE(env.Run(c.sort)) << c.sort;
    EXPECT_EQ(env.Eval("ArrayToString(a, \",\")").text, Sj(c.sorted)) << c.sort;
  }
  ASSERT_TRUE(env.Run("StringToArray(\"10,9,100\", n, \",\")"));
  ASSERT_TRUE(env.Run("SortStr(n)"));  // text order of an integer array
  EXPECT_EQ(env.Eval("ArrayToString(n, \",\")").text, "10,100,9");
}

// AddArray, InsertArray, DeleteArray and CopyArray; the same array given twice acts on a
// snapshot of it.
TEST(ArrayFunctions, GrowShrinkAndCopy) {
  ScriptEnv env;
  env.Var("a", PT_INT);
  env.Var("b", PT_STR);
  env.Var("m", PT_INT);
  env.Var("r", PT_INT);
  env.Var("f", PT_BOOL);
  struct Case {
    const char* a;
    const char* call;
    int32_t result;
    const char* after;
  } cases[] = {
      {"1,2", "r = AddArray(a, a)", 4, "1,2,1,2"},
      {"1,2", "r = AddArray(a, b)", 4, "1,2,7,0"},
      {"1,2", "r = InsertArray(a, -4, b)", 4, "7,0,1,2"},
      {"1,2", "r = InsertArray(a, 1, a)", 4, "1,1,2,2"},
      {"1,2", "r = InsertArray(a, 99, b)", 4, "1,2,7,0"},
      {"1,2,3", "r = DeleteArray(a, 5, 1)", 2, "1,2"},
      {"1,2,3", "r = DeleteArray(a, -1, 2)", 1, "3"},
      {"1,2,3", "r = DeleteArray(a, 1, 99)", 1, "1"},
      {"1,2,3", "r = DeleteArray(a, 1, -1)", 3, "1,2,3"},
      {"1,2", "r = AddArray(a, m)", 2, "1,2"},  // m has two dimensions
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(env.Run(std::string("StringToArray(\"") + c.a + "\", a, \",\")"));
    ASSERT_TRUE(env.Run("StringToArray(\"7,x\", b, \",\")"));
    ASSERT_TRUE(env.Run("SetArray(m, 2, 2)"));
    env.Value("r").SetInt(-99);
    ASSERT_TRUE(env.Run(c.call)) << c.call;
    EXPECT_EQ(env.Value("r").GetInt(), c.result) << c.call;
    EXPECT_EQ(env.Eval("ArrayToString(a, \",\")").text, c.after) << c.call;
  }
  // Deleting every element would leave an empty array: the size error, a unchanged.
  ASSERT_TRUE(env.Run("StringToArray(\"1,2,3\", a, \",\")"));
  env.Value("r").SetInt(-99);
  EXPECT_FALSE(env.Run("r = DeleteArray(a, 0, 3)"));
  EXPECT_EQ(env.Value("r").GetInt(), -99);
  EXPECT_EQ(env.Eval("ArrayToString(a, \",\")").text, "1,2,3");
  // CopyArray takes the other's shape and converts its elements; a scalar gives [1].
  ASSERT_TRUE(env.Run("f = CopyArray(a, m)"));
  EXPECT_TRUE(env.Value("f").GetBool());
  EXPECT_EQ(env.Value("a").GetDimCount(), 2);
  ASSERT_TRUE(env.Run("CopyArray(a, r)"));
  EXPECT_EQ(env.Value("a").GetDimCount(), 1);
  EXPECT_EQ(env.Value("a").Dims(), std::vector<int32_t>{1});
  ASSERT_TRUE(env.Run("CopyArray(a, a)"));
  EXPECT_EQ(env.Value("a").GetCount(), 1);
}

TEST(ArrayFunctions, LoadTextFileReadsAllowedFiles) {
  ScriptEnv env;
  env.Var("a", PT_STR);
  env.Var("f", PT_BOOL);
  env.services.files[Sj("文.txt")] = Sj("一\r\n二\n");
  env.services.files["empty.txt"] = "";
  ASSERT_TRUE(env.Run("f = LoadTextFile(a, \"文.txt\")"));
  EXPECT_TRUE(env.Value("f").GetBool());
  EXPECT_EQ(env.Eval("ArrayToString(a, \",\")").text, Sj("一,二"));
  // A file that is missing (or refused) or holds no line leaves the array alone.
  for (const char* name : {"missing.txt", "empty.txt"}) {
    ASSERT_TRUE(env.Run(std::string("f = LoadTextFile(a, \"") + name + "\")"));
    EXPECT_FALSE(env.Value("f").GetBool()) << name;
    EXPECT_EQ(env.Value("a").GetCount(), 2) << name;
  }
}

TEST(VariableFunctions, ExistenceTypesAndTheStack) {
  ScriptEnv env;
  env.Var("x", PT_FLOAT);
  env.Var("s", PT_STR);
  CheckRows(env, {
      {"VarExists(\"x\")", PT_BOOL, "TRUE"},
      {"VarExists(\"X\")", PT_BOOL, "TRUE"},
      {"VarExists(\"@MouseX\")", PT_BOOL, "TRUE"},
      {"VarExists(\"nothing\")", PT_BOOL, "FALSE"},
      {"GetVarType(x)", PT_INT, "2"},
      {"GetVarType(s)", PT_INT, "4"},
      {"GetVarType(1)", PT_INT, "1"},
      {"GetVarType(\"1\")", PT_INT, "4"},
      {"GetVarType(TRUE)", PT_INT, "3"},
      {"GetVarType(@MouseX)", PT_INT, "1"},
      {"GetVarType(@Temp)", PT_INT, "0"},
  });
  env.Value("x").SetFloat(1.5L);
  env.Value("s").SetStr("x");
  // PushVar takes names; a variable argument gives its value as the name.
  ASSERT_TRUE(env.Run("PushVar(s, \"s\")"));
  ASSERT_TRUE(env.Run("x = 9"));
  ASSERT_TRUE(env.Run("s = \"changed\""));
  const Outcome pop = env.Eval("PopVar()");
  EXPECT_EQ(pop.text, "TRUE");
  EXPECT_EQ(env.Value("x").GetFloat(), 1.5L);
  EXPECT_EQ(env.Value("s").GetStr(), "x");
  EXPECT_EQ(env.Eval("PopVar()").text, "TRUE");  // an empty stack changes nothing
}

TEST(VariableFunctions, DeleteStackAsksTheInterpreter) {
  ScriptEnv env;
  env.services.stackCount = 2;
  CheckRows(env, {
      {"DeleteStack(2)", PT_BOOL, "FALSE"},
      {"DeleteStack(1)", PT_BOOL, "TRUE"},
      {"DeleteStack(-1)", PT_BOOL, "FALSE"},
  });
  EXPECT_EQ(env.services.stackCount, 1);
}

// Calc compiles and runs a text with its own compiler; a text that does not compile changes
// nothing and gives the empty text.
TEST(VariableFunctions, Calc) {
  ScriptEnv env;
  env.Var("x", PT_INT);
  env.Var("r", PT_STR);
  env.Value("x").SetInt(5);
  CheckRows(env, {
      {"Calc(\"x = 1 +\")", PT_STR, ""},
      {"Calc(\"  \")", PT_STR, ""},
  });
  EXPECT_EQ(env.Value("x").GetInt(), 5);
  CheckRows(env, {{"Calc(\"x = 2\")", PT_STR, "TRUE"}});
  EXPECT_EQ(env.Value("x").GetInt(), 2);
  // Calls run from the last one written to the first: IntToStr sees x before Calc changes it.
  ASSERT_TRUE(env.Run("r = Calc(\"x = x * 10\") ++ IntToStr(x)"));
  EXPECT_EQ(env.Value("r").GetStr(), "TRUE2");
  EXPECT_EQ(env.Value("x").GetInt(), 20);
}

// A text that runs Calc on itself through a variable would nest without end: the nesting stops
// at the evaluation depth limit. Every level counts itself with a Calc of its own one level
// deeper, which at the two deepest levels fails, so all but those count (the test's own
// evaluation is the first level); the outer call still reports TRUE.
TEST(VariableFunctions, CalcNestingIsBounded) {
  ScriptEnv env;
  env.Var("n", PT_INT);
  env.Var("s", PT_STR);
  env.Var("t", PT_STR);
  env.Var("r", PT_STR);
  env.Value("s").SetStr("t = Calc(\"n = n + 1\") ++ Calc(s)");
  ASSERT_TRUE(env.Run("r = Calc(s)"));
  EXPECT_EQ(env.Value("r").GetStr(), "TRUE");
  EXPECT_EQ(env.Value("n").GetInt(), TParamCollection::kMaxEvaluationDepth - 2);
  // The limit counts nesting, not calls: Calc runs again afterwards.
  ASSERT_TRUE(env.Run("r = Calc(\"n = 0\")"));
  EXPECT_EQ(env.Value("n").GetInt(), 0);
}

// Every function of this library is registered; the table's bounds are those the compiler
// checks.
TEST(FunctionTable, ThisLibraryImplementsItsFunctions) {
  TSysFuncMan man;
  const char* later[] = {"GetProp", "SetProp", "Exists", "GetCheck", "SetCheck", "GetSaveCaption", "ListCompo",
                         "ToClientX", "ToClientY", "ToScreenX", "ToScreenY", "IndexOfMenu", "GetDisplayMode",
                         "InPrimary", "FileExists", "SetWallPaper", "GetEnabled", "SetEnabled", "ListSaveCaption",
                         "OpenUrl", "SaveScreen", "GetVisible", "SetVisible", "GetHistoryCount",
                         "GetHistoryMaxCount", "SetHistoryMaxCount", "GetGroupIndex", "GetSelected", "SetSelected",
                         "SelectOpenFile", "SelectSaveFile", "SelectDirectory", "ExtractFile", "InCabinet",
                         "CopyFile"};
  int expectedHere = 0;
  for (int i = 0; i < kSystemFunctionCount; ++i) {
    const std::string name = kSystemFunctions[static_cast<size_t>(i)].Name;
    bool elsewhere = name.rfind("DB", 0) == 0;
    for (const char* n : later) elsewhere = elsewhere || name == n;
    EXPECT_EQ(man.Implemented(i), !elsewhere) << name;
    expectedHere += elsewhere ? 0 : 1;
  }
  EXPECT_EQ(expectedHere, 161 - 35 - 40);
}

}  // namespace
}  // namespace vorn
