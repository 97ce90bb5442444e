// The variable manager: lookup with local scopes, the variable stack, and the variables'
// sections of the saved game and of the status save.
#include "params/param_collection.h"

#include <atomic>

#include "params/number_format.h"
#include "params/param_messages.h"
#include "resources/cp932.h"
#include "resources/error.h"
#include "resources/sjis_case.h"
#include "resources/stream.h"

namespace vorn {

// Each name's position is the index handed to its TParamSystem by the collection's constructor,
// which adds the names in this order before any other variable, so system variable i sits at item
// index i.
const std::array<const char*, kSystemVariableCount> kSystemVariableNames = {{
    "@Result", "@LClick", "@RClick", "@LPush", "@RPush", "@MouseX", "@MouseY", "@TextDelay",
    "@HistoryCount", "@ParamCount", "@ParamStr", "@Sender", "@ScrWidth", "@ScrHeight", "@TickCount",
    "@PCTickCount", "@UpdateCount", "@Year", "@Month", "@Day", "@Week", "@Hour", "@Min", "@Sec",
    "@Fonts", "@FixedFonts", "@FullScr", "@Cursor", "@SelStr", "@SelIndex", "@Pi", "@CGDither",
    "@1Hour", "@1Min", "@1Sec", "@KeyPush", "@KeyClick", "@DisplayModeCount", "@DisplayModeIndex",
    "@Title", "@SoundON", "@ActiveCompo", "@KeyRepeat", "@HistoryMaxCount", "@Temp", "@MidiPort",
    "@MidiPorts", "@WheelDown", "@WheelUp", "@IsDebug", "@StackCount",
}};

namespace {

// Replaces only the first "%s" with the argument; a pattern without "%s" comes back unchanged. For
// example, "x %s y" with "a" gives "x a y".
std::string Format1(const char* pattern, std::string_view arg) {
  std::string out = pattern;
  size_t p = out.find("%s");
  if (p != std::string::npos) out.replace(p, 2, arg);
  return out;
}

// One variable record parsed from a save, not yet in the collection.
struct PendingRecord {
  std::string name;
  std::unique_ptr<TCustomParam> value;
  uint8_t status, reserved, local;
  int32_t scope;
};

// Reads fields in the order WriteRecord writes them: type byte, counted name, value, status,
// reserved byte, int32 scope id, local byte. An unknown type code raises before any value is
// created.
PendingRecord ReadRecord(BinaryReader& r) {
  PendingRecord rec;
  uint8_t type = r.U8("variable type");
  if (type > PT_STR) r.Fail("variable type", "unknown type code " + std::to_string(type));
  rec.name = r.CountedString("variable name");
  rec.value = CreateParam(type);
  rec.value->LoadFromStream(r);
  rec.status = r.U8("status flag");
  rec.reserved = r.U8("reserved byte");
  rec.scope = r.I32("scope id");
  rec.local = r.U8("local flag");
  return rec;
}

// A process-wide sequence for generations: a collection takes a new value at every change,
// so a value seen once is never seen again, not even from a collection made later at the same
// address. It only ever feeds equality tests; nothing depends on the numbers themselves.
uint64_t NextGeneration() {
  // fetch_add returns the value before the increment, so the first generation is 1 and 0 is never
  // handed out; relaxed order is enough because only uniqueness matters.
  static std::atomic<uint64_t> sequence{0};
  return sequence.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Folds a name into a small buffer when it fits (the usual case), so a lookup makes no copy.
class FoldedName {
 public:
  // Names of up to 96 bytes are folded into small_, longer ones into large_. The view points into
  // this object's own storage, so it is only usable while the object lives.
  explicit FoldedName(std::string_view name) {
    if (name.size() <= sizeof small_) {
      FoldCaseInto(name, small_);
      view_ = std::string_view(small_, name.size());
    } else {
      large_ = FoldCase(name);
      view_ = large_;
    }
  }
  std::string_view View() const { return view_; }

 private:
  char small_[96];
  std::string large_;
  std::string_view view_;
};

// A frame of the variable stack: int32 count, then type (int32), name, saved value per
// variable. Reads one and returns its records; raises EFormatError on damaged data.
struct FrameRecord {
  uint8_t type;
  std::string name;
  std::unique_ptr<TCustomParam> value;
};

// Layout matches what PushVariables writes. The whole frame is parsed, so a damaged frame raises
// here rather than part-way through restoring variables.
std::vector<FrameRecord> ReadFrame(BinaryReader& r) {
  int32_t n = r.Count("stack frame variable count", 9);
  std::vector<FrameRecord> out;
  for (int32_t i = 0; i < n; ++i) {
    FrameRecord f;
    int32_t type = r.I32("stack variable type");
    // The type is an int32 here, unlike the byte in a save record, and codes outside
    // PT_INT..PT_STR are rejected before CreateParam is called.
    if (type < PT_INT || type > PT_STR) r.Fail("stack variable type", "unknown type code " + std::to_string(type));
    f.type = static_cast<uint8_t>(type);
    f.name = r.CountedString("stack variable name");
    f.value = CreateParam(f.type);
    f.value->LoadFromStream(r);
    out.push_back(std::move(f));
  }
  return out;
}

}  // namespace

// ---- TParamCollectionItem -------------------------------------------------------------------

TParamCollectionItem::TParamCollectionItem(std::unique_ptr<TCustomParam> value)
    : value_(std::move(value)), cell_(std::make_shared<TParamCollectionItem*>(this)), handle_(cell_) {
  // A null value is replaced by a TParamVar, so value_ is never null.
  if (!value_) value_ = std::make_unique<TParamVar>();
}

// The shared cell is cleared, so anything still holding it sees null instead of a pointer to a
// destroyed item.
TParamCollectionItem::~TParamCollectionItem() { *cell_ = nullptr; }

void TParamCollectionItem::SetValue(std::unique_ptr<TCustomParam> value) {
  // Only an item not yet added (Index() < 0) may take a new value; a null argument leaves the
  // current value in place.
  if (Index() >= 0) throw EVornError("internal: the value of a variable in the collection cannot be replaced");
  if (value) value_ = std::move(value);
}

// Field order must stay in step with ReadRecord.
void TParamCollectionItem::WriteRecord(BinaryWriter& w) const {
  w.U8(value_->StoredType());
  w.CountedString(Name());
  value_->SaveToStream(w);
  w.U8(Status);
  w.U8(Reserved);
  w.I32(scopeId_);
  w.U8(local_);
}

// ---- TParamCollection -----------------------------------------------------------------------

TParamCollection::TParamCollection() : generation_(NextGeneration()) {
  // Runs first, so the system variables take the lowest indexes; each starts with no hook until
  // SetSystemHook.
  for (int i = 0; i < kSystemVariableCount; ++i) {
    auto item = std::make_unique<TParamCollectionItem>(std::make_unique<TParamSystem>(i, nullptr));
    item->system_ = true;
    item->SetName(kSystemVariableNames[static_cast<size_t>(i)]);
    Add(std::move(item));
  }
}

TParamCollection::~TParamCollection() = default;

void TParamCollection::SetSystemHook(TSystemVarHook* hook) {
  hook_ = hook;
  // The Count() bound keeps the loop within the items actually present, and dynamic_cast skips any
  // slot whose value is not a TParamSystem.
  for (int i = 0; i < kSystemVariableCount && i < Count(); ++i) {
    if (auto* sys = dynamic_cast<TParamSystem*>(&Item(i)->Value())) sys->SetHook(hook);
  }
}

void TParamCollection::CheckName(std::string_view name) {
  // The empty test comes first, so name[0] is read only when a character exists. "1abc" and "a b"
  // are rejected; "abc1" passes.
  bool bad = name.empty() || name.find(' ') != std::string_view::npos || (name[0] >= '0' && name[0] <= '9');
  if (bad) throw EVornError(Format1(params_text::kMsgBadVarName, name));
}

// ---- the indexes ----------------------------------------------------------------------------

void TParamCollection::Touch() { generation_ = NextGeneration(); }

// Called when an item enters the collection. The folded name keys its group, where the item
// becomes the newest entry of a newest-to-oldest doubly linked list; its local flag and scope,
// already set, are counted and linked here.
void TParamCollection::ItemLinked(THashCollectionItem* base) {
  auto* item = static_cast<TParamCollectionItem*>(base);
  item->folded_ = FoldCase(item->Name());
  // try_emplace creates an empty group the first time a folded name is seen.
  TParamCollectionItem::NameGroup& g = names_.try_emplace(item->folded_).first->second;
  item->group_ = &g;
  item->groupNewer_ = nullptr;
  item->groupOlder_ = g.newest;
  if (g.newest) g.newest->groupNewer_ = item;
  else g.oldest = item;
  g.newest = item;
  if (item->local_) {
    ++g.locals;
    ++localCount_;
  }
  LinkScope(item);
  Touch();
}

// Reverses ItemLinked. The stored folded_ is used as the key, so the erase finds the same group
// the item joined.
void TParamCollection::ItemUnlinked(THashCollectionItem* base) {
  auto* item = static_cast<TParamCollectionItem*>(base);
  UnlinkScope(item);
  TParamCollectionItem::NameGroup* g = item->group_;
  if (g) {
    if (item->groupNewer_) item->groupNewer_->groupOlder_ = item->groupOlder_;
    else g->newest = item->groupOlder_;
    if (item->groupOlder_) item->groupOlder_->groupNewer_ = item->groupNewer_;
    else g->oldest = item->groupNewer_;
    if (item->local_) {
      --g->locals;
      --localCount_;
    }
    // A group is erased as soon as its last item leaves, so every group in names_ has a non-null
    // newest and oldest.
    if (!g->newest) names_.erase(item->folded_);
  }
  item->group_ = nullptr;
  item->groupNewer_ = item->groupOlder_ = nullptr;
  Touch();
}

// Drops the indexes wholesale instead of unlinking item by item.
void TParamCollection::ItemsCleared() {
  names_.clear();
  scopes_.clear();
  localCount_ = 0;
  Touch();
}

// System variables are never freed by scope, so they stay out of the scope lists.
void TParamCollection::LinkScope(TParamCollectionItem* item) {
  if (item->system_) return;
  // operator[] creates the scope's head slot on first use; the new item becomes the head, so each
  // scope list runs from newest to oldest.
  TParamCollectionItem*& head = scopes_[item->scopeId_];
  item->scopePrev_ = nullptr;
  item->scopeNext_ = head;
  if (head) head->scopePrev_ = item;
  head = item;
}

// A head item either passes the head to its successor or, when it was alone, removes the scope's
// entry, so DeleteScope never finds an empty list.
void TParamCollection::UnlinkScope(TParamCollectionItem* item) {
  if (item->system_) return;
  if (item->scopePrev_) {
    item->scopePrev_->scopeNext_ = item->scopeNext_;
  } else {
    auto it = scopes_.find(item->scopeId_);
    if (it != scopes_.end() && it->second == item) {
      if (item->scopeNext_) it->second = item->scopeNext_;
      else scopes_.erase(it);
    }
  }
  if (item->scopeNext_) item->scopeNext_->scopePrev_ = item->scopePrev_;
  item->scopePrev_ = item->scopeNext_ = nullptr;
}

// The folded buffer keeps short names from allocating during lookup.
const TParamCollectionItem::NameGroup* TParamCollection::Group(std::string_view name) const {
  FoldedName folded(name);
  auto it = names_.find(folded.View());
  return it == names_.end() ? nullptr : &it->second;
}

// An item already linked (group_ set) must leave its old scope list and local count before the
// fields change and rejoin afterwards; an unlinked item only takes the values, which ItemLinked
// picks up when it is added.
void TParamCollection::SetScope(TParamCollectionItem* item, bool local, int32_t scopeId) {
  if (!item) return;
  const bool linked = item->group_ != nullptr;
  if (linked) {
    UnlinkScope(item);
    if (item->local_) {
      --item->group_->locals;
      --localCount_;
    }
  }
  item->local_ = local ? 1 : 0;
  item->scopeId_ = scopeId;
  if (linked) {
    if (item->local_) {
      ++item->group_->locals;
      ++localCount_;
    }
    LinkScope(item);
    Touch();
  }
}

// With no locals, no lookup result depends on the current scope, so the generation is kept and
// anything compared against it stays valid.
void TParamCollection::SetCurrentScope(int32_t id) {
  if (id == currentScope_) return;
  currentScope_ = id;
  // Only locals depend on the current scope.
  if (localCount_ > 0) Touch();
}

void TParamCollection::TooDeep() {
  throw EVornError("expressions nested more than " + std::to_string(kMaxEvaluationDepth) + " deep");
}

// ---- variables ------------------------------------------------------------------------------

TParamCollectionItem* TParamCollection::AddVariable(uint8_t type) {
  // The item is added without a name.
  return Add(std::make_unique<TParamCollectionItem>(CreateParam(type)));
}

// The name is checked and the value created before Add, so a failure leaves the collection
// unchanged.
TParamCollectionItem* TParamCollection::CreateVariable(const std::string& name, uint8_t type, uint8_t scope) {
  CheckName(name);
  auto item = std::make_unique<TParamCollectionItem>(CreateParam(type));  // raises before anything is added
  item->SetName(name);
  // SCOPE_AUTO records the current scope but stays non-local; SCOPE_LOCAL is local to the current
  // scope; SCOPE_STATUS sets Status, which keeps the variable through Reset and sends it to the
  // status section; other values set nothing.
  switch (scope) {
    case SCOPE_AUTO: item->scopeId_ = currentScope_; break;
    case SCOPE_LOCAL: item->local_ = 1; item->scopeId_ = currentScope_; break;
    case SCOPE_STATUS: item->Status = 1; break;
    default: break;
  }
  return Add(std::move(item));
}

// Lookup ignores case. A local of the current scope wins, the newest first; otherwise the oldest
// non-local. With newest-to-oldest L(scope 5), G2, G1: current scope 5 gives L, scope 3 gives G1.
// A group holding only locals of other scopes gives null.
TParamCollectionItem* TParamCollection::FindVariable(std::string_view name) const {
  const TParamCollectionItem::NameGroup* g = Group(name);
  if (!g) return nullptr;
  if (g->locals == 0) return g->oldest;
  TParamCollectionItem* found = nullptr;
  for (TParamCollectionItem* item = g->newest; item; item = item->groupOlder_) {
    if (item->local_) {
      if (item->scopeId_ == currentScope_) return item;
    } else {
      found = item;  // the walk goes from the newest: the last met is the oldest
    }
  }
  return found;
}

// Unlike FindVariable, a non-local request returns the newest non-local, not the oldest.
TParamCollectionItem* TParamCollection::FindForCreate(std::string_view name, bool local) const {
  const TParamCollectionItem::NameGroup* g = Group(name);
  if (!g) return nullptr;
  for (TParamCollectionItem* item = g->newest; item; item = item->groupOlder_) {
    if (local) {
      if (item->local_ && item->scopeId_ == currentScope_) return item;
    } else if (!item->local_) {
      return item;
    }
  }
  return nullptr;
}

int TParamCollection::IndexOfName(std::string_view name) const {
  const TParamCollectionItem::NameGroup* g = Group(name);
  // Groups are never empty, so newest is non-null; it is taken regardless of local flag or scope.
  return g ? g->newest->Index() : -1;
}

TParamCollectionItem* TParamCollection::Find(std::string_view name) const {
  const TParamCollectionItem::NameGroup* g = Group(name);
  return g ? g->newest : nullptr;
}

// Returns null for an unknown name and raises for a PT_NONE variable; otherwise the caller owns a
// clone.
std::unique_ptr<TCustomParam> TParamCollection::CopyValue(std::string_view name) const {
  TParamCollectionItem* item = FindVariable(name);
  if (!item) return nullptr;
  if (item->GetType() == PT_NONE) throw EVornError(Format1(params_text::kMsgBadVariable, name));
  return item->Value().Clone();
}

void TParamCollection::DeleteVariable(TParamCollectionItem* item) {
  // Ignores null, system variables, items not in the collection, and items whose index now holds
  // another item.
  if (!item || item->IsSystem() || item->Index() < 0 || Item(item->Index()) != item) return;
  Delete(item->Index());
}

// The list is copied first because deleting each item unlinks it from this very list.
void TParamCollection::DeleteScope(int32_t id) {
  auto it = scopes_.find(id);
  if (it == scopes_.end()) return;
  std::vector<THashCollectionItem*> doomed;
  for (TParamCollectionItem* item = it->second; item; item = item->scopeNext_) doomed.push_back(item);
  DeleteItems(std::move(doomed));
}

template <class Pred>
void TParamCollection::DeleteWhere(Pred pred) {
  std::vector<THashCollectionItem*> doomed;
  for (int i = 0; i < Count(); ++i) {
    TParamCollectionItem* item = Item(i);
    if (!item->IsSystem() && pred(*item)) doomed.push_back(item);
  }
  DeleteItems(std::move(doomed));
}

// Removes every non-status, non-system variable; SelStr, SelIndex, TempName and the variable stack
// are left as they are.
void TParamCollection::Reset() {
  DeleteWhere([](const TParamCollectionItem& item) { return !item.Status; });
  TextDelay = 50;
  Cursor.clear();
}

// ---- variable stack -------------------------------------------------------------------------

void TParamCollection::PushVariables(const std::vector<std::string>& names) {
  // Unknown names and PT_NONE variables are skipped, so the frame's count covers only the
  // variables actually written.
  std::vector<TParamCollectionItem*> items;
  for (const std::string& n : names) {
    TParamCollectionItem* item = FindVariable(n);
    if (item && item->GetType() != PT_NONE) items.push_back(item);
  }
  MemoryStream frame;
  BinaryWriter w(frame);
  w.I32(static_cast<int32_t>(items.size()));
  for (TParamCollectionItem* item : items) {
    uint8_t type = item->GetType();
    w.I32(type);
    w.CountedString(item->Name());
    // A system variable is saved as a snapshot of its type; others as they are.
    if (item->Value().StoredType() == type) {
      item->Value().SaveToStream(w);
    } else {
      auto snap = CreateParam(type);
      snap->CopyFrom(item->Value());
      snap->SaveToStream(w);
    }
  }
  stack_.push_back(frame.Take());
}

// An empty stack does nothing. The frame is parsed before it is popped, so a damaged frame raises
// and stays on the stack.
void TParamCollection::PopVariables() {
  if (stack_.empty()) return;
  std::vector<FrameRecord> records;
  {
    MemoryView view(stack_.back());
    BinaryReader r(view, "variable stack");
    records = ReadFrame(r);
  }
  stack_.pop_back();
  for (FrameRecord& rec : records) {
    TParamCollectionItem* item = FindVariable(rec.name);
    // A non-system variable of another type is deleted and the name looked up again, which may now
    // find an older variable of that name.
    if (item && item->GetType() != rec.type && !item->IsSystem()) {
      DeleteVariable(item);
      item = FindVariable(rec.name);
    }
    if (!item) {
      item = AddVariable(rec.type);
      item->SetName(rec.name);
    }
    // Same stored type takes a raw assignment; a different one, as with a system variable, goes
    // through CopyFrom.
    if (item->Value().StoredType() == rec.type) {
      item->Value().AssignRaw(*rec.value);
    } else {
      item->Value().CopyFrom(*rec.value);
    }
  }
}

// ---- saves ----------------------------------------------------------------------------------

std::unique_ptr<TParamCollectionItem> TParamCollection::SavedItem(std::unique_ptr<TCustomParam> value,
                                                                  const std::string& name, uint8_t status,
                                                                  uint8_t reserved, int32_t scope, uint8_t local) {
  // All fields are set before the item is added, so ItemLinked sees its final scope and local
  // flag.
  auto item = std::make_unique<TParamCollectionItem>(std::move(value));
  item->SetName(name);
  item->Status = status;
  item->Reserved = reserved;
  item->scopeId_ = scope;
  item->local_ = local;
  return item;
}

// True only for non-system items whose Status matches the requested section: nonzero for status,
// zero for game.
bool TParamCollection::IsSaved(const TParamCollectionItem& item, bool status) const {
  return !item.IsSystem() && (item.Status != 0) == status;
}

// The count comes first, then records from the highest index down to index 0.
void TParamCollection::WriteStatusSection(BinaryWriter& w) const {
  int32_t n = 0;
  for (int i = 0; i < Count(); ++i) n += IsSaved(*Item(i), true) ? 1 : 0;
  w.I32(n);
  for (int i = Count() - 1; i >= 0; --i) {
    if (IsSaved(*Item(i), true)) Item(i)->WriteRecord(w);
  }
}

// Stack frames are written back to back without lengths; each carries its own count, and
// ReadGameSection re-parses them to find their ends.
void TParamCollection::WriteGameSection(BinaryWriter& w) const {
  int32_t n = 0;
  for (int i = 0; i < Count(); ++i) n += IsSaved(*Item(i), false) ? 1 : 0;
  w.I32(n);
  for (int i = Count() - 1; i >= 0; --i) {
    if (IsSaved(*Item(i), false)) Item(i)->WriteRecord(w);
  }
  w.I32(TextDelay);
  w.CountedString(Cursor);
  w.CountedString(SelStr);
  w.I32(SelIndex);
  w.CountedString(TempName);
  w.I32(static_cast<int32_t>(stack_.size()));
  for (const auto& frame : stack_) w.Bytes(frame.data(), frame.size());
}

// Fields depend on the save version: SelStr/SelIndex from 103 (otherwise current values stay), six
// legacy history values only from 113 through 134, returned in extras, TempName from 121, stack
// frames from 139 (otherwise the stack is emptied). Version 120 reads SelStr, SelIndex and the six
// values, but no temp name and no stack.
TGameSectionExtras TParamCollection::ReadGameSection(BinaryReader& r, int version) {
  // Everything is parsed first, so a damaged section changes nothing.
  int32_t n = r.Count("variable count", 15);
  std::vector<PendingRecord> records;
  for (int32_t i = 0; i < n; ++i) records.push_back(ReadRecord(r));
  int32_t textDelay = r.I32("@TextDelay");
  std::string cursor = r.CountedString("@Cursor");
  std::string selStr = SelStr;
  int32_t selIndex = SelIndex;
  if (version >= 103) {
    selStr = r.CountedString("@SelStr");
    selIndex = r.I32("@SelIndex");
  }
  TGameSectionExtras extras;
  if (version >= 113 && version <= 134) {
    std::array<int32_t, 6> v{};
    for (auto& x : v) x = r.I32("history format value");
    extras.legacyHistoryFormat = v;
  }
  std::string tempName = TempName;
  if (version >= 121) tempName = r.CountedString("@Temp name");
  std::vector<std::vector<uint8_t>> frames;
  if (version >= 139) {
    int32_t count = r.Count("variable stack frame count", 4);
    for (int32_t i = 0; i < count; ++i) {
      // Each frame is parsed to check it and find its length, then the reader seeks back and takes
      // the same bytes raw.
      int64_t start = r.Position();
      ReadFrame(r);
      int64_t end = r.Position();
      r.stream().Seek(start);
      frames.push_back(r.Bytes(static_cast<size_t>(end - start), "variable stack frame"));
    }
  }

  // Only after every field parsed are the non-status variables replaced; records with empty names
  // are dropped.
  DeleteWhere([this](const TParamCollectionItem& item) { return IsSaved(item, false); });
  for (PendingRecord& rec : records) {
    if (!rec.name.empty()) {
      Add(SavedItem(std::move(rec.value), rec.name, rec.status, rec.reserved, rec.scope, rec.local));
    }
  }
  TextDelay = textDelay;
  Cursor = std::move(cursor);
  SelStr = std::move(selStr);
  SelIndex = selIndex;
  TempName = std::move(tempName);
  stack_ = std::move(frames);
  return extras;
}

// Existing variables are not removed: a record whose name already exists joins that name's group
// as its newest item, while a global lookup still returns the oldest.
void TParamCollection::ReadStatusSection(BinaryReader& r, int /*version*/) {
  int32_t n = r.Count("status variable count", 15);
  std::vector<PendingRecord> records;
  for (int32_t i = 0; i < n; ++i) records.push_back(ReadRecord(r));
  for (PendingRecord& rec : records) {
    if (!rec.name.empty()) {
      Add(SavedItem(std::move(rec.value), rec.name, rec.status, rec.reserved, rec.scope, rec.local));
    }
  }
}

// ---- dump -----------------------------------------------------------------------------------

namespace {

// Text is converted to UTF-8 and backslash, tab, CR and LF are escaped, so each variable stays on
// one tab-separated line: "a<TAB>b" becomes "a\tb".
void AppendEscaped(std::string& out, const std::string& cp932) {
  for (char c : Cp932ToUtf8(cp932)) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out.push_back(c);
    }
  }
}

}  // namespace

// Skips system variables, names starting with byte 0x01 and values of other stored types. Each
// line is name, tab, type label, tab, then the elements joined by commas: an int variable x with
// two elements gives "x<TAB>int<TAB>e0,e1".
std::string DumpVariables(const TParamCollection& vars) {
  std::string out;
  for (int i = 0; i < vars.Count(); ++i) {
    const TParamCollectionItem* item = vars.Item(i);
    if (item->IsSystem()) continue;
    if (!item->Name().empty() && item->Name()[0] == '\x01') continue;
    const TCustomParam& v = item->Value();
    const char* label = nullptr;
    switch (v.StoredType()) {
      case PT_INT: label = "int"; break;
      case PT_FLOAT: label = "real"; break;
      case PT_BOOL: label = "flag"; break;
      case PT_STR: label = "string"; break;
      default: continue;
    }
    AppendEscaped(out, item->Name());
    out.push_back('\t');
    out += label;
    out.push_back('\t');
    for (int k = 0; k < v.GetCount(); ++k) {
      if (k) out.push_back(',');
      AppendEscaped(out, v.GetStrAt(k));
    }
    out.push_back('\n');
  }
  return out;
}

}  // namespace vorn
