// The expression compiler. The passes run in a fixed order and each repeats until it finds
// nothing more: string literals, calls (the last call first), array elements, groups, then
// tokens, signs and operators by precedence. The order in which calls are pulled out is the
// order their records run, so it decides the order of side effects. Every pass visits each
// byte a bounded number of times: "the last X first" is one scan from the end, which keeps the
// visited part reversed so that a construct is replaced by its name in constant time.
#include "params/build_vorn_parser.h"

#include <cstring>
#include <iterator>
#include <unordered_map>

#include "params/number_format.h"
#include "params/param_messages.h"
#include "params/system_function_table.h"
#include "resources/error.h"
#include "resources/sjis_case.h"
#include "resources/stream.h"

namespace vorn {

namespace {

[[noreturn]] void SyntaxError() { throw EVornError(params_text::kMsgSyntax); }

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool IsOpChar(char c) {
  switch (c) {
    case '%': case '&': case '*': case '+': case '-': case '/': case '<': case '=': case '>': case '^': case '|':
      return true;
    default:
      return false;
  }
}
bool IsSpace(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool StartsWith(const std::string& s, const char* p) { return s.compare(0, std::strlen(p), p) == 0; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Marks the bytes that start a character (the trail byte of a two-byte character does not),
// so that a trail byte equal to '[' or '\' is never taken for syntax.
std::vector<bool> CharStarts(const std::string& s) {
  std::vector<bool> starts(s.size(), false);
  for (size_t i = 0; i < s.size();) {
    starts[i] = true;
    i += (IsLeadByte(static_cast<uint8_t>(s[i])) && i + 1 < s.size()) ? 2 : 1;
  }
  return starts;
}

}  // namespace

// The part of a text that a scan from the end has visited, held reversed so that the scan adds
// in front in constant time. Each byte keeps its character-start mark. Forward position 0 is
// the first visited byte (the one right after the scan position).
class TBuildVornParser::BackText {
 public:
  void Push(char c, bool start) {
    chars_.push_back(c);
    starts_.push_back(start ? 1 : 0);
  }
  void PushName(const std::string& name) {
    for (auto it = name.rbegin(); it != name.rend(); ++it) Push(*it, true);
  }
  size_t Size() const { return chars_.size(); }
  char At(size_t k) const { return chars_[chars_.size() - 1 - k]; }
  bool StartAt(size_t k) const { return starts_[starts_.size() - 1 - k] != 0; }
  // Removes the first n bytes and returns them in order.
  std::string Take(size_t n) {
    std::string out(chars_.rbegin(), chars_.rbegin() + static_cast<ptrdiff_t>(n));
    chars_.resize(chars_.size() - n);
    starts_.resize(starts_.size() - n);
    return out;
  }
  // Position of the bracket closing the one at position 0, counting nesting; npos when none.
  size_t MatchClose(char o, char c) const {
    int depth = 0;
    for (size_t k = 0; k < Size(); ++k) {
      if (!StartAt(k)) continue;
      if (At(k) == o) ++depth;
      if (At(k) == c && --depth == 0) return k;
    }
    return std::string::npos;
  }
  std::string Forward() const { return std::string(chars_.rbegin(), chars_.rend()); }

 private:
  std::string chars_;
  std::vector<uint8_t> starts_;
};

namespace {

bool ContainsArgOperator(const std::string& s) {
  auto starts = CharStarts(s);
  for (size_t i = 0; i < s.size(); ++i) {
    if (starts[i] && std::strchr("+-*/%|&^=[](),<>", s[i]) && s[i] != 0) return true;
  }
  return false;
}

// Splits at commas outside square brackets; unpaired brackets are a syntax error.
std::vector<std::string> SplitArgs(const std::string& s) {
  auto starts = CharStarts(s);
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (starts[i]) {
      if (c == '[') ++depth;
      if (c == ']' && --depth < 0) SyntaxError();
      if (c == ',' && depth == 0) {
        out.push_back(cur);
        cur.clear();
        continue;
      }
    }
    cur.push_back(c);
  }
  if (depth != 0) SyntaxError();
  out.push_back(cur);
  return out;
}

bool IsOperatorToken(const std::string& t) { return !t.empty() && IsOpChar(t[0]); }

struct OpInfo {
  std::string_view text;
  uint8_t code;
};
// Precedence levels, highest first.
const std::vector<std::vector<OpInfo>> kLevels = {
    {{"*", ocMul}, {"/", ocDiv}, {"%", ocMod}},
    {{"+", ocPlus}, {"-", ocMinus}},
    {{"<<", ocShiftL}, {">>", ocShiftR}},
    {{"==", ocEqual}, {">=", ocEBig}, {"<=", ocESmall}, {">", ocBig}, {"<", ocSmall}, {"<>", ocNEqual}},
    {{"++", ocComboStr}},
    {{"&", ocAnd}},
    {{"^", ocXor}},
    {{"|", ocOr}},
    {{"=", ocTo}},
};

}  // namespace

std::string TBuildVornParser::NewName() { return "____" + std::to_string(counter_++); }
std::string TBuildVornParser::NewDimName() { return "____d_" + std::to_string(counter_++); }

void TBuildVornParser::Compile(const std::string& text) {
  size_t from = records_.size();
  try {
    CompileText(text);
    Cleanup(from);
  } catch (...) {
    records_.resize(from);
    throw;
  }
}

std::string TBuildVornParser::ArgumentOperand(std::string arg) {
  arg = Trim(arg);
  // Enclosing parentheses go while the first '(' pairs with the last ')'. The partners are
  // found once; a pair inside keeps its partner when the outer layers go.
  if (arg.size() >= 2 && arg.front() == '(' && arg.back() == ')') {
    const auto starts = CharStarts(arg);
    std::vector<size_t> partner(arg.size(), std::string::npos);
    std::vector<size_t> open;
    for (size_t k = 0; k < arg.size(); ++k) {
      if (!starts[k]) continue;
      if (arg[k] == '(') open.push_back(k);
      if (arg[k] == ')' && !open.empty()) {
        partner[open.back()] = k;
        open.pop_back();
      }
    }
    size_t b = 0, e = arg.size();
    while (e - b >= 2 && arg[b] == '(' && arg[e - 1] == ')' && starts[e - 1] && partner[b] == e - 1) {
      ++b;
      --e;
      while (b < e && IsSpace(arg[b])) ++b;
      while (e > b && IsSpace(arg[e - 1])) --e;
    }
    arg = arg.substr(b, e - b);
  }
  if (!ContainsArgOperator(arg)) return arg;
  std::string name = NewName();
  CompileText(name + " = " + arg);
  return name;
}

// A call whose '(' is at position 0 of `back`: its arguments are compiled, its record made,
// and the call replaced by its result name, which is returned.
std::string TBuildVornParser::PullCall(BackText& back, const std::string& function) {
  size_t close = back.MatchClose('(', ')');
  if (close == std::string::npos) SyntaxError();
  std::string inner = back.Take(close + 1).substr(1, close - 1);
  std::string callName = NewName();
  std::vector<std::string> ops{function};
  if (!Trim(inner).empty()) {
    for (std::string& arg : SplitArgs(inner)) ops.push_back(ArgumentOperand(arg));
  }
  records_.push_back({ocFunc, callName, 0, std::move(ops)});
  back.PushName(callName);
  return callName;
}

void TBuildVornParser::CompileText(std::string text) {
  // Each pass below runs only when its bracket or quote occurs at all.
  // 1. String literals, from the first on.
  if (text.find('"') != std::string::npos) {
    auto starts = CharStarts(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
      if (!starts[i] || text[i] != '"') {
        out.push_back(text[i++]);
        continue;
      }
      std::string content;
      size_t j = i + 1;
      bool closed = false;
      while (j < text.size()) {
        char c = text[j];
        if (IsLeadByte(static_cast<uint8_t>(c)) && j + 1 < text.size()) {
          content.append(text, j, 2);
          j += 2;
        } else if (c == '\\' && j + 1 < text.size() && (text[j + 1] == '"' || text[j + 1] == '\\')) {
          content.push_back(text[j + 1]);
          j += 2;
        } else if (c == '\\' && j + 1 < text.size() && text[j + 1] == 'n') {
          content += "\r\n";
          j += 2;
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          content.push_back(c);
          ++j;
        }
      }
      if (!closed) SyntaxError();
      std::string name = NewName();
      records_.push_back({ocTo, name, 0, {"\"" + content + "\""}});
      out += name;
      i = j + 1;
    }
    text = std::move(out);
  }

  // 2. Calls: the last '(' that follows a name, scanning from the end. Replacing a call by its
  //    name can make a '(' right behind it follow a name: that is the next call.
  if (text.find('(') != std::string::npos) {
    auto starts = CharStarts(text);
    BackText back;
    for (size_t i = text.size(); i-- > 0;) {
      if (starts[i] && text[i] == '(') {
        size_t p = i;
        while (p > 0 && text[p - 1] == ' ') --p;
        if (p > 0 && starts[p - 1] && IsNameChar(text[p - 1])) {
          size_t nameStart = p;
          while (nameStart > 0 && starts[nameStart - 1] && IsNameChar(text[nameStart - 1])) --nameStart;
          back.Push('(', true);
          std::string callName = PullCall(back, Trim(text.substr(nameStart, p - nameStart)));
          for (;;) {
            size_t k = callName.size();
            while (k < back.Size() && back.At(k) == ' ') ++k;
            if (k >= back.Size() || back.At(k) != '(' || !back.StartAt(k)) break;
            back.Take(k);
            callName = PullCall(back, callName);
          }
          i = nameStart;
          continue;
        }
      }
      back.Push(text[i], starts[i]);
    }
    text = back.Forward();
  }

  // 3. Array elements: the last '[', scanning from the end.
  if (text.find('[') != std::string::npos) {
    auto starts = CharStarts(text);
    BackText back;
    for (size_t i = text.size(); i-- > 0;) {
      if (!starts[i] || text[i] != '[') {
        back.Push(text[i], starts[i]);
        continue;
      }
      size_t p = i;
      while (p > 0 && text[p - 1] == ' ') --p;
      if (p == 0 || IsOpChar(text[p - 1])) SyntaxError();
      size_t nameEnd = p;
      while (p > 0 && !(starts[p - 1] && (text[p - 1] == ' ' || IsOpChar(text[p - 1]) || std::strchr("()[],", text[p - 1])))) --p;
      // Step back onto a character start so a two-byte name is not cut in half.
      while (p < nameEnd && !starts[p]) ++p;
      std::string arrayName = text.substr(p, nameEnd - p);
      if (arrayName.empty()) SyntaxError();
      back.Push('[', true);
      size_t close = back.MatchClose('[', ']');
      if (close == std::string::npos) SyntaxError();
      std::string inner = back.Take(close + 1).substr(1, close - 1);
      if (Trim(inner).empty()) throw EVornError(params_text::kMsgBadSubscripts);
      std::vector<std::string> pieces = SplitArgs(inner);
      std::string dimName = NewDimName();
      std::vector<std::string> ops{arrayName};
      for (std::string& piece : pieces) {
        if (Trim(piece).empty()) throw EVornError(params_text::kMsgBadSubscripts);
        ops.push_back(ArgumentOperand(piece));
      }
      records_.push_back({ocDimTo, dimName, 0, std::move(ops)});
      back.PushName(dimName);
      i = p;
    }
    text = back.Forward();
  }

  // 4. Grouping parentheses: the last '(', scanning from the end.
  if (text.find('(') != std::string::npos) {
    auto starts = CharStarts(text);
    BackText back;
    for (size_t i = text.size(); i-- > 0;) {
      back.Push(text[i], starts[i]);
      if (!starts[i] || text[i] != '(') continue;
      size_t close = back.MatchClose('(', ')');
      if (close == std::string::npos) SyntaxError();
      std::string inner = back.Take(close + 1).substr(1, close - 1);
      std::string name = NewName();
      CompileText(name + " = " + inner);
      back.PushName(name);
    }
    text = back.Forward();
  }

  // 5. Tokens. A bracket left over here has no partner.
  std::vector<std::string> tokens;
  {
    auto starts = CharStarts(text);
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (!starts[i]) {
        cur.push_back(c);
        continue;
      }
      if (std::strchr("()[]", c) && c != 0) SyntaxError();
      if (!IsOpChar(c)) {
        cur.push_back(c);
        continue;
      }
      if (!Trim(cur).empty()) tokens.push_back(Trim(cur));
      cur.clear();
      static const char* kTwo[] = {"==", ">=", "<=", "++", "<>", "<<", ">>"};
      bool two = false;
      if (i + 1 < text.size()) {
        for (const char* t : kTwo) {
          if (text[i] == t[0] && text[i + 1] == t[1]) {
            tokens.push_back(t);
            ++i;
            two = true;
            break;
          }
        }
      }
      if (!two) tokens.push_back(std::string(1, c));
    }
    if (!Trim(cur).empty()) tokens.push_back(Trim(cur));
  }
  if (tokens.empty()) {
    records_.push_back({ocTo, kArgName, 0, {Trim(text)}});
    return;
  }

  // 6. Signs, from the second-to-last token down to the second; the tokens already passed are
  //    kept reversed, so a sign and its operand become one name in constant time.
  if (tokens.size() >= 3) {
    std::vector<std::string> passed;
    passed.reserve(tokens.size());
    passed.push_back(std::move(tokens.back()));
    for (size_t i = tokens.size() - 2; i >= 1; --i) {
      std::string& t = tokens[i];
      const std::string& before = tokens[i - 1];
      if ((t == "+" || t == "-") && !before.empty() && std::strchr("=+-*/%&^|[(,<>", before[0])) {
        if (t == "-") {
          if (IsOperatorToken(passed.back())) SyntaxError();
          std::string name = NewName();
          records_.push_back({ocMinus, name, 0, {"0", passed.back()}});
          passed.back() = std::move(name);
        }
        continue;  // a "+" sign is dropped
      }
      passed.push_back(std::move(t));
    }
    passed.push_back(std::move(tokens[0]));
    tokens.assign(std::make_move_iterator(passed.rbegin()), std::make_move_iterator(passed.rend()));
  }

  // 7. Operators by precedence; within a level the leftmost first, which is one pass from the
  //    left per level.
  bool assigned = false;
  for (const auto& level : kLevels) {
    std::vector<std::string> out;
    out.reserve(tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
      const OpInfo* op = nullptr;
      if (IsOperatorToken(tokens[i])) {  // operands never start with an operator character
        for (const OpInfo& info : level) {
          if (tokens[i] == info.text) {
            op = &info;
            break;
          }
        }
      }
      if (!op) {
        out.push_back(std::move(tokens[i]));
        continue;
      }
      bool hasNext = i + 1 < tokens.size() && !IsOperatorToken(tokens[i + 1]);
      if (op->code == ocTo) {
        if (out.empty() || IsOperatorToken(out.back()) || !hasNext) SyntaxError();
        records_.push_back({ocTo, out.back(), 0, {tokens[i + 1]}});
        out.pop_back();
        assigned = true;
      } else if (!out.empty()) {
        if (IsOperatorToken(out.back()) || !hasNext) SyntaxError();
        std::string name = NewName();
        records_.push_back({op->code, name, 0, {out.back(), tokens[i + 1]}});
        out.back() = std::move(name);
      } else {
        if ((op->code != ocPlus && op->code != ocMinus) || !hasNext) SyntaxError();
        std::string name = NewName();
        records_.push_back({op->code, name, 0, {"0", tokens[i + 1]}});
        out.push_back(std::move(name));
      }
      ++i;  // the right operand is used
    }
    tokens = std::move(out);
  }

  // 8. What is left.
  if (tokens.empty()) return;
  if (tokens.size() == 1 && !assigned) {
    records_.push_back({ocTo, kArgName, 0, {tokens[0]}});
    return;
  }
  SyntaxError();
}

void TBuildVornParser::Cleanup(size_t from) {
  auto removable = [](const std::string& s) {
    return StartsWith(s, kTempPrefix) && !StartsWith(s, "____d_") && s != kArgName;
  };
  // A removed record renames every later occurrence of its result to its operand. The renames
  // are applied as each record is reached: a chain of renames made earlier leads to the name
  // the record would have had by then.
  std::unordered_map<std::string, std::string> renamed;
  auto resolve = [&renamed](std::string& name) {
    auto it = renamed.find(name);
    if (it == renamed.end()) return;
    std::string target = it->second;
    for (auto next = renamed.find(target); next != renamed.end(); next = renamed.find(target)) target = next->second;
    it->second = target;
    name = std::move(target);
  };
  size_t kept = from;
  for (size_t k = from; k < records_.size(); ++k) {
    TBuildOpeData& r = records_[k];
    if (!renamed.empty()) {
      resolve(r.ResultName);
      for (std::string& op : r.Operands) resolve(op);
    }
    if (r.Code == ocTo && r.Operands.size() == 1 && removable(r.ResultName) && removable(r.Operands[0])) {
      if (r.ResultName != r.Operands[0]) renamed[r.ResultName] = r.Operands[0];
      continue;
    }
    if (kept != k) records_[kept] = std::move(r);
    ++kept;
  }
  records_.resize(kept);
}

std::unique_ptr<TCustomParam> ClassifyOperand(const std::string& text) {
  int32_t i = 0;
  if (TryParseInt(text, i)) {
    auto p = std::make_unique<TParamInt>();
    p->Elements()[0] = i;
    return p;
  }
  long double f = 0;
  if (TryParseFloat(text, f)) {
    auto p = std::make_unique<TParamFloat>();
    p->Elements()[0] = f;
    return p;
  }
  if (text == "TRUE" || text == "FALSE") {
    auto p = std::make_unique<TParamFlag>();
    p->Elements()[0] = text == "TRUE";
    return p;
  }
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    auto p = std::make_unique<TParamStr>();
    p->Elements()[0] = text.substr(1, text.size() - 2);
    return p;
  }
  return std::make_unique<TParamVar>(text);
}

std::unique_ptr<TOpeData> TBuildVornParser::Store(const TBuildOpeData& rec) const {
  auto out = std::make_unique<TOpeData>();
  out->Code = rec.Code;
  out->ResultName = rec.ResultName;
  size_t first = 0;
  if (rec.Code == ocFunc) {
    std::string name = rec.Operands.empty() ? std::string() : rec.Operands[0];
    int index = IndexOfFunction(name);
    if (index < 0) {
      std::string msg = params_text::kMsgNoFunction;
      msg.replace(msg.find("%s"), 2, name);
      throw EVornError(msg);
    }
    int args = static_cast<int>(rec.Operands.size()) - 1;
    if (!ArgCountFits(index, args)) throw EVornError(name + params_text::kMsgArgCount);
    out->FuncIndex = static_cast<uint8_t>(index);
    first = 1;
  }
  for (size_t k = first; k < rec.Operands.size(); ++k) out->Operands.push_back(ClassifyOperand(rec.Operands[k]));
  return out;
}

TVornParser TBuildVornParser::Build() const {
  TVornParser parser;
  for (const TBuildOpeData& rec : records_) parser.Append(Store(rec));
  return parser;
}

void TBuildVornParser::SaveToStream(BinaryWriter& w) const {
  // Everything is classified before the first byte is written.
  TVornParser parser = Build();
  parser.SaveToStream(w);
}

TVornParser CompileExpression(const std::string& text) {
  TBuildVornParser builder;
  builder.Compile(text);
  return builder.Build();
}

}  // namespace vorn
