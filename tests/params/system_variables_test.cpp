// The 51 @-variables read and written through expressions against a scripted engine: types,
// conversions, the list-like variables and their elements, @Result and @Temp forwarding, and
// writes that are ignored.
#include <gtest/gtest.h>

#include "params/param_messages.h"
#include "params/system_variables.h"
#include "resources/date_time.h"
#include "resources/error.h"
#include "support/script_env.h"

namespace vorn {
namespace {

using testing::Outcome;
using testing::ScriptEnv;
using testing::Sj;

std::string Read(ScriptEnv& env, const std::string& expr) {
  const Outcome got = env.Eval(expr);
  EXPECT_TRUE(got.ok) << expr << ": " << got.error;
  return got.text;
}

TEST(SystemVariables, NamesTypesAndOrder) {
  ScriptEnv env;
  ASSERT_EQ(kSystemVariableCount, 51);
  struct Case {
    int index;
    const char* name;
    uint8_t type;
  } cases[] = {
      {kSysLClick, "@LClick", PT_BOOL},     {kSysMouseY, "@MouseY", PT_INT},
      {kSysParamStr, "@ParamStr", PT_STR},  {kSysPCTickCount, "@PCTickCount", PT_INT},
      {kSysFixedFonts, "@FixedFonts", PT_STR}, {kSysPi, "@Pi", PT_FLOAT},
      {kSys1Sec, "@1Sec", PT_FLOAT},        {kSysKeyRepeat, "@KeyRepeat", PT_BOOL},
      {kSysTemp, "@Temp", PT_NONE},         {kSysMidiPorts, "@MidiPorts", PT_STR},
      {kSysIsDebug, "@IsDebug", PT_BOOL},   {kSysStackCount, "@StackCount", PT_INT},
  };
  for (const Case& c : cases) {
    const TParamCollectionItem* item = env.vars.Item(c.index);
    EXPECT_EQ(item->Name(), c.name);
    EXPECT_TRUE(IsSystemVariable(*item, c.index));
    EXPECT_EQ(item->Value().GetType(), c.type) << c.name;
  }
  EXPECT_THROW(env.system.Get(kSystemVariableCount, 0), EVornError);
  EXPECT_THROW(env.system.Type(-1), EVornError);
}

// Flags read as "TRUE"/"FALSE"; integer counters wrap to 32 bits; writes reach the engine.
TEST(SystemVariables, InputClockAndScreenReads) {
  ScriptEnv env;
  env.Var("s", PT_STR);
  auto& sv = env.services;
  sv.leftClick = true;
  sv.rightHeld = true;
  sv.mouseX = 12;
  sv.mouseY = -3;
  sv.gameClock = 0xFFFFFFFFu;
  sv.tickCount = 123456;
  sv.frames = 77;
  sv.sender = Sj("ボタン");
  sv.title = Sj("題名");
  sv.stackCount = 3;
  sv.historyCount = 4;
  sv.historyMax = 100;
  sv.displayModes = 2;
  sv.displayMode = 1;
  sv.focus = "edit1";
  struct Case {
    const char* expr;
    const char* text;
  } cases[] = {
      {"@LClick", "TRUE"},      {"@RClick", "FALSE"},      {"@LPush", "FALSE"},
      {"@RPush", "TRUE"},       {"@MouseX", "12"},         {"@MouseY", "-3"},
      {"@TickCount", "-1"},     {"@PCTickCount", "123456"}, {"@UpdateCount", "77"},
      {"@Sender", "ボタン"},    {"@Title", "題名"},        {"@ScrWidth", "640"},
      {"@ScrHeight", "480"},    {"@StackCount", "3"},      {"@HistoryCount", "4"},
      {"@HistoryMaxCount", "100"}, {"@DisplayModeCount", "2"}, {"@DisplayModeIndex", "1"},
      {"@ActiveCompo", "edit1"}, {"@SoundON", "TRUE"},     {"@FullScr", "FALSE"},
      {"@CGDither", "FALSE"},   {"@IsDebug", "FALSE"},     {"@TextDelay", "50"},
      {"@Pi", "3.14159265358979"}, {"@WheelUp", "FALSE"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(env.Run(std::string("s = ") + c.expr)) << c.expr;
    EXPECT_EQ(env.Value("s").GetStr(), Sj(c.text)) << c.expr;
  }
}

TEST(SystemVariables, WritesReachTheEngineOrAreIgnored) {
  ScriptEnv env;
  auto& sv = env.services;
  sv.leftClick = true;
  ASSERT_TRUE(env.Run("@LClick = FALSE"));
  ASSERT_TRUE(env.Run("@RClick = 1"));
  ASSERT_TRUE(env.Run("@MouseX = 30"));
  ASSERT_TRUE(env.Run("@MouseY = \"40\""));
  ASSERT_TRUE(env.Run("@FullScr = TRUE"));
  ASSERT_TRUE(env.Run("@DisplayModeIndex = 2"));
  ASSERT_TRUE(env.Run("@SoundON = FALSE"));
  ASSERT_TRUE(env.Run("@CGDither = TRUE"));
  ASSERT_TRUE(env.Run("@ActiveCompo = \"edit2\""));
  ASSERT_TRUE(env.Run("@HistoryMaxCount = 9"));
  ASSERT_TRUE(env.Run("@MidiPort = \"port B\""));
  EXPECT_FALSE(sv.leftClick);
  EXPECT_TRUE(sv.rightClick);
  EXPECT_EQ(sv.calls, (std::vector<std::string>{"MoveCursorX 30", "MoveCursorY 40", "SetFullScreen 1",
                                                "SetDisplayModeIndex 2"}));
  EXPECT_FALSE(sv.sound);
  EXPECT_TRUE(sv.dither);
  EXPECT_EQ(sv.focus, "edit2");
  EXPECT_EQ(sv.historyMax, 9);
  EXPECT_EQ(sv.midiPort, "port B");
  // Values the variable manager keeps (and saves).
  ASSERT_TRUE(env.Run("@TextDelay = 20"));
  ASSERT_TRUE(env.Run("@Cursor = \"hand.cur\""));
  ASSERT_TRUE(env.Run("@SelStr = \"はい\""));
  ASSERT_TRUE(env.Run("@SelIndex = 2"));
  EXPECT_EQ(env.vars.TextDelay, 20);
  EXPECT_EQ(env.vars.Cursor, "hand.cur");
  EXPECT_EQ(env.vars.SelStr, Sj("はい"));
  EXPECT_EQ(env.vars.SelIndex, 2);
  // A text that is no number leaves an integer variable as it was.
  env.vars.Item(kSysTextDelay)->Value().SetStr("soon");
  EXPECT_EQ(env.vars.TextDelay, 20);
  // Read-only variables take writes without an error and without effect.
  for (const char* w : {"@ScrWidth = 5", "@TickCount = 5", "@Year = 5", "@IsDebug = TRUE", "@Fonts = \"x\"",
                        "@StackCount = 0", "@KeyPush = TRUE", "@ParamStr = \"x\""}) {
    EXPECT_TRUE(env.Run(w)) << w;
  }
  EXPECT_EQ(Read(env, "@ScrWidth"), "640");
  EXPECT_EQ(Read(env, "@IsDebug"), "FALSE");
}

TEST(SystemVariables, LocalDateAndTime) {
  ScriptEnv env;
  struct Case {
    int32_t y, mo, d, h, mi, s;
    const char* expect;  // @Year/@Month/@Day/@Week/@Hour/@Min/@Sec
  } cases[] = {
      {2024, 2, 29, 13, 45, 30, "2024/2/29/5/13/45/30"},
      {1899, 12, 30, 0, 0, 0, "1899/12/30/7/0/0/0"},
      {1899, 12, 29, 6, 0, 0, "1899/12/29/6/6/0/0"},  // -1.25
      {1850, 1, 6, 23, 59, 59, "1850/1/6/1/23/59/59"},
  };
  for (const Case& c : cases) {
    DateParts p;
    p.year = c.y, p.month = c.mo, p.day = c.d, p.hour = c.h, p.minute = c.mi, p.second = c.s;
    env.services.now = MsToDateTime(DateTimeToMs(p));
    const std::string got = Read(env, "@Year") + "/" + Read(env, "@Month") + "/" + Read(env, "@Day") + "/" +
                            Read(env, "@Week") + "/" + Read(env, "@Hour") + "/" + Read(env, "@Min") + "/" +
                            Read(env, "@Sec");
    EXPECT_EQ(got, c.expect);
  }
  // The constants of the date-time encoding.
  EXPECT_EQ(Read(env, "@1Hour == EncodeTime(1, 0, 0)"), "TRUE");
  EXPECT_EQ(Read(env, "@1Sec == EncodeTime(0, 0, 1)"), "TRUE");
  EXPECT_NEAR(static_cast<double>(env.vars.Item(kSys1Min)->Value().GetFloat() * 60),
              static_cast<double>(env.vars.Item(kSys1Hour)->Value().GetFloat()), 1e-18);
}

// @KeyPush, @KeyClick and @KeyRepeat: false as scalars, 258 elements (keys, then the wheel).
TEST(SystemVariables, KeyArrays) {
  ScriptEnv env;
  auto& sv = env.services;
  sv.held[13] = true;
  sv.pressed[65] = true;
  sv.repeated[40] = true;
  sv.wheelDown = true;
  struct Case {
    const char* expr;
    const char* text;  // null: the evaluation fails
  } cases[] = {
      {"@KeyPush", "FALSE"},
      {"@KeyPush[13]", "TRUE"},
      {"@KeyPush[14]", "FALSE"},
      {"@KeyClick[65]", "TRUE"},
      {"@KeyClick[13]", "FALSE"},
      {"@KeyRepeat[40]", "TRUE"},
      {"@KeyPush[256] == @WheelDown", "TRUE"},
      {"@KeyClick[256]", "TRUE"},
      {"@KeyRepeat[257] == @WheelUp", "TRUE"},
      {"GetArraySize(@KeyPush)", "258"},
      {"@KeyPush[258]", nullptr},
      {"@KeyPush[-1]", nullptr},
  };
  for (const Case& c : cases) {
    const Outcome got = env.Eval(c.expr);
    if (!c.text) {
      EXPECT_FALSE(got.ok) << c.expr;
      continue;
    }
    EXPECT_TRUE(got.ok) << c.expr << ": " << got.error;
    EXPECT_EQ(got.text, c.text) << c.expr;
  }
  // Element reads past the wheel give false; negative ones are refused.
  const TCustomParam& keys = env.vars.Item(kSysKeyPush)->Value();
  EXPECT_FALSE(keys.GetBoolAt(300));
  EXPECT_THROW(keys.GetBoolAt(-1), EVornError);
}

// @ParamStr and @MidiPorts read as the empty text; their elements are the list.
TEST(SystemVariables, ListVariables) {
  ScriptEnv env;
  env.services.params = {"a", Sj("引数")};
  EXPECT_EQ(Read(env, "@ParamCount"), "2");
  EXPECT_EQ(Read(env, "@ParamStr"), "");
  EXPECT_EQ(Read(env, "@ParamStr[0]"), "a");
  EXPECT_EQ(Read(env, "@ParamStr[1]"), Sj("引数"));
  EXPECT_EQ(Read(env, "GetArraySize(@ParamStr)"), "2");
  EXPECT_EQ(Read(env, "ArrayToString(@ParamStr, \",\")"), Sj("a,引数"));
  EXPECT_EQ(Read(env, "IndexOfStr(@ParamStr, \"引数\")"), "1");
  EXPECT_FALSE(env.Eval("@ParamStr[2]").ok);
  // Without a MIDI manager there are no ports.
  EXPECT_EQ(Read(env, "GetArraySize(@MidiPorts)"), "0");
  EXPECT_EQ(Read(env, "@MidiPorts"), "");
  env.services.midiPorts = {"port A", "port B"};
  EXPECT_EQ(Read(env, "@MidiPorts[1]"), "port B");
  EXPECT_EQ(Read(env, "GetArraySize(@MidiPorts)"), "2");
}

// Sorted in the locale order ignoring case, without duplicates, CR LF between, trimmed.
TEST(SystemVariables, FontLists) {
  ScriptEnv env;
  env.services.fonts = {"b", "A", Sj("ＭＳ ゴシック"), "a", "C", "b"};
  env.services.fixedFonts = {Sj("ＭＳ ゴシック"), "Mono"};
  EXPECT_EQ(Read(env, "@Fonts"), "A\r\nb\r\nC\r\n" + Sj("ＭＳ ゴシック"));
  EXPECT_EQ(Read(env, "@FixedFonts"), "Mono\r\n" + Sj("ＭＳ ゴシック"));
  env.services.fonts.clear();
  EXPECT_EQ(Read(env, "@Fonts"), "");
}

// @Result stands for the running call's result value; without one it is an empty value that
// takes no writes.
TEST(SystemVariables, ResultForwardsToTheCallFrame) {
  ScriptEnv env;
  env.Var("s", PT_STR);
  EXPECT_EQ(Read(env, "GetVarType(@Result)"), "0");
  EXPECT_EQ(Read(env, "@Result"), "");
  EXPECT_TRUE(env.Run("@Result = 5"));
  EXPECT_TRUE(env.Run("s = @Result ++ \"!\""));
  EXPECT_EQ(env.Value("s").GetStr(), "!");
  env.services.result = CreateParam(PT_INT);
  ASSERT_TRUE(env.Run("@Result = 7"));
  EXPECT_EQ(env.services.result->GetInt(), 7);
  EXPECT_EQ(Read(env, "GetVarType(@Result)"), "1");
  ASSERT_TRUE(env.Run("SetArray(@Result, 3)"));
  const Outcome element = env.Eval("@Result[2] = 9");
  ASSERT_TRUE(element.ok) << element.error;
  EXPECT_EQ(env.services.result->GetIntAt(2), 9);
  EXPECT_EQ(Read(env, "GetArraySize(@Result)"), "3");
}

// @Temp stands for the variable AssignTemp named, looked up again on every access; never
// for itself.
TEST(SystemVariables, TempForwardsAndNeverToItself) {
  ScriptEnv env;
  env.Var("x", PT_INT);
  env.Var("y", PT_STR);
  EXPECT_EQ(Read(env, "@Temp"), "");
  EXPECT_EQ(Read(env, "GetArraySize(@Temp)"), "1");
  EXPECT_TRUE(env.Run("@Temp = 3"));  // nothing to write into
  EXPECT_EQ(Read(env, "AssignTemp(\"x\")"), "TRUE");
  ASSERT_TRUE(env.Run("@Temp = 41"));
  ASSERT_TRUE(env.Run("@Temp = @Temp + 1"));
  EXPECT_EQ(env.Value("x").GetInt(), 42);
  EXPECT_EQ(Read(env, "GetVarType(@Temp)"), "1");
  for (const char* self : {"AssignTemp(\"@Temp\")", "AssignTemp(\"@TEMP\")", "AssignTemp(\"nothing\")"}) {
    EXPECT_EQ(Read(env, self), "FALSE") << self;
    EXPECT_EQ(Read(env, "@Temp"), "42") << self;
  }
  // Resolved again on every access: a new x is found; a name that leads back to @Temp (from a
  // save made elsewhere) stands for nothing.
  env.vars.DeleteVariable(env.vars.FindVariable("x"));
  EXPECT_EQ(Read(env, "@Temp"), "");
  env.Var("x", PT_STR)->Value().SetStr("again");
  EXPECT_EQ(Read(env, "@Temp"), "again");
  env.vars.TempName = "@Temp";
  EXPECT_EQ(Read(env, "@Temp"), "");
  EXPECT_EQ(Read(env, "AssignTemp(\"@Result\")"), "TRUE");
  EXPECT_EQ(Read(env, "GetVarType(@Temp)"), "0");
}

}  // namespace
}  // namespace vorn
