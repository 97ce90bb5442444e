// TTagValList: the style state while markup is interpreted — plain flags for B, I, U, S,
// NOBR, RUBY and A, and stacks for FONT, WAIT and DIV whose top is the current value. An
// empty stack gives its default; popping an empty stack does nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/glyph.h"

namespace vorn {

template <class T>
class TValueStack {
 public:
  explicit TValueStack(T empty) : empty_(std::move(empty)) {}
  const T& Top() const { return items_.empty() ? empty_ : items_.back(); }
  void Push(T v) { items_.push_back(std::move(v)); }
  void Pop() {
    if (!items_.empty()) items_.pop_back();
  }
  size_t Depth() const { return items_.size(); }

 private:
  T empty_;
  std::vector<T> items_;
};

using TIntStack = TValueStack<int32_t>;
using TStrStack = TValueStack<std::string>;
using TAlignStack = TValueStack<uint8_t>;

struct TTagValList {
  // `defaultWait` is what an empty WAIT stack gives: the current @TextDelay.
  explicit TTagValList(int32_t defaultWait) : wait(defaultWait) {}

  uint8_t style = 0;  // kStyle* bits
  bool noBreak = false;
  std::string ruby;
  std::string link;
  TIntStack size{0};
  TIntStack color{-1};
  TIntStack borderColor{-1};
  TIntStack shadowColor{-1};
  TStrStack fontName{std::string()};
  TIntStack borderWidth{-1};
  TIntStack shadowOffset{-1};
  TIntStack wait;
  TAlignStack align{kAlignLeft};

  // The character style these values make.
  TDecorate Decorate() const;
};

}  // namespace vorn
