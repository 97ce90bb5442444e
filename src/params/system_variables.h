// TSystemVariables: the 51 @-variables answered from engine state. Each reads and writes
// through SystemServices (input, clocks, screen, sound, call frame) or the values the variable
// manager keeps for them (@TextDelay, @Cursor, @SelStr, @SelIndex, the @Temp name); @Result
// and @Temp forward every operation to the value they stand for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "params/params.h"
#include "params/system_services.h"

namespace vorn {

class TParamCollection;
class TParamCollectionItem;

// Positions in the variable manager (the order of kSystemVariableNames).
enum SystemVariable : int {
  kSysResult = 0, kSysLClick, kSysRClick, kSysLPush, kSysRPush, kSysMouseX, kSysMouseY, kSysTextDelay,
  kSysHistoryCount, kSysParamCount, kSysParamStr, kSysSender, kSysScrWidth, kSysScrHeight, kSysTickCount,
  kSysPCTickCount, kSysUpdateCount, kSysYear, kSysMonth, kSysDay, kSysWeek, kSysHour, kSysMin, kSysSec,
  kSysFonts, kSysFixedFonts, kSysFullScr, kSysCursor, kSysSelStr, kSysSelIndex, kSysPi, kSysCGDither,
  kSys1Hour, kSys1Min, kSys1Sec, kSysKeyPush, kSysKeyClick, kSysDisplayModeCount, kSysDisplayModeIndex,
  kSysTitle, kSysSoundON, kSysActiveCompo, kSysKeyRepeat, kSysHistoryMaxCount, kSysTemp, kSysMidiPort,
  kSysMidiPorts, kSysWheelDown, kSysWheelUp, kSysIsDebug, kSysStackCount,
};

// Elements of the key arrays: 256 virtual-key codes, then the wheel turned down and up.
inline constexpr int kKeyArrayCount = 258;

// True when the item is the system variable of that position.
bool IsSystemVariable(const TParamCollectionItem& item, int index);

// The font list of @Fonts and @FixedFonts: sorted in the locale order ignoring case, without
// duplicates, joined with CR LF.
std::string JoinFontNames(std::vector<std::string> names);

class TSystemVariables final : public TSystemVarHook {
 public:
  // services may be null: then everything reads as an engine at rest (nothing held, zero).
  TSystemVariables(TParamCollection& vars, SystemServices* services);

  TCustomParam* Forward(int index) override;
  uint8_t Type(int index) override;
  int Count(int index) override;
  int DimCount(int /*index*/) override { return 1; }
  int Dim(int index, int k) override { return k == 0 ? Count(index) : 1; }
  TSysValue Scalar(int index) override;
  TSysValue Get(int index, int element) override;
  void Set(int index, const TSysValue& value) override;

 private:
  SystemServices& S() { return services_ ? *services_ : none_; }
  // The variable @Temp stands for, or null (none named, gone, or @Temp itself).
  TParamCollectionItem* TempTarget() const;
  bool KeyElement(int index, int element);

  TParamCollection& vars_;
  SystemServices* services_;
  SystemServices none_;
};

}  // namespace vorn
