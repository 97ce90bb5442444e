// The evaluator: the stored expression form with its checks, and Execute, which runs the
// operation records against the variables with temporaries private to one evaluation.
#include "params/vorn_parser.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <unordered_map>

#include "params/build_vorn_parser.h"
#include "params/number_format.h"
#include "params/param_collection.h"
#include "params/param_messages.h"
#include "params/system_function_table.h"
#include "resources/error.h"
#include "resources/numeric.h"
#include "resources/sjis_case.h"

namespace vorn {

namespace {

constexpr const char* kOpNames[] = {"ocNone", "ocTo", "ocPlus", "ocMinus", "ocMul", "ocDiv", "ocMod",
                                    "ocOr", "ocAnd", "ocXor", "ocDimTo", "ocFunc", "ocEqual", "ocBig",
                                    "ocSmall", "ocEBig", "ocESmall", "ocShiftL", "ocShiftR",
                                    "ocComboStr", "ocNEqual"};

bool IsTempName(const std::string& s) { return s.size() >= 4 && s.compare(0, 4, kTempPrefix) == 0; }

std::string Format1(const char* pattern, const std::string& arg) {
  std::string out = pattern;
  size_t p = out.find("%s");
  if (p != std::string::npos) out.replace(p, 2, arg);
  return out;
}

// Minimum operand count of each code; the evaluator reads no operand beyond it.
int MinOperands(uint8_t code) {
  switch (code) {
    case ocTo: return 1;
    case ocFunc: return 0;
    default: return 2;
  }
}

void WriteOperand(BinaryWriter& w, const TCustomParam& op) {
  if (const auto* ref = dynamic_cast<const TParamVar*>(&op)) {
    w.U8(0);
    w.CountedString(ref->RefName());
    return;
  }
  uint8_t type = op.GetType();
  w.U8(type);
  switch (type) {
    case PT_INT: w.I32(op.GetInt()); break;
    case PT_FLOAT: w.Extended(op.GetFloat()); break;
    case PT_BOOL: w.U8(op.GetBool() ? 1 : 0); break;
    case PT_STR: w.CountedString(op.GetStr()); break;
    default: break;
  }
}

std::unique_ptr<TCustomParam> ReadOperand(BinaryReader& r) {
  uint8_t kind = r.U8("operand kind");
  switch (kind) {
    case 0: return std::make_unique<TParamVar>(r.CountedString("operand variable name"));
    case PT_INT: {
      auto p = std::make_unique<TParamInt>();
      p->Elements()[0] = r.I32("integer operand");
      return p;
    }
    case PT_FLOAT: {
      long double v = r.Extended("real operand");
      if (!std::isfinite(v)) r.Fail("real operand", "not a finite number");
      auto p = std::make_unique<TParamFloat>();
      p->Elements()[0] = v;
      return p;
    }
    case PT_BOOL: {
      auto p = std::make_unique<TParamFlag>();
      p->Elements()[0] = r.U8("flag operand") != 0;
      return p;
    }
    case PT_STR: {
      auto p = std::make_unique<TParamStr>();
      p->Elements()[0] = r.CountedString("string operand");
      return p;
    }
  }
  r.Fail("operand kind", "unknown kind " + std::to_string(kind));
}

[[noreturn]] void Raise(const char* what) { throw EVornError(what); }

// ---- value access ---------------------------------------------------------------------------
// Plain values (TParamTyped) are read and written directly; references, system variables and
// conversions go through the virtual getters and setters, which give the same results.

[[gnu::always_inline]] inline uint8_t TypeOf(const TCustomParam& p) {
  const uint8_t s = p.Storage();
  return s != PT_NONE ? s : p.GetType();
}

[[gnu::always_inline]] inline int32_t ReadInt(const TCustomParam& p) {
  switch (p.Storage()) {
    case PT_INT: return static_cast<const TParamInt&>(p).Elements()[0];
    case PT_BOOL: return static_cast<const TParamFlag&>(p).Elements()[0] != 0 ? 1 : 0;
    default: return p.GetInt();
  }
}

[[gnu::always_inline]] inline long double ReadFloat(const TCustomParam& p) {
  switch (p.Storage()) {
    case PT_INT: return static_cast<const TParamInt&>(p).Elements()[0];
    case PT_FLOAT: return static_cast<const TParamFloat&>(p).Elements()[0];
    default: return p.GetFloat();
  }
}

[[gnu::always_inline]] inline bool ReadBool(const TCustomParam& p) {
  switch (p.Storage()) {
    case PT_INT: return static_cast<const TParamInt&>(p).Elements()[0] != 0;
    case PT_FLOAT: return static_cast<const TParamFloat&>(p).Elements()[0] != 0.0L;
    case PT_BOOL: return static_cast<const TParamFlag&>(p).Elements()[0] != 0;
    default: return p.GetBool();
  }
}

// The text of a value: a view of a string value's own text, else made in `scratch`.
std::string_view ReadText(const TCustomParam& p, std::string& scratch) {
  switch (p.Storage()) {
    case PT_STR: return static_cast<const TParamStr&>(p).Elements()[0];
    case PT_INT: scratch = FormatInt(static_cast<const TParamInt&>(p).Elements()[0]); return scratch;
    default: scratch = p.GetStr(); return scratch;
  }
}

[[gnu::always_inline]] inline void WriteInt(TCustomParam& R, int32_t v) {
  if (R.Storage() == PT_INT) static_cast<TParamInt&>(R).SetScalar(v);
  else R.SetInt(v);
}

[[gnu::always_inline]] inline void WriteFloat(TCustomParam& R, long double v) {
  if (R.Storage() == PT_FLOAT) {
    if (!std::isfinite(v)) Raise("real value is not finite");
    static_cast<TParamFloat&>(R).SetScalar(v);
  } else {
    R.SetFloat(v);
  }
}

[[gnu::always_inline]] inline void WriteBool(TCustomParam& R, bool v) {
  if (R.Storage() == PT_BOOL) static_cast<TParamFlag&>(R).SetScalar(v ? 1 : 0);
  else R.SetBool(v);
}

// R takes the text of a followed by the text of b (b may be null).
void WriteText(TCustomParam& R, const TCustomParam& a, const TCustomParam* b) {
  std::string sa, sb;
  std::string_view ta = ReadText(a, sa);
  std::string_view tb = b ? ReadText(*b, sb) : std::string_view();
  CheckStringSize(ta.size() + tb.size());
  if (R.Storage() == PT_STR && &R != &a && &R != b) {
    // Built in R's own buffer, which the next evaluation reuses.
    auto& r = static_cast<TParamStr&>(R);
    if (!r.Dims().empty() || r.Elements().size() != 1) r.MakeScalar();
    std::string& out = r.Elements()[0];
    out.assign(ta);
    out.append(tb);
    return;
  }
  std::string joined;
  joined.reserve(ta.size() + tb.size());
  joined.append(ta);
  joined.append(tb);
  R.SetStr(joined);
}

}  // namespace

// ---- the plan -------------------------------------------------------------------------------

// What Execute runs: the records with their operands resolved as far as the text allows, the
// bindings of variable names (valid for one generation of the variables), and the slots of
// the temporaries.
struct TVornParser::Plan {
  enum OperandKind : uint8_t { kConstant, kVariable, kTemporary };
  struct Operand {
    OperandKind kind = kConstant;
    uint32_t slot = 0;                        // kTemporary
    TCustomParam* object = nullptr;           // the record's operand (constant or reference)
    const std::string* name = nullptr;        // kVariable, kTemporary
    TParamCollectionItem* bound = nullptr;    // kVariable: the item found at `boundGeneration`
    TCustomParam* boundValue = nullptr;       // and its value
  };
  struct Record {
    TOpeData* data = nullptr;
    uint8_t code = ocNone;
    uint32_t firstOperand = 0;
    uint32_t operandCount = 0;
    int32_t resultSlot = -1;                  // a temporary result
    TParamCollectionItem* resultItem = nullptr;
    TCustomParam* resultValue = nullptr;
    uint64_t boundGeneration = 0;             // 0: nothing bound yet
  };
  // A temporary: an item outside the variables, named as the compiler named it, whose value
  // is made again only when the kind it must hold changes.
  struct Slot {
    std::unique_ptr<TParamCollectionItem> item;
    TCustomParam* value = nullptr;  // item->Value(), kept at hand
    uint64_t stamp = 0;  // == Plan::stamp while alive in the running evaluation
    int kind = -1;       // value class held: PT_NONE..PT_STR for plain values, kElementRef
  };
  static constexpr int kElementRef = 5;

  std::vector<Record> records;
  std::vector<Operand> operands;
  std::vector<Slot> slots;
  std::vector<TCustomParam*> values;      // scratch: the operands' values of one record
  std::vector<TCustomParam*> callArgs;    // scratch: the arguments of one function call
  std::vector<uint32_t> textSlots;        // slots that have held a string
  uint64_t stamp = 0;
  int32_t argSlot = -1;                   // "____arg" when the last record assigns it

  explicit Plan(const std::vector<std::unique_ptr<TOpeData>>& data) {
    std::unordered_map<std::string, uint32_t> slotOf;
    auto slotFor = [&](const std::string& name) {
      auto [it, added] = slotOf.try_emplace(name, static_cast<uint32_t>(slots.size()));
      if (added) {
        slots.emplace_back();
        slots.back().item = std::make_unique<TParamCollectionItem>(CreateParam(PT_INT));
        slots.back().item->SetName(name);
        slots.back().value = &slots.back().item->Value();
        slots.back().kind = PT_INT;
      }
      return it->second;
    };
    size_t widest = 0;
    records.reserve(data.size());
    for (const auto& rec : data) {
      Record r;
      r.data = rec.get();
      r.code = rec->Code;
      r.firstOperand = static_cast<uint32_t>(operands.size());
      r.operandCount = static_cast<uint32_t>(rec->Operands.size());
      widest = std::max(widest, rec->Operands.size());
      for (const auto& op : rec->Operands) {
        Operand o;
        o.object = op.get();
        if (const auto* ref = dynamic_cast<const TParamVar*>(op.get())) {
          o.name = &ref->RefName();
          if (IsTempName(ref->RefName())) {
            o.kind = kTemporary;
            o.slot = slotFor(ref->RefName());
          } else {
            o.kind = kVariable;
          }
        }
        operands.push_back(o);
      }
      if (IsTempName(rec->ResultName)) r.resultSlot = static_cast<int32_t>(slotFor(rec->ResultName));
      records.push_back(r);
    }
    values.resize(widest);
    callArgs.resize(widest);
    if (!data.empty() && data.back()->Code == ocTo && data.back()->ResultName == kArgName) {
      argSlot = records.back().resultSlot;
    }
  }

  bool Alive(uint32_t slot) const { return slots[slot].stamp == stamp; }
};

namespace {

using Plan = TVornParser::Plan;
constexpr Plan::OperandKind kConstant = Plan::kConstant, kVariable = Plan::kVariable, kTemporary = Plan::kTemporary;

class Evaluator {
 public:
  Evaluator(TParamCollection& vars, Plan& plan) : vars_(vars), plan_(plan) {}

  void Run(Plan::Record& r) {
    Plan::Operand* ops = plan_.operands.data() + r.firstOperand;
    TCustomParam** vals = plan_.values.data();
    // 1. The operands, in order; a name missing from the variables stops here.
    const uint64_t generation = vars_.Generation();
    const bool bound = r.boundGeneration == generation;
    for (uint32_t k = 0; k < r.operandCount; ++k) {
      Plan::Operand& o = ops[k];
      switch (o.kind) {
        case kConstant: vals[k] = o.object; break;
        case kVariable:
          if (!bound) {
            o.bound = Find(*o.name);
            o.boundValue = &o.bound->Value();
          }
          vals[k] = o.boundValue;
          break;
        case kTemporary:
          // The evaluation's own temporary once written; before that, a variable of that name.
          vals[k] = plan_.Alive(o.slot) ? plan_.slots[o.slot].value : &Find(*o.name)->Value();
          break;
      }
    }
    // 2. A temporary result is made at its first write.
    TCustomParam* R = nullptr;
    if (r.resultSlot >= 0) {
      if (!plan_.Alive(static_cast<uint32_t>(r.resultSlot)) && !ReuseTemporary(r, vals)) MakeTemporary(r, ops, vals);
      R = plan_.slots[static_cast<size_t>(r.resultSlot)].value;
    } else {
      // 3. Any other result must exist.
      if (!bound) {
        r.resultItem = Find(r.data->ResultName);
        r.resultValue = &r.resultItem->Value();
      }
      R = r.resultValue;
    }
    r.boundGeneration = generation;
    // 4. The operation.
    Operate(r, ops, vals, *R);
  }

 private:
  TParamCollectionItem* Find(const std::string& name) const {
    TParamCollectionItem* item = vars_.FindVariable(name);
    if (!item) throw EVornError(Format1(params_text::kMsgNoVariable, name));
    return item;
  }

  // The item behind operand k (a variable or a temporary), as step 1 resolved it.
  TParamCollectionItem* ItemOf(const Plan::Operand& o) const {
    if (o.kind == kVariable) return o.bound;
    if (o.kind == kTemporary && plan_.Alive(o.slot)) return plan_.slots[o.slot].item.get();
    return o.kind == kTemporary ? vars_.FindVariable(*o.name) : nullptr;
  }

  // A fresh value of the kind in the slot: the old one is reset when it is of that kind.
  TCustomParam& Fresh(Plan::Slot& slot, int kind) {
    if (slot.kind != kind) {
      slot.item->SetValue(kind == Plan::kElementRef ? std::make_unique<TParamVar>()
                                                    : CreateParam(static_cast<uint8_t>(kind)));
      slot.value = &slot.item->Value();
      if (kind == PT_STR) {
        const auto index = static_cast<uint32_t>(&slot - plan_.slots.data());
        auto& list = plan_.textSlots;
        if (std::find(list.begin(), list.end(), index) == list.end()) list.push_back(index);
      }
      slot.kind = kind;
    } else {
      TCustomParam& v = slot.item->Value();
      switch (kind) {
        case PT_INT: static_cast<TParamInt&>(v).ResetScalar(); break;
        case PT_FLOAT: static_cast<TParamFloat&>(v).ResetScalar(); break;
        case PT_BOOL: static_cast<TParamFlag&>(v).ResetScalar(); break;
        case PT_STR: static_cast<TParamStr&>(v).ResetScalar(); break;
        default: {
          auto& ref = static_cast<TParamVar&>(v);
          ref.Unbind();
          ref.SetRefName(std::string());
        }
      }
    }
    return slot.item->Value();
  }

  // The common case of MakeTemporary, kept inline: an operation that overwrites its result
  // finds a plain value of the kind it needs in the slot from the last evaluation.
  bool ReuseTemporary(Plan::Record& r, TCustomParam** vals) {
    Plan::Slot& slot = plan_.slots[static_cast<size_t>(r.resultSlot)];
    if (r.resultSlot == plan_.argSlot) return false;
    int kind = -1;
    switch (r.code) {
      case ocTo: kind = vals[0]->Storage(); break;
      case ocPlus: case ocMinus: case ocMul: case ocDiv: {
        const uint8_t a = vals[0]->Storage(), b = vals[1]->Storage();
        if (a == PT_NONE || b == PT_NONE) return false;
        kind = (r.code == ocPlus && a == PT_STR) ? PT_STR : (a == PT_FLOAT || b == PT_FLOAT) ? PT_FLOAT : PT_INT;
        break;
      }
      case ocEqual: case ocBig: case ocSmall: case ocEBig: case ocESmall: case ocNEqual: kind = PT_BOOL; break;
      case ocComboStr: kind = PT_STR; break;
      case ocMod: case ocOr: case ocAnd: case ocXor: case ocShiftL: case ocShiftR: kind = PT_INT; break;
      default: return false;
    }
    if (kind == PT_NONE || kind != slot.kind) return false;
    slot.stamp = plan_.stamp;
    return true;
  }

  void MakeTemporary(Plan::Record& r, Plan::Operand* ops, TCustomParam** vals) {
    const TOpeData& rec = *r.data;
    auto typeOf = [&](uint32_t k) { return k < r.operandCount ? TypeOf(*vals[k]) : PT_NONE; };
    uint8_t type = PT_INT;
    switch (rec.Code) {
      case ocTo: type = typeOf(0); break;
      case ocPlus: {
        const uint8_t a = typeOf(0);
        type = a == PT_STR ? PT_STR : (a == PT_FLOAT || typeOf(1) == PT_FLOAT) ? PT_FLOAT : PT_INT;
        break;
      }
      case ocMinus: case ocMul: case ocDiv:
        type = (typeOf(0) == PT_FLOAT || typeOf(1) == PT_FLOAT) ? PT_FLOAT : PT_INT;
        break;
      case ocDimTo: MakeElementRef(r, ops, vals); return;
      case ocFunc: type = FunctionResultType(r, vals); break;
      case ocEqual: case ocBig: case ocSmall: case ocEBig: case ocESmall: case ocNEqual:
        type = PT_BOOL;
        break;
      case ocComboStr: type = PT_STR; break;
      case ocMod: case ocOr: case ocAnd: case ocXor: case ocShiftL: case ocShiftR:
        type = PT_INT;
        break;
      default: {
        std::string msg = std::string(params_text::kMsgBadExpr) + rec.ResultName + params_text::kMsgOpType +
                          OpCodeName(rec.Code);
        for (auto& op : rec.Operands) {
          auto* ref = dynamic_cast<TParamVar*>(op.get());
          msg += "\r\n" + (ref ? ref->RefName() : op->GetStr());
        }
        throw EVornError(msg);
      }
    }
    Plan::Slot& slot = plan_.slots[static_cast<size_t>(r.resultSlot)];
    // Type 0 (a system variable that stands for nothing) makes an unbound reference, which
    // no operation writes. A plain value of the right kind is reset only where its old
    // content could still be seen: a function need not write its result, and "____arg" is
    // the result even when its own operation failed. Every other operation overwrites it.
    const int kind = type == PT_NONE ? Plan::kElementRef : type;
    if (slot.kind != kind || kind == Plan::kElementRef || rec.Code == ocFunc || r.resultSlot == plan_.argSlot) {
      Fresh(slot, kind);
    }
    slot.stamp = plan_.stamp;
  }

  uint8_t FunctionResultType(const Plan::Record& r, TCustomParam** vals) const {
    const TOpeData& rec = *r.data;
    if (rec.FuncIndex >= kSystemFunctionCount) return PT_INT;
    if (rec.FuncIndex == kFuncGetProp) {
      int32_t prop = r.operandCount > 1 ? vals[1]->GetInt() : 0;
      if (prop > 164) Raise(params_text::kMsgGetPropArg);
      const TSysFuncMan* funcs = vars_.Functions();
      return funcs && funcs->PropertyType ? funcs->PropertyType(prop) : PT_STR;
    }
    return kSystemFunctions[rec.FuncIndex].ResultType;
  }

  // The temporary of an array element: a reference bound to the array's item and the linear
  // index of the indices, which must be as many as the dimensions and address an element.
  void MakeElementRef(Plan::Record& r, Plan::Operand* ops, TCustomParam** vals) {
    const TOpeData& rec = *r.data;
    TParamCollectionItem* array = ItemOf(ops[0]);
    if (ops[0].kind == kConstant || !array) {
      throw EVornError(Format1(params_text::kMsgNoVariable, ops[0].name ? *ops[0].name : rec.Operands[0]->GetStr()));
    }
    const TCustomParam& value = array->Value();
    constexpr uint32_t kInline = 8;
    int64_t inlineIndices[kInline];
    int32_t inlineSizes[kInline];
    std::vector<int64_t> heapIndices;
    std::vector<int32_t> heapSizes;
    const uint32_t n = r.operandCount - 1;
    int64_t* indices = inlineIndices;
    if (n > kInline) {
      heapIndices.resize(n);
      indices = heapIndices.data();
    }
    for (uint32_t k = 0; k < n; ++k) indices[k] = vals[k + 1]->GetInt();
    const int dimCount = value.GetDimCount();
    if (static_cast<int64_t>(n) != dimCount) throw EVornError(Where(*ops[0].name, indices, n) + params_text::kMsgDimMismatch);
    int32_t* sizes = inlineSizes;
    if (n > kInline) {
      heapSizes.resize(n);
      sizes = heapSizes.data();
    }
    for (uint32_t k = 0; k < n; ++k) sizes[k] = value.GetDim(static_cast<int>(k));
    const int64_t linear = LinearIndex(std::span<const int32_t>(sizes, n), std::span<const int64_t>(indices, n));
    if (linear < 0 || linear >= value.GetCount()) {
      throw EVornError(Where(*ops[0].name, indices, n) + params_text::kMsgDimOverflow);
    }
    Plan::Slot& slot = plan_.slots[static_cast<size_t>(r.resultSlot)];
    if (slot.kind != Plan::kElementRef) Fresh(slot, Plan::kElementRef);
    auto& ref = static_cast<TParamVar&>(*slot.value);
    if (ref.RefName() != *ops[0].name) ref.SetRefName(*ops[0].name);
    ref.Bind(array, static_cast<int32_t>(linear));
    slot.stamp = plan_.stamp;
  }

  // "name[i,j]\r\n", the head of the element errors.
  static std::string Where(const std::string& name, const int64_t* indices, uint32_t n) {
    std::string where = name + "[";
    for (uint32_t k = 0; k < n; ++k) {
      if (k) where += ",";
      where += std::to_string(indices[k]);
    }
    return where + "]\r\n";
  }

  void Operate(Plan::Record& r, Plan::Operand* ops, TCustomParam** vals, TCustomParam& R) {
    const TOpeData& rec = *r.data;
    const TCustomParam* a = r.operandCount > 0 ? vals[0] : nullptr;
    const TCustomParam* b = r.operandCount > 1 ? vals[1] : nullptr;
    switch (r.code) {
      case ocTo:
        switch (TypeOf(R)) {
          case PT_INT: WriteInt(R, ReadInt(*a)); break;
          case PT_FLOAT: WriteFloat(R, ReadFloat(*a)); break;
          case PT_BOOL: WriteBool(R, ReadBool(*a)); break;
          case PT_STR: WriteText(R, *a, nullptr); break;
          default: break;
        }
        break;
      case ocPlus: case ocMinus: case ocMul: case ocDiv:
        Arithmetic(rec.Code, R, *a, *b);
        break;
      case ocMod: {
        int32_t x = ReadInt(*a), y = ReadInt(*b);
        if (y == 0) Raise("Division by zero");
        WriteInt(R, y == -1 ? 0 : TruncMod(x, y));
        break;
      }
      case ocOr: WriteInt(R, ReadInt(*a) | ReadInt(*b)); break;
      case ocAnd: WriteInt(R, ReadInt(*a) & ReadInt(*b)); break;
      case ocXor: WriteInt(R, ReadInt(*a) ^ ReadInt(*b)); break;
      case ocShiftL: {
        const uint32_t x = static_cast<uint32_t>(ReadInt(*a));
        WriteInt(R, static_cast<int32_t>(x << (ReadInt(*b) & 31)));
        break;
      }
      case ocShiftR: {
        const uint32_t x = static_cast<uint32_t>(ReadInt(*a));
        WriteInt(R, static_cast<int32_t>(x >> (ReadInt(*b) & 31)));
        break;
      }
      case ocComboStr: WriteText(R, *a, b); break;
      case ocEqual: case ocBig: case ocSmall: case ocEBig: case ocESmall: case ocNEqual:
        WriteBool(R, Compare(rec.Code, *a, *b));
        break;
      case ocFunc: CallFunction(r, ops, R); break;
      default: break;  // ocDimTo: the temporary is the work
    }
  }

  // Functions see their operands as the records hold them: constants, and references bound to
  // the variables (or temporaries) for the time of the call.
  void CallFunction(Plan::Record& r, Plan::Operand* ops, TCustomParam& R) {
    const TOpeData& rec = *r.data;
    const TSysFuncMan* funcs = vars_.Functions();
    if (!funcs) {
      throw EVornError(std::string(rec.FuncIndex < kSystemFunctionCount ? kSystemFunctions[rec.FuncIndex].Name : "?") +
                       ": no system functions attached");
    }
    struct Unbinder {
      Plan::Operand* ops;
      uint32_t n;
      ~Unbinder() {
        for (uint32_t k = 0; k < n; ++k) {
          if (ops[k].kind != kConstant) static_cast<TParamVar*>(ops[k].object)->Unbind();
        }
      }
    } unbinder{ops, r.operandCount};
    TCustomParam** args = plan_.callArgs.data();
    for (uint32_t k = 0; k < r.operandCount; ++k) {
      if (ops[k].kind != kConstant) static_cast<TParamVar*>(ops[k].object)->Bind(ItemOf(ops[k]));
      args[k] = ops[k].object;
    }
    TFuncCall call{R, rec.FuncIndex, std::span<TCustomParam* const>(args, r.operandCount), vars_};
    funcs->CallFunction(call);
  }

  static void Arithmetic(uint8_t code, TCustomParam& R, const TCustomParam& a, const TCustomParam& b) {
    if (TypeOf(R) == PT_FLOAT) {
      long double x = ReadFloat(a), y = ReadFloat(b), r = 0;
      switch (code) {
        case ocPlus: r = x + y; break;
        case ocMinus: r = x - y; break;
        case ocMul: r = x * y; break;
        default:
          if (y == 0.0L) Raise("Division by zero");
          r = x / y;
      }
      if (!std::isfinite(r)) Raise("Invalid floating point operation");
      if (R.Storage() == PT_FLOAT) static_cast<TParamFloat&>(R).SetScalar(r);
      else R.SetFloat(r);
      return;
    }
    int32_t x = ReadInt(a), y = ReadInt(b), r = 0;
    switch (code) {
      case ocPlus: r = AddWrap(x, y); break;
      case ocMinus: r = SubWrap(x, y); break;
      case ocMul: r = MulWrap(x, y); break;
      default:
        if (y == 0) Raise("Division by zero");
        if (x == INT32_MIN && y == -1) Raise("Integer overflow");
        r = TruncDiv(x, y);
    }
    WriteInt(R, r);
  }

  static bool Compare(uint8_t code, const TCustomParam& a, const TCustomParam& b) {
    int c = 0;
    switch (TypeOf(a)) {
      case PT_STR: {
        std::string sa, sb;
        const int k = ReadText(a, sa).compare(ReadText(b, sb));
        c = k < 0 ? -1 : k > 0 ? 1 : 0;
        break;
      }
      case PT_FLOAT: {
        long double x = ReadFloat(a), y = ReadFloat(b);
        c = x < y ? -1 : x > y ? 1 : 0;
        break;
      }
      case PT_BOOL: c = static_cast<int>(ReadBool(a)) - static_cast<int>(ReadBool(b)); break;
      default: {
        int32_t x = ReadInt(a), y = ReadInt(b);
        c = x < y ? -1 : x > y ? 1 : 0;
      }
    }
    switch (code) {
      case ocEqual: return c == 0;
      case ocBig: return c > 0;
      case ocSmall: return c < 0;
      case ocEBig: return c >= 0;
      case ocESmall: return c <= 0;
      default: return c != 0;
    }
  }

  TParamCollection& vars_;
  Plan& plan_;
};

}  // namespace

const char* OpCodeName(uint8_t code) { return code <= kLastOpCode ? kOpNames[code] : "?"; }

std::unique_ptr<TOpeData> TOpeData::Clone() const {
  auto p = std::make_unique<TOpeData>();
  p->Code = Code;
  p->ResultName = ResultName;
  p->FuncIndex = FuncIndex;
  for (const auto& op : Operands) {
    if (const auto* ref = dynamic_cast<const TParamVar*>(op.get())) {
      p->Operands.push_back(std::make_unique<TParamVar>(ref->RefName()));
    } else {
      p->Operands.push_back(op->Clone());
    }
  }
  return p;
}

TVornParser::TVornParser() = default;
TVornParser::~TVornParser() = default;
TVornParser::TVornParser(TVornParser&&) noexcept = default;
TVornParser& TVornParser::operator=(TVornParser&&) noexcept = default;

void TVornParser::Clear() {
  records_.clear();
  result_.reset();
  plan_.reset();
}

void TVornParser::LoadFromStream(BinaryReader& r) {
  Clear();
  std::vector<std::unique_ptr<TOpeData>> records;
  int32_t n = r.Count("operation count", 9);
  for (int32_t i = 0; i < n; ++i) {
    auto rec = std::make_unique<TOpeData>();
    rec->Code = r.U8("operation code");
    if (rec->Code == ocNone || rec->Code > kLastOpCode) {
      r.Fail("operation code", "invalid code " + std::to_string(rec->Code));
    }
    rec->ResultName = r.CountedString("result name");
    int32_t count = r.Count("operand count", 2);
    if (rec->Code == ocFunc) {
      rec->FuncIndex = r.U8("function index");
      if (rec->FuncIndex >= kSystemFunctionCount) {
        r.Fail("function index", "no function number " + std::to_string(rec->FuncIndex));
      }
      if (!ArgCountFits(rec->FuncIndex, count)) {
        r.Fail("operand count", std::to_string(count) + " arguments do not fit " + kSystemFunctions[rec->FuncIndex].Name);
      }
    } else if (count < MinOperands(rec->Code)) {
      r.Fail("operand count", std::to_string(count) + " operands are too few for " + OpCodeName(rec->Code));
    }
    for (int32_t k = 0; k < count; ++k) rec->Operands.push_back(ReadOperand(r));
    records.push_back(std::move(rec));
  }
  records_ = std::move(records);
}

void TVornParser::SaveToStream(BinaryWriter& w) const {
  w.I32(static_cast<int32_t>(records_.size()));
  for (const auto& rec : records_) {
    w.U8(rec->Code);
    w.CountedString(rec->ResultName);
    w.I32(static_cast<int32_t>(rec->Operands.size()));
    if (rec->Code == ocFunc) w.U8(rec->FuncIndex);
    for (const auto& op : rec->Operands) WriteOperand(w, *op);
  }
}

void TVornParser::Append(std::unique_ptr<TOpeData> record) {
  records_.push_back(std::move(record));
  plan_.reset();
}

void TVornParser::Assign(const TVornParser& other) {
  if (&other == this) return;
  Clear();
  for (const auto& rec : other.records_) records_.push_back(rec->Clone());
}

bool TVornParser::Execute(TParamCollection& vars) {
  // The previous result is kept aside and refilled when the new one is of the same kind.
  if (result_) spareResult_ = std::move(result_);
  lastError_.clear();
  if (running_) {
    // A re-entrant call (a function evaluating this same expression): the bindings and the
    // temporaries belong to the running evaluation, so the inner run works on a copy.
    TVornParser copy;
    copy.Assign(*this);
    bool ok = copy.Execute(vars);
    result_ = std::move(copy.result_);
    lastError_ = copy.lastError_;
    return ok;
  }
  try {
    vars.EnterEvaluation();
  } catch (const EVornError& e) {
    lastError_ = e.what();
    return false;
  }
  struct Running {
    bool& flag;
    TParamCollection& vars;
    Running(bool& f, TParamCollection& v) : flag(f), vars(v) { flag = true; }
    ~Running() {
      flag = false;
      vars.LeaveEvaluation();
    }
  } running(running_, vars);

  if (!plan_) plan_ = std::make_unique<Plan>(records_);
  Plan& plan = *plan_;
  ++plan.stamp;
  Evaluator eval(vars, plan);
  bool ok = true;
  try {
    for (Plan::Record& r : plan.records) eval.Run(r);
  } catch (const std::exception& e) {
    // Evaluation errors are not reported to the player; the message stays for logs and tests.
    ok = false;
    lastError_ = e.what();
  }
  if (plan.argSlot >= 0 && plan.Alive(static_cast<uint32_t>(plan.argSlot))) {
    const TCustomParam& arg = plan.slots[static_cast<size_t>(plan.argSlot)].item->Value();
    if (arg.GetType() != PT_NONE) {
      if (spareResult_ && arg.Storage() != PT_NONE && spareResult_->Storage() == arg.Storage()) {
        spareResult_->AssignRaw(arg);
        result_ = std::move(spareResult_);
      } else {
        result_ = arg.Clone();
      }
    }
  }
  // A temporary that held a long text gives its buffer back; short ones keep theirs for the
  // next evaluation.
  for (uint32_t index : plan.textSlots) {
    Plan::Slot& slot = plan.slots[index];
    if (slot.kind != PT_STR) continue;
    std::string& text = static_cast<TParamStr&>(*slot.value).Elements()[0];
    if (text.capacity() > 4096) std::string().swap(text);
  }
  return ok;
}

bool CheckExpression(const std::string& text, TParamCollection& vars) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  if (b == e) return false;
  try {
    TBuildVornParser builder;
    builder.Compile(text.substr(b, e - b));
    MemoryStream stream;
    BinaryWriter w(stream);
    builder.SaveToStream(w);
    stream.Seek(0);
    BinaryReader r(stream, "expression");
    TVornParser parser;
    parser.LoadFromStream(r);
    parser.Execute(vars);
    return true;
  } catch (const EVornError&) {
    return false;
  }
}

}  // namespace vorn
