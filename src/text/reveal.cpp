// The reveal of a page over time, and the page's save record. Each tick spends its
// milliseconds on the waits of the next glyphs (a glyph is shown while the budget is 0 or
// less), fades shown glyphs in, reports text events once what came before them has faded
// in, and reports completion once.
#include <algorithm>

#include "resources/numeric.h"
#include "resources/sjis_string.h"
#include "text/page.h"

namespace vorn {

namespace {

// Far beyond any real wait; keeps a long run of huge waits from overflowing the budget.
constexpr int64_t kBudgetLimit = int64_t{1} << 40;

// The reveal cost of a glyph in ms: its wait scaled by the rate (256 = 100 %); a negative
// wait is a fixed time at any rate of 0 or more.
int64_t Cost(const TWdGlyph& g, int32_t rate) {
  const TWdReal* r = GlyphAs<TWdReal>(&g);
  if (!r) return 0;
  if (r->wait >= 0) return int64_t{r->wait} * std::max(0, rate) / 256;
  return rate >= 0 ? -int64_t{r->wait} : 0;
}

}  // namespace

TWdPage::StepResult TWdPage::Step(TTextSettings& s, uint32_t elapsedMs) {
  StepResult out;
  if (skipTicks_ > 0) {
    --skipTicks_;
    return out;
  }
  int64_t elapsed = elapsedMs;
  if (!completed_ && !s.paused && pendingEvents_.empty()) {
    if (pos_ == CellPos{0, 0}) {
      budget_ = 0;
      fadeAccumulator_ = 0;
      elapsed = 0;
    } else if (eventFired_) {
      // The time the script took over the events is not reveal time.
      elapsed = 0;
    }
    eventFired_ = false;
    budget_ -= elapsed;
    while (static_cast<size_t>(pos_.row) < rows.size() && budget_ <= 0) {
      const TWdRow& row = rows[static_cast<size_t>(pos_.row)];
      if (!s.paging && int64_t{row.y} - scroll >= s.height) break;  // the script must scroll first
      const CellPos here = pos_;
      TWdCell& cell = At(here);
      cell.opacity = 0;
      fading_.push_back(here);
      if (cell.animated && std::find(animated_.begin(), animated_.end(), here) == animated_.end())
        animated_.push_back(here);
      budget_ = std::clamp(budget_ + Cost(*cell.glyph, s.waitRate), -kBudgetLimit, kBudgetLimit);
      NextCell(pos_);
      SetCaret(s);
      if (const TWdOpeEvent* ev = GlyphAs<TWdOpeEvent>(cell.glyph.get())) {
        if (!s.eventsEnabled) continue;
        pendingEvents_.push_back(ev->value);
        eventFired_ = true;
        const bool nextIsEvent = static_cast<size_t>(pos_.row) < rows.size() && At(pos_).glyph->Kind() == wkEvent;
        if (ev->end || !nextIsEvent) break;
      } else if (const TWdChar* ch = GlyphAs<TWdChar>(cell.glyph.get())) {
        out.revealed += ch->Text();
      } else if (cell.glyph->Kind() == wkImg) {
        out.revealed += '*';
      }
    }
  }

  fadeAccumulator_ += elapsed * 256;
  const int64_t d = s.fadeTime > 0 ? fadeAccumulator_ / s.fadeTime : 255;
  if (d > 0) {
    fadeAccumulator_ %= std::max(s.fadeTime, 1);
    const int32_t step = static_cast<int32_t>(std::min<int64_t>(d, 255));
    for (const CellPos p : fading_) {
      At(p).opacity = std::min(255, At(p).opacity + step);
      MarkChanged(p);
    }
    std::erase_if(fading_, [&](CellPos p) { return At(p).opacity > 254; });
  }

  for (const CellPos p : animated_) At(p).frameClock += static_cast<uint32_t>(elapsed);

  if (!pendingEvents_.empty() && fading_.empty()) {
    const std::vector<std::string> events = std::move(pendingEvents_);
    pendingEvents_.clear();
    for (const std::string& e : events)
      if (s.onEvent) s.onEvent(e);
  }

  if (!completed_ && static_cast<size_t>(pos_.row) >= rows.size() && fading_.empty()) {
    completed_ = true;
    out.completed = true;
  }
  return out;
}

bool TWdPage::Busy(const TTextSettings& s) const {
  const bool rowsLeft = static_cast<size_t>(pos_.row) < rows.size();
  if (s.paging) return (rowsLeft && !s.paused) || !fading_.empty();
  return !fading_.empty() || (rowsLeft && int64_t{rows[static_cast<size_t>(pos_.row)].y} - scroll < s.height);
}

void TWdPage::Reset() {
  pos_ = {0, 0};
  budget_ = 0;
  fadeAccumulator_ = 0;
  fading_.clear();
  animated_.clear();
  pendingEvents_.clear();
  skipTicks_ = 0;
  eventFired_ = false;
  completed_ = false;
  for (TWdRow& r : rows)
    for (TWdCell& c : r.cells) c.hover = false;
  hover_ = {};
}

void TWdPage::Resume(const TTextSettings& s) {
  budget_ = 0;
  fadeAccumulator_ = 0;
  skipTicks_ = s.fadeTime > 0 ? 1 : 0;
}

void TWdPage::SetCaret(TTextSettings& s) {
  CellPos at = pos_;
  int64_t x;
  if (static_cast<size_t>(at.row) < rows.size()) {
    x = At(at).x;
  } else {
    if (!PrevCell(at)) return;
    x = int64_t{At(at).x} + At(at).width;
  }
  const TWdRow& row = rows[static_cast<size_t>(at.row)];
  s.caretX = caretX_ = Sat32(x);
  s.caretY = caretY_ = Sat32(int64_t{row.y} - scroll);
  s.caretHeight = row.height;
}

void TWdPage::SaveState(BinaryWriter& w) const {
  w.I32(scroll);
  w.I32(caretX_);
  w.I32(caretY_);
  w.Bool(completed_);
  std::string events;
  for (size_t i = 0; i < pendingEvents_.size(); ++i) events += (i ? "\t" : "") + pendingEvents_[i];
  w.CountedString(events);
  // A glyph still fading is saved as shown.
  std::vector<std::vector<bool>> fading(rows.size());
  for (size_t r = 0; r < rows.size(); ++r) fading[r].resize(rows[r].cells.size());
  for (const CellPos p : fading_) fading[static_cast<size_t>(p.row)][static_cast<size_t>(p.cell)] = true;
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].cells.size(); ++c) w.I32(fading[r][c] ? 255 : rows[r].cells[c].opacity);
}

void TWdPage::LoadState(BinaryReader& r, TTextSettings& s) {
  Reset();
  scroll = r.I32("page scroll");
  caretX_ = s.caretX = r.I32("page caret x");
  caretY_ = s.caretY = r.I32("page caret y");
  completed_ = r.Bool("page completed");
  std::string events = r.CountedString("page events");
  while (!events.empty()) pendingEvents_.push_back(CutToken(events, "\t"));
  for (TWdRow& row : rows)
    for (TWdCell& c : row.cells) {
      if (r.Remaining() < 4) break;
      c.opacity = std::clamp(r.I32("glyph opacity"), 0, 255);
    }
  // The reveal goes on where the saved page stood: at the first glyph not fully shown.
  pos_ = {static_cast<int32_t>(rows.size()), 0};
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t c = 0; c < rows[i].cells.size(); ++c) {
      const TWdCell& cell = rows[i].cells[c];
      const CellPos p{static_cast<int32_t>(i), static_cast<int32_t>(c)};
      if (cell.animated && cell.opacity > 0) animated_.push_back(p);
      if (!completed_ && cell.opacity < 255 && static_cast<size_t>(pos_.row) == rows.size()) pos_ = p;
    }
}

}  // namespace vorn
