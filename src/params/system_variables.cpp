// The @-variables: one type per position, reads and writes answered from engine state.
#include "params/system_variables.h"

#include <algorithm>
#include <array>
#include <numbers>

#include "params/param_collection.h"
#include "params/param_messages.h"
#include "params/text_collation.h"
#include "resources/date_time.h"
#include "resources/error.h"

namespace vorn {

namespace {

// Type of each system variable; @Result and @Temp take the type of what they stand for.
constexpr std::array<uint8_t, kSystemVariableCount> kTypes = {
    PT_NONE, PT_BOOL, PT_BOOL, PT_BOOL, PT_BOOL, PT_INT, PT_INT, PT_INT,       // @Result .. @TextDelay
    PT_INT, PT_INT, PT_STR, PT_STR, PT_INT, PT_INT, PT_INT,                     // .. @TickCount
    PT_INT, PT_INT, PT_INT, PT_INT, PT_INT, PT_INT, PT_INT, PT_INT, PT_INT,     // .. @Sec
    PT_STR, PT_STR, PT_BOOL, PT_STR, PT_STR, PT_INT, PT_FLOAT, PT_BOOL,        // .. @CGDither
    PT_FLOAT, PT_FLOAT, PT_FLOAT, PT_BOOL, PT_BOOL, PT_INT, PT_INT,            // .. @DisplayModeIndex
    PT_STR, PT_BOOL, PT_STR, PT_BOOL, PT_INT, PT_NONE, PT_STR,                  // .. @MidiPort
    PT_STR, PT_BOOL, PT_BOOL, PT_BOOL, PT_INT,                                  // .. @StackCount
};

// Raised when a position falls outside the table, so a caller passed a number that is not a
// SystemVariable value.
[[noreturn]] void Internal() { throw EVornError(params_text::kMsgInternal); }

// Each public entry point calls this first, so kTypes is only indexed with a position from 0 to
// kSystemVariableCount - 1.
void CheckPosition(int index) {
  if (index < 0 || index >= kSystemVariableCount) Internal();
}

[[noreturn]] void BadElement(int element) {
  // The first "%d" in the message pattern is replaced by the element number, so element -3 puts
  // "-3" in that place.
  std::string msg = params_text::kMsgBadIndex;
  msg.replace(msg.find("%d"), 2, std::to_string(element));
  throw EVornError(msg);
}

// These small helpers build a TSysValue whose type tag matches the one field they fill; the other
// fields keep their default values.
TSysValue Int(int32_t v) {
  TSysValue s;
  s.type = PT_INT;
  s.i = v;
  return s;
}
TSysValue Real(long double v) {
  TSysValue s;
  s.type = PT_FLOAT;
  s.f = v;
  return s;
}
TSysValue Flag(bool v) {
  TSysValue s;
  s.type = PT_BOOL;
  s.b = v;
  return s;
}
TSysValue Text(std::string v) {
  TSysValue s;
  s.type = PT_STR;
  s.s = std::move(v);
  return s;
}

// The engine counters are unsigned 32-bit values and wrap into the signed range, so 0x80000000
// reads as -2147483648.
int32_t Wrapped(uint32_t v) { return static_cast<int32_t>(v); }

// A part of the local date and time now.
DateParts Now(SystemServices& s) {
  // The local clock is decoded afresh on each call, so each date part of Get reads the time
  // separately. Reading @Hour and then @Min uses two separate clock reads.
  DateParts p;
  if (!TryDecodeDateTime(s.LocalNow(), p)) throw EVornError("Invalid argument to date decode");
  return p;
}

// Gives the encoded length of h:m:s. If TryEncodeTime reports failure, the zero start value is
// returned.
long double TimeOfDay(int32_t h, int32_t m, int32_t sec) {
  long double f = 0;
  TryEncodeTime(h, m, sec, 0, f);
  return f;
}

bool IsKeyArray(int index) { return index == kSysKeyPush || index == kSysKeyClick || index == kSysKeyRepeat; }

}  // namespace

// Both tests must hold: the item is flagged as system, and its value is a TParamSystem at that
// index. dynamic_cast gives null for any other kind of value.
bool IsSystemVariable(const TParamCollectionItem& item, int index) {
  const auto* sys = dynamic_cast<const TParamSystem*>(&item.Value());
  return item.IsSystem() && sys && sys->Index() == index;
}

// Takes the names by value because it sorts a copy. The stable sort keeps the input order among
// names that are equal ignoring case, and unique keeps the first of each such run. For example,
// {"Arial", "arial", "Courier"} becomes "Arial\r\nCourier".
std::string JoinFontNames(std::vector<std::string> names) {
  std::stable_sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return LocaleCompare(a, b, true) < 0; });
  names.erase(std::unique(names.begin(), names.end(),
                          [](const std::string& a, const std::string& b) { return LocaleCompare(a, b, true) == 0; }),
              names.end());
  std::string text;
  for (const std::string& n : names) {
    if (!text.empty()) text += "\r\n";
    text += n;
  }
  // Trimmed as a whole: no blank or control byte at either end.
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return text.substr(b, e - b);
}

// Keeps a reference to vars, so the collection must outlive this object; none_ answers when
// services is null.
TSystemVariables::TSystemVariables(TParamCollection& vars, SystemServices* services)
    : vars_(vars), services_(services) {}

TParamCollectionItem* TSystemVariables::TempTarget() const {
  // An empty @Temp name stands for nothing, and no lookup is made.
  if (vars_.TempName.empty()) return nullptr;
  TParamCollectionItem* item = vars_.FindVariable(vars_.TempName);
  // A name that leads back to @Temp (a save from elsewhere) stands for nothing.
  if (!item || IsSystemVariable(*item, kSysTemp)) return nullptr;
  return item;
}

// Only @Result, which goes to the call frame's result, and @Temp forward to another value. Null
// tells the caller to answer the variable here.
TCustomParam* TSystemVariables::Forward(int index) {
  if (index == kSysResult) return S().CallResult();
  if (index == kSysTemp) {
    TParamCollectionItem* item = TempTarget();
    return item ? &item->Value() : nullptr;
  }
  return nullptr;
}

uint8_t TSystemVariables::Type(int index) {
  CheckPosition(index);
  return kTypes[static_cast<size_t>(index)];
}

// A negative parameter count reads as 0 elements, and each key array always has 258 elements.
// Every other variable counts as one scalar.
int TSystemVariables::Count(int index) {
  CheckPosition(index);
  switch (index) {
    case kSysParamStr: return std::max(S().ParamCount(), 0);
    case kSysMidiPorts: return static_cast<int>(S().MidiPorts().size());
    case kSysKeyPush: case kSysKeyClick: case kSysKeyRepeat: return kKeyArrayCount;
    default: return 1;
  }
}

bool TSystemVariables::KeyElement(int index, int element) {
  // A negative index is refused like any other index outside an array; past the wheel
  // elements every key reads as not held.
  if (element < 0) BadElement(element);
  if (element >= kKeyArrayCount) return false;
  // Elements 256 and 257 give the wheel in all three key arrays. Elements 0..255 are routed to
  // held, pressed or repeated keys, and @KeyRepeat takes the default branch.
  if (element == 256) return S().WheelDown();
  if (element == 257) return S().WheelUp();
  switch (index) {
    case kSysKeyPush: return S().KeyHeld(element);
    case kSysKeyClick: return S().KeyPressed(element);
    default: return S().KeyRepeated(element);
  }
}

// Scalar variables are read as element 0 through Get.
TSysValue TSystemVariables::Scalar(int index) {
  CheckPosition(index);
  switch (index) {
    // The list-like variables read as an empty scalar; their elements hold the list.
    case kSysParamStr: case kSysMidiPorts: return Text(std::string());
    case kSysKeyPush: case kSysKeyClick: case kSysKeyRepeat: return Flag(false);
    default: return Get(index, 0);
  }
}

TSysValue TSystemVariables::Get(int index, int element) {
  CheckPosition(index);
  SystemServices& s = S();
  // Key arrays are handled before the element check on the scalars below, so any element up to 257
  // is valid for them.
  if (IsKeyArray(index)) return Flag(KeyElement(index, element));
  if (index == kSysParamStr || index == kSysMidiPorts) {
    if (index == kSysParamStr) {
      if (element >= 0 && element < s.ParamCount()) return Text(s.ParamStr(element));
    } else {
      // The port list is copied once, so the size check and the indexing use the same vector.
      const std::vector<std::string> ports = s.MidiPorts();
      if (element >= 0 && static_cast<size_t>(element) < ports.size()) return Text(ports[static_cast<size_t>(element)]);
    }
    // Element 0 of an empty list reads as empty text rather than failing. With no parameters,
    // element 0 gives "" and element 1 raises the bad-index error.
    if (element == 0) return Text(std::string());
    BadElement(element);
  }
  // Every remaining variable is a scalar and accepts only element 0.
  if (element != 0) BadElement(element);
  switch (index) {
    case kSysResult: case kSysTemp: return TSysValue{};  // standing for nothing: an empty value
    case kSysLClick: return Flag(s.LeftClick());
    case kSysRClick: return Flag(s.RightClick());
    case kSysLPush: return Flag(s.LeftHeld());
    case kSysRPush: return Flag(s.RightHeld());
    case kSysMouseX: return Int(s.MouseX());
    case kSysMouseY: return Int(s.MouseY());
    case kSysTextDelay: return Int(vars_.TextDelay);
    case kSysHistoryCount: return Int(s.HistoryCount());
    case kSysParamCount: return Int(s.ParamCount());
    case kSysSender: return Text(s.Sender());
    case kSysScrWidth: return Int(s.ScreenWidth());
    case kSysScrHeight: return Int(s.ScreenHeight());
    case kSysTickCount: return Int(Wrapped(s.GameClock()));
    case kSysPCTickCount: return Int(Wrapped(s.SystemTickCount()));
    case kSysUpdateCount: return Int(Wrapped(s.FrameCounter()));
    case kSysYear: return Int(Now(s).year);
    case kSysMonth: return Int(Now(s).month);
    case kSysDay: return Int(Now(s).day);
    case kSysWeek: {
      int64_t day = 0;
      // The weekday comes from the day number of the local time and fails with the same message as
      // a bad date decode.
      if (!TryDayNumber(s.LocalNow(), day)) throw EVornError("Invalid argument to date decode");
      return Int(DayOfWeek(day));
    }
    case kSysHour: return Int(Now(s).hour);
    case kSysMin: return Int(Now(s).minute);
    case kSysSec: return Int(Now(s).second);
    case kSysFonts: return Text(JoinFontNames(s.FontNames(false)));
    case kSysFixedFonts: return Text(JoinFontNames(s.FontNames(true)));
    case kSysFullScr: return Flag(s.FullScreen());
    case kSysCursor: return Text(vars_.Cursor);
    case kSysSelStr: return Text(vars_.SelStr);
    case kSysSelIndex: return Int(vars_.SelIndex);
    case kSysPi: return Real(std::numbers::pi_v<long double>);
    case kSysCGDither: return Flag(s.CGDither());
    // @1Hour, @1Min and @1Sec give the encoded length of that span, for use with other encoded
    // times.
    case kSys1Hour: return Real(TimeOfDay(1, 0, 0));
    case kSys1Min: return Real(TimeOfDay(0, 1, 0));
    case kSys1Sec: return Real(TimeOfDay(0, 0, 1));
    case kSysDisplayModeCount: return Int(s.DisplayModeCount());
    case kSysDisplayModeIndex: return Int(s.DisplayModeIndex());
    case kSysTitle: return Text(s.Title());
    case kSysSoundON: return Flag(s.SoundOn());
    case kSysActiveCompo: return Text(s.ActiveComponent());
    case kSysHistoryMaxCount: return Int(s.HistoryMaxCount());
    case kSysMidiPort: return Text(s.MidiPort());
    case kSysWheelDown: return Flag(s.WheelDown());
    case kSysWheelUp: return Flag(s.WheelUp());
    // This variable always reads false.
    case kSysIsDebug: return Flag(false);
    case kSysStackCount: return Int(s.StackCount());
    default: Internal();
  }
}

void TSystemVariables::Set(int index, const TSysValue& v) {
  // Only the field that matches the variable's type in kTypes is read, so the value should carry
  // that type. A bool variable reads v.b, and the other fields are ignored.
  CheckPosition(index);
  SystemServices& s = S();
  switch (index) {
    case kSysLClick: s.SetLeftClick(v.b); break;
    case kSysRClick: s.SetRightClick(v.b); break;
    case kSysMouseX: s.MoveCursorX(v.i); break;
    case kSysMouseY: s.MoveCursorY(v.i); break;
    // @TextDelay, @Cursor, @SelStr and @SelIndex live in the variable manager, and Get reads them
    // back from there. The other writable variables go to the engine services.
    case kSysTextDelay: vars_.TextDelay = v.i; break;
    case kSysFullScr: s.SetFullScreen(v.b); break;
    case kSysCursor: vars_.Cursor = v.s; break;
    case kSysSelStr: vars_.SelStr = v.s; break;
    case kSysSelIndex: vars_.SelIndex = v.i; break;
    case kSysCGDither: s.SetCGDither(v.b); break;
    case kSysDisplayModeIndex: s.SetDisplayModeIndex(v.i); break;
    case kSysSoundON: s.SetSoundOn(v.b); break;
    case kSysActiveCompo: s.SetActiveComponent(v.s); break;
    // @HistoryMaxCount is writable, but @HistoryCount falls to the default and ignores writes.
    case kSysHistoryMaxCount: s.SetHistoryMaxCount(v.i); break;
    case kSysMidiPort: s.SetMidiPort(v.s); break;
    default: break;  // read-only: a write is ignored
  }
}

}  // namespace vorn
