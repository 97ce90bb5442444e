// TParamCollection: the variable manager. Finds variables by name through the hashed
// collection, separates the locals of the running page from globals, keeps the 51 system
// variables at its front, parks copies of variables on the variable stack, and writes and reads
// the variables of a saved game and of the status save.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "params/params.h"
#include "resources/hash_collection.h"

namespace vorn {

class TSysFuncMan;

inline constexpr int kSystemVariableCount = 51;
// Names of the system variables in their fixed order (index = position in the collection).
extern const std::array<const char*, kSystemVariableCount> kSystemVariableNames;

// Scope codes of the variable-creating command.
enum : uint8_t { SCOPE_GLOBAL = 0, SCOPE_AUTO = 1, SCOPE_LOCAL = 2, SCOPE_STATUS = 3 };

class TParamCollectionItem final : public THashCollectionItem {
 public:
  // The items of one folded name, newest first; `locals` counts the local ones.
  struct NameGroup {
    TParamCollectionItem* newest = nullptr;
    TParamCollectionItem* oldest = nullptr;
    int locals = 0;
  };

 public:
  explicit TParamCollectionItem(std::unique_ptr<TCustomParam> value);
  ~TParamCollectionItem() override;

  TCustomParam& Value() const { return *value_; }
  // Replaces the value (the old one is freed). Only for an item outside any collection: the
  // evaluator keeps pointers to the values of the collection's items.
  void SetValue(std::unique_ptr<TCustomParam> value);
  uint8_t GetType() const { return value_->GetType(); }

  uint8_t Reserved = 0;
  uint8_t Status = 0;      // status variable: saved in the status save, kept by Reset
  // Call depth of the page that owns it, -1 for none; a local is visible only while the
  // current scope id equals it. Changed through TParamCollection::SetScope.
  int32_t ScopeId() const { return scopeId_; }
  bool IsLocal() const { return local_ != 0; }
  bool IsSystem() const { return system_; }

  // A cell that holds this item's address until the item is freed; references keep it to
  // detect a freed target.
  const std::shared_ptr<TParamCollectionItem* const>& Handle() const { return handle_; }

  // Variable record of the saves: type byte, name, saved value, status, reserved, scope id,
  // local flag.
  void WriteRecord(BinaryWriter& w) const;

 private:
  friend class TParamCollection;
  std::unique_ptr<TCustomParam> value_;
  std::shared_ptr<TParamCollectionItem*> cell_;
  std::shared_ptr<TParamCollectionItem* const> handle_;
  bool system_ = false;
  uint8_t local_ = 0;
  int32_t scopeId_ = -1;
  // The name index of the collection: the folded name (made once per name), and the links
  // among the items of the same folded name, newest first.
  std::string folded_;
  NameGroup* group_ = nullptr;
  TParamCollectionItem* groupNewer_ = nullptr;
  TParamCollectionItem* groupOlder_ = nullptr;
  // The items of one scope id, so that a return frees its locals without a scan.
  TParamCollectionItem* scopePrev_ = nullptr;
  TParamCollectionItem* scopeNext_ = nullptr;
};

// What a game-save section of an old version carried that belongs to another subsystem.
struct TGameSectionExtras {
  // Versions 113..134: font size, border width, shadow offset, width, height, line spacing of
  // the default message history format. The history code stores them.
  std::optional<std::array<int32_t, 6>> legacyHistoryFormat;
};

class TParamCollection final : public THashCollection<TParamCollectionItem> {
 public:
  TParamCollection();
  ~TParamCollection() override;

  // Raises "\"%s\"：変数名が不正です" for an empty name, one containing a space, or one that
  // begins with a digit.
  static void CheckName(std::string_view name);

  // A new unnamed item at the end holding a fresh value of the type (0: a TParamVar).
  TParamCollectionItem* AddVariable(uint8_t type);
  // The variable-creating command's core: checks the name, creates it with the scope code's
  // flags (0 global, 1 auto-deleted, 2 local, 3 status).
  TParamCollectionItem* CreateVariable(const std::string& name, uint8_t type, uint8_t scope);
  // The lookup of scripts: a local of the current scope wins; otherwise the oldest non-local.
  // Its cost does not grow with the number of variables (one hash of the folded name, then
  // the variables of that very name).
  TParamCollectionItem* FindVariable(std::string_view name) const;
  TParamCollectionItem* FindForCreate(std::string_view name, bool local) const;
  // The newest item of the name, as the hashed collection finds it, through the name index.
  int IndexOfName(std::string_view name) const;
  TParamCollectionItem* Find(std::string_view name) const;
  // A stand-alone copy of the variable's value; null when there is none; raises
  // "%s:不正な変数です" for a variable of type 0.
  std::unique_ptr<TCustomParam> CopyValue(std::string_view name) const;
  // Frees one variable (never a system variable).
  void DeleteVariable(TParamCollectionItem* item);
  // Frees every variable of the scope id, from the last to the first; the cost follows the
  // number of those variables, not of all variables.
  void DeleteScope(int32_t id);
  // Frees every variable that is neither system nor status; @TextDelay 50, @Cursor empty.
  void Reset();
  // Changes where an item lives: its local flag and scope id.
  void SetScope(TParamCollectionItem* item, bool local, int32_t scopeId);

  int32_t CurrentScope() const { return currentScope_; }
  void SetCurrentScope(int32_t id);

  // Changes whenever a lookup by name could give another item or an item's value object could
  // be another: items added, freed or renamed, scopes changed while locals exist. Values are
  // drawn from one process-wide sequence, so no two collections ever show the same one; a
  // compiled expression keeps its bindings while the generation stays the same.
  uint64_t Generation() const { return generation_; }

  // Nesting of evaluations (Calc inside Calc): Enter raises EVornError beyond
  // kMaxEvaluationDepth and otherwise counts one level that Leave gives back.
  static constexpr int kMaxEvaluationDepth = 64;
  void EnterEvaluation() {
    if (evaluationDepth_ >= kMaxEvaluationDepth) TooDeep();
    ++evaluationDepth_;
  }
  void LeaveEvaluation() { --evaluationDepth_; }
  int EvaluationDepth() const { return evaluationDepth_; }

  // The variable stack.
  void PushVariables(const std::vector<std::string>& names);
  void PopVariables();
  void ClearVariableStack() { stack_.clear(); }
  const std::vector<std::vector<uint8_t>>& VariableStack() const { return stack_; }

  // Game-save section, written at the current version; read by the saved game's version.
  // Reading is all or nothing: a damaged section raises EFormatError and changes nothing.
  void WriteGameSection(BinaryWriter& w) const;
  TGameSectionExtras ReadGameSection(BinaryReader& r, int version);
  // Status section: the status variables only; reading appends without deleting.
  void WriteStatusSection(BinaryWriter& w) const;
  void ReadStatusSection(BinaryReader& r, int version);

  // Values saved with the variables.
  std::string SelStr;
  int32_t SelIndex = 0;
  int32_t TextDelay = 50;
  std::string Cursor;
  std::string TempName;  // the variable @Temp stands for

  // Engine services reached through the collection (not owned; may be null).
  void SetSystemHook(TSystemVarHook* hook);
  TSystemVarHook* SystemHook() const { return hook_; }
  void SetFunctions(TSysFuncMan* funcs) { funcs_ = funcs; }
  TSysFuncMan* Functions() const { return funcs_; }

 protected:
  void ItemLinked(THashCollectionItem* item) override;
  void ItemUnlinked(THashCollectionItem* item) override;
  void ItemsCleared() override;

 private:
  struct FoldedHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  using NameIndex = std::unordered_map<std::string, TParamCollectionItem::NameGroup, FoldedHash, std::equal_to<>>;

  bool IsSaved(const TParamCollectionItem& item, bool status) const;
  // An item read from a save, named and with its saved fields, not yet added.
  static std::unique_ptr<TParamCollectionItem> SavedItem(std::unique_ptr<TCustomParam> value, const std::string& name,
                                                         uint8_t status, uint8_t reserved, int32_t scope,
                                                         uint8_t local);
  const TParamCollectionItem::NameGroup* Group(std::string_view name) const;
  void LinkScope(TParamCollectionItem* item);
  void UnlinkScope(TParamCollectionItem* item);
  void Touch();
  [[noreturn]] static void TooDeep();
  // Frees every item that is not a system variable and for which pred(item) holds, in one
  // pass over the ordered list.
  template <class Pred>
  void DeleteWhere(Pred pred);

  NameIndex names_;
  std::unordered_map<int32_t, TParamCollectionItem*> scopes_;  // scope id -> newest item
  int localCount_ = 0;
  uint64_t generation_;
  int evaluationDepth_ = 0;
  int32_t currentScope_ = 0;
  std::vector<std::vector<uint8_t>> stack_;
  TSystemVarHook* hook_ = nullptr;
  TSysFuncMan* funcs_ = nullptr;
};

// NAME<TAB>TYPE<TAB>VALUE lines (UTF-8) of every variable a script created, in collection
// order: TYPE is int, real, flag or string; arrays list their elements joined by commas.
// System variables and engine-internal names (first byte 1) are left out; a backslash, tab,
// CR or LF inside a value is written as \\, \t, \r, \n so each variable stays one line.
std::string DumpVariables(const TParamCollection& vars);

}  // namespace vorn
