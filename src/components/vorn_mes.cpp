// The message window: its text, pages, reveal ticks, painting, link clicks and properties.
#include "components/vorn_mes.h"

#include <algorithm>

#include "components/component_host.h"
#include "components/vorn_base.h"
#include "components/vorn_base_list.h"
#include "components/vorn_read_list.h"
#include "components/save_record.h"
#include "resources/array_string.h"
#include "resources/binary_reader.h"
#include "resources/stream.h"
#include "resources/error.h"
#include "resources/numeric.h"
#include "resources/text_lines.h"
#include "text/font_pixels.h"

namespace vorn {

namespace {

// The lines of a value as event arguments.
TArrayString Lines(const std::string& text) {
  TArrayString out;
  // Each line of the value becomes one event argument.
  for (std::string& line : SplitTextLines(text)) out.Add(std::move(line));
  return out;
}

const std::string* LinkAt(const TWdPage& page, TWdPage::CellPos p) {
  if (!p.Valid()) return nullptr;
  // Null for an invalid position, a glyph that is not a TWdReal, or one with an empty link.
  const TWdReal* g = GlyphAs<TWdReal>(page.At(p).glyph.get());
  return g && !g->link.empty() ? &g->link : nullptr;
}

}  // namespace

TVornMes::TVornMes() {
  z_.antialias = 3;
  z_.paging = true;
  // Notifications the text engine raises while revealing go out as this window's notify event.
  z_.onEvent = [this](const std::string& value) { RaiseNotify(value); };
}

TVornMes::~TVornMes() = default;

// With no list, every service is empty and the callers fall back to their defaults.
TextServices TVornMes::Services() const { return List() ? List()->Host().Text() : TextServices{}; }

std::string TVornMes::LayOutMarkup(const std::string& markup) {
  // Everything derived from the old text is dropped first, so a failed parse leaves no stale pages
  // or canvas.
  pages_.clear();
  canvas_.Release();
  rendered_ = false;
  index_ = -1;
  const TextServices services = Services();
  // The host's text delay sets the reveal wait; kResetTextDelay is used without one.
  const int32_t wait = services.textDelay ? services.textDelay() : kResetTextDelay;
  // A damaged tag stops the text there; what came before it is still shown.
  std::string failure;
  try {
    z_.Parse(markup, wait);
  } catch (const EVornError& e) {
    failure = e.what();
  }
  // Variables are expanded and the text is laid out even after a parse failure, so the text before
  // the damaged tag still shows.
  z_.ExpandVariables(0, -1, false, services.variables);
  pictures_.Clear();
  pictures_.SetSource(services.picture);
  // The host's shared picture set is used when it has one; otherwise the window's own cache,
  // refilled from the picture source.
  z_.Layout(pages_, 0, -1, services.pictures ? *services.pictures : pictures_);
  return failure;
}

void TVornMes::SetText(const std::string& markup) {
  // The old text's area is invalidated before it is replaced.
  Invalidate();
  // The window's text is markup from now on: no compiled text, no history record of it.
  data_.Clear();
  source_ = markup;
  const std::string failure = LayOutMarkup(markup);
  index_ = 0;
  scroll_ = 0;
  if (!pages_.empty()) {
    // The first tick after this rasterises the page from scratch.
    renderNeeded_ = freshPage_ = true;
    StartPage();
  }
  // The error is thrown only after the window has taken the new text, so the part that parsed
  // stays on screen.
  if (!failure.empty()) throw EVornError(failure);
}

void TVornMes::SetIndex(int32_t i) {
  // Out-of-range and unchanged indexes do nothing and raise no event.
  if (i < 0 || i >= PageCount() || i == index_) return;
  index_ = i;
  scroll_ = 0;
  TWdPage& page = *Page();
  page.scroll = 0;
  StartPage();
  if (readMode_ != 0)
    if (TVornReadList* reads = Services().reads) reads->SetCandidate(Name(), readPageId_, index_, readCommand_);
  // The new page is reset so it reveals again from its start.
  page.Reset();
  renderNeeded_ = freshPage_ = true;
  Invalidate();
}

bool TVornMes::Playing() const {
  if (!PageShown()) return false;
  // True while pages remain after the shown one or the shown page is still revealing: with 3
  // pages, index 1 is playing.
  return index_ < PageCount() - 1 || pages_[static_cast<size_t>(index_)].Busy(z_);
}

void TVornMes::SetReadSource(bool on, const std::string& pageId, int32_t command) {
  // Turning read mode off also clears the page id and command index.
  readMode_ = on ? 1 : 0;
  readPageId_ = on ? pageId : std::string();
  readCommand_ = on ? command : 0;
}

void TVornMes::StartPage() {
  if (!onPlayStart_.empty()) {
    bool read = false;
    if (readMode_ != 0)
      if (const TVornReadList* reads = Services().reads) read = reads->IsRead(readPageId_, readCommand_, index_);
    TArrayString args;
    // The argument is "1" when the read list already marks this page read, otherwise "0".
    args.Add(read ? "1" : "0");
    RaiseEvent(PR_ONPLAYSTART, onPlayStart_, args, false);
  }
  // The reveal is held back for one tick after a page starts.
  startCountdown_ = 1;
}

bool TVornMes::Tick() {
  // The base tick runs first, and its result is returned on every path.
  const bool destroy = TVornControl::Tick();
  if (startCountdown_ > 0) {
    --startCountdown_;
    return destroy;
  }
  TVornBaseList* list = List();
  // The reveal waits until the script has handled the page's start.
  if (list && list->Events().IndexOf(SenderRef(this), PR_ONPLAYSTART) >= 0) return destroy;
  TWdPage* page = Page();
  if (!page) return destroy;
  // Rasterising happens on the tick, not in SetText; without a glyph cache a fresh page is only
  // set opaque.
  if (renderNeeded_) {
    if (TFontPixelManager* glyphs = Services().glyphs) {
      const TCustomDIBX* target = TargetSurface();
      canvas_.Render(*page, z_, *glyphs, target ? target->BitCount() : 32, freshPage_);
      rendered_ = true;
    } else if (freshPage_) {
      page->SetOpacity(true);
    }
    renderNeeded_ = freshPage_ = false;
  }
  // The page advances by the frame's elapsed milliseconds, or 15 when there is no list.
  const uint32_t elapsed = list ? list->State().FrameDelta : 15;
  const TWdPage::StepResult step = page->Step(z_, elapsed);
  if (!step.revealed.empty() && !onPlaying_.empty()) {
    TArrayString args;
    args.Add(step.revealed);
    RaiseEvent(PR_ONPLAYING, onPlaying_, args, false);
  }
  // A completed page is confirmed to the read list before play-end is raised.
  if (step.completed) {
    if (TVornReadList* reads = Services().reads) reads->Confirm(Name());
    RaiseEvent(PR_ONPLAYEND, onPlayEnd_, {}, false);
  }
  // Whatever the step changed is queued for repainting on every tick.
  InvalidateChanged();
  return destroy;
}

void TVornMes::PlaceText() {
  // The engine places text on the screen, so its origin must follow the control before each draw
  // or hit test.
  z_.originX = AbsLeft();
  z_.originY = AbsTop();
}

void TVornMes::InvalidateChanged() {
  TWdPage* page = Page();
  if (!page) return;
  // The changes are taken even when nothing is invalidated, so they do not pile up while hidden.
  const std::vector<TRect> changed = page->TakeChanged();
  TVornBase* base = Base();
  if (!Visible() || !base || changed.empty()) return;
  const int64_t x = AbsLeft(), y = AbsTop();
  const TRect bounds = GetBoundsRect();
  for (const TRect& c : changed) {
    // Page rectangles are moved to the screen: a change at (10,5)-(30,20) with the control at
    // (100,50) becomes (110,55)-(130,70), then is cut to the bounds and the parent's client area.
    TRect r{SatAdd(c.left, x), SatAdd(c.top, y), SatAdd(c.right, x), SatAdd(c.bottom, y)};
    r = Intersect(r, bounds);
    if (r.Empty() || (Parent() && !Parent()->ClipToClient(r))) continue;
    // The rectangle goes both up the parent chain and straight into the base's dirty list.
    InvalidateRect(r);
    base->AddDirtyRect(r);
  }
}

void TVornMes::Paint(TCustomDIBX& dst) {
  // Nothing is drawn until the page has been rasterised and a page is shown.
  if (Visible() && rendered_ && PageShown()) {
    const TRect area = Intersect(GetBoundsRect(), dst.ClipOrBounds());
    if (!area.Empty()) {
      PlaceText();
      const TRect saved = dst.Clip();
      // Drawing is restricted to the bounds within dst's clip, and the clip is restored before the
      // children paint.
      dst.SetClip(area);
      const TextServices services = Services();
      canvas_.Draw(pages_[static_cast<size_t>(index_)], z_, dst, services.pictures ? *services.pictures : pictures_);
      dst.SetClip(saved);
    }
  }
  TVornControl::Paint(dst);
}

TVornControl* TVornMes::HitTest(int32_t x, int32_t y, int mode) {
  TVornControl* hit = TVornControl::HitTest(x, y, mode);
  // Without link capture, the ordinary hit test stands.
  if (hit != this || !captureLink_) return hit;
  // Only link text catches the mouse; elsewhere it passes to what lies below.
  const TWdPage* page = ShownPage();
  if (!page) return nullptr;
  PlaceText();
  // Off a link, null is returned so the mouse reaches what lies below.
  return LinkAt(*page, page->HitTest(z_, x, y)) ? this : nullptr;
}

void TVornMes::MouseMove(int32_t x, int32_t y) {
  TVornControl::MouseMove(x, y);
  TWdPage* page = Page();
  if (!page) return;
  PlaceText();
  // Links do not light up while the page is still revealing or the window is paused.
  const bool still = paused_ || page->Busy(z_);
  // Passing (-1,-1) clears any hover while the page is still.
  if (page->HoverLink(z_, still ? -1 : x, still ? -1 : y)) {
    renderNeeded_ = true;  // outlined link text has its colours in the page surfaces
    InvalidateChanged();
  }
}

void TVornMes::MouseLeave(TVornControl* newTarget) {
  TVornControl::MouseLeave(newTarget);
  // Leaving the window clears the hovered link and rerasterises its colours.
  if (TWdPage* page = Page(); page && page->HoverLink(z_, -1, -1)) {
    renderNeeded_ = true;
    InvalidateChanged();
  }
}

void TVornMes::LButtonDown(int32_t x, int32_t y) {
  TWdPage* page = Page();
  TVornBaseList* list = List();
  // Only a hovered link with a handler counts, and not while a link event of this window is still
  // queued, so quick clicks queue one event.
  if (!onLink_.empty() && page && list && page->HoveredLink().Valid() &&
      list->Events().IndexOf(SenderRef(this), PR_ONLINK) < 0) {
    const TWdPage::CellPos link = page->HoveredLink();
    TArrayString args;
    // The arguments are the link's text, then each line of its target.
    args.Add(page->LinkText(link));
    if (const std::string* target = LinkAt(*page, link)) {
      const TArrayString lines = Lines(*target);
      for (const std::string& line : lines.Items()) args.Add(line);
    }
    RaiseEvent(PR_ONLINK, onLink_, args, false);
    // The click was the link's: the window keeps the button, nothing else sees the press.
    if (TVornBase* base = Base()) {
      base->Mouse().leftCaptured = true;
      base->Mouse().leftPressed = false;
    }
    return;
  }
  // A click that is not a link's is handled as a plain press.
  TVornControl::LButtonDown(x, y);
}

void TVornMes::RaiseNotify(const std::string& value) {
  if (!onNotify_.empty()) RaiseEvent(PR_ONNOTIFY, onNotify_, Lines(value), false);
}

void TVornMes::FontChanged(bool onlyWhenShown) {
  // With onlyWhenShown, a change while no page is shown is ignored.
  if (onlyWhenShown && !PageShown()) return;
  Invalidate();
  // Rasterising is deferred to the next tick, and only when a page is shown.
  if (PageShown()) renderNeeded_ = true;
}

void TVornMes::ApplyPause() {
  // Either pause flag pauses the engine; the page resumes only when both are off.
  z_.paused = paused_ || textPaused_;
  if (!z_.paused)
    if (TWdPage* page = Page()) page->Resume(z_);
}

void TVornMes::GetProperty(int id, PropValue& out) const {
  switch (id) {
    case PR_FONTHEIGHT: out.i = z_.fontSize; return;
    case PR_FONTNAME: out.s = z_.fontName; return;
    case PR_LINESPACE: out.i = z_.lineSpace; return;
    case PR_FONTCOLOR: out.i = z_.color; return;
    case PR_FONTLINKCOLOR: out.i = z_.linkColor; return;
    case PR_FONTHOVERCOLOR: out.i = z_.hoverColor; return;
    case PR_FONTBORDERCOLOR: out.i = z_.borderColor; return;
    case PR_FONTSHADOWCOLOR: out.i = z_.shadowColor; return;
    case PR_FONTBORDER: out.i = z_.borderWidth; return;
    case PR_FONTSHADOW: out.i = z_.shadowOffset; return;
    // The engine's antialias level reads back as on or off.
    case PR_ANTIALIAS: out.b = z_.antialias > 0; return;
    case PR_ALPHA: out.i = z_.alpha; return;
    case PR_DELAY: out.i = z_.fadeTime; return;
    case PR_CARETX: out.i = z_.caretX; return;
    case PR_CARETY: out.i = z_.caretY; return;
    case PR_CARETHEIGHT: out.i = z_.caretHeight; return;
    case PR_COUNT: out.i = PageCount(); return;
    // Only the shown page's text is returned; empty when no page is shown.
    case PR_TEXT: out.s = PageShown() ? pages_[static_cast<size_t>(index_)].Text() : std::string(); return;
    case PR_INDEX: out.i = index_; return;
    case PR_SCROLLY: out.i = scroll_; return;
    case PR_PAUSED: out.b = paused_; return;
    case PR_TEXTPAUSED: out.b = textPaused_; return;
    case PR_TEXTDELAY: out.i = z_.waitRate; return;
    case PR_PLAYING: out.b = Playing(); return;
    case PR_CAPTURELINK: out.b = captureLink_; return;
    case PR_ONIDLE: out.s = onIdle_; return;
    case PR_ONPLAYING: out.s = onPlaying_; return;
    case PR_ONPLAYSTART: out.s = onPlayStart_; return;
    case PR_ONPLAYEND: out.s = onPlayEnd_; return;
    case PR_ONLINK: out.s = onLink_; return;
    case PR_ONNOTIFY: out.s = onNotify_; return;
    default: break;
  }
  TVornControl::GetProperty(id, out);
}

void TVornMes::SetProperty(int id, const PropValue& v) {
  switch (id) {
    case PR_WIDTH:
    case PR_HEIGHT:
      // The base sets the size first; the engine then takes the new width and height for layout.
      TVornControl::SetProperty(id, v);
      z_.width = Width();
      z_.height = Height();
      return;
    case PR_FONTHEIGHT: z_.fontSize = v.i; break;
    case PR_FONTNAME:
      z_.fontName = v.s;
      // A new font name rerasterises only while a page is shown.
      FontChanged(true);
      return;
    case PR_LINESPACE: z_.lineSpace = v.i; break;
    case PR_FONTCOLOR: z_.color = v.i; break;
    case PR_FONTLINKCOLOR: z_.linkColor = v.i; break;
    case PR_FONTHOVERCOLOR: z_.hoverColor = v.i; break;
    case PR_FONTBORDERCOLOR: z_.borderColor = v.i; break;
    case PR_FONTSHADOWCOLOR: z_.shadowColor = v.i; break;
    case PR_FONTBORDER: z_.borderWidth = v.i; break;
    case PR_FONTSHADOW: z_.shadowOffset = v.i; break;
    // Antialias is stored as engine level 3 or 0.
    case PR_ANTIALIAS: z_.antialias = v.b ? 3 : 0; break;
    case PR_ALPHA:
      z_.alpha = v.i;
      Invalidate();
      return;
    // Negative fade times become 0.
    case PR_DELAY: z_.fadeTime = std::max(0, v.i); return;
    case PR_TEXT: SetText(v.s); return;
    case PR_INDEX: SetIndex(v.i); return;
    case PR_SCROLLY:
      scroll_ = v.i;
      if (TWdPage* page = Page()) {
        page->scroll = v.i;
        // Scrolling resumes the page so it can go on revealing.
        page->Resume(z_);
      }
      Invalidate();
      return;
    case PR_PAUSED:
      paused_ = v.b;
      ApplyPause();
      return;
    case PR_TEXTPAUSED:
      textPaused_ = v.b;
      ApplyPause();
      return;
    case PR_TEXTDELAY: z_.waitRate = v.i; return;
    case PR_CAPTURELINK: captureLink_ = v.b; return;
    case PR_ONIDLE: onIdle_ = v.s; return;
    case PR_ONPLAYING: onPlaying_ = v.s; return;
    case PR_ONPLAYSTART: onPlayStart_ = v.s; return;
    case PR_ONPLAYEND: onPlayEnd_ = v.s; return;
    case PR_ONLINK: onLink_ = v.s; return;
    case PR_ONNOTIFY:
      onNotify_ = v.s;
      // The engine raises notifications only while a handler is set.
      z_.eventsEnabled = !v.s.empty();
      return;
    default: TVornControl::SetProperty(id, v); return;
  }
  // The font and colour properties that reach here change how the page is rasterised.
  FontChanged(false);
}

void TVornMes::Transfer(SaveRecord& io) {
  TVornControl::Transfer(io);
  BinaryReader* r = io.Reader();
  BinaryWriter* w = io.Writer();
  // The engine's state is read or written, depending on the record's direction.
  if (r) z_.LoadState(*r, io.Version());
  else if (w) z_.SaveState(*w, io.Version());
  data_.Transfer(io);
  io.Byte(historyOption_, "history option");
  // Fields are present only in records newer than their version; older records leave them as they
  // are.
  if (io.Version() > 112) io.Int(historyOptionValue_, "history option value");
  io.Str(source_, "source text");
  // The index goes through a local, so loading does not change index_ until RestoreAfterLoad holds
  // it to the pages there are.
  int32_t savedIndex = index_;
  io.Int(savedIndex, "page index");
  io.Int(scroll_, "scroll");
  io.Int(callerValue_, "caller value");
  io.Str(onPlaying_, "playing handler");
  io.Str(onPlayStart_, "play-start handler");
  io.Str(onPlayEnd_, "play-end handler");
  io.Str(onLink_, "link handler");
  io.Str(onNotify_, "notify handler");
  // Each stored handler slot is kept in the record in order.
  for (std::string& h : extraHandlers_) io.Str(h, "stored handler");
  io.Flag(paused_, "paused");
  io.Flag(textPaused_, "text paused");
  io.Int(z_.waitRate, "wait rate");
  io.Byte(readMode_, "read mode");
  io.Str(readPageId_, "read page id");
  io.Int(readCommand_, "read command index");
  if (io.Version() > 103) io.Str(onIdle_, "idle handler");
  if (io.Version() >= 120) io.Flag(captureLink_, "capture link");

  std::vector<uint8_t> states;
  if (w) {
    MemoryStream block;
    BinaryWriter bw(block);
    // The page states are written into a separate block, so its size can be recorded ahead of it.
    for (const TWdPage& page : pages_) page.SaveState(bw);
    states = block.Data();
  }
  // Count writes the size when saving and reads it back when loading.
  const int32_t size = io.Count(static_cast<int32_t>(states.size()), "page state size", 1);
  if (w) w->Bytes(states.data(), states.size());
  // Saving ends here; what follows is loading only.
  if (!r) return;
  states = r->Bytes(static_cast<size_t>(size), "page states");
  RestoreAfterLoad(savedIndex, states);
}

void TVornMes::RestoreAfterLoad(int32_t savedIndex, const std::vector<uint8_t>& pageStates) {
  // Engine flags that are not saved directly are rebuilt from the loaded handler and pause fields.
  z_.eventsEnabled = !onNotify_.empty();
  z_.paused = paused_ || textPaused_;
  // Compiled text comes back through the message history, which rebuilds it from the page
  // files; markup is laid out again here.
  if (data_.Empty()) LayOutMarkup(source_);
  else pages_.clear();
  // The text may lay out into fewer pages now (other fonts, other variable values): the page
  // shown is held to the pages there are.
  index_ = pages_.empty() ? -1 : std::clamp(savedIndex, 0, PageCount() - 1);
  // A restored page gets no start delay: it goes on revealing at the next tick.
  startCountdown_ = 0;
  // Each page's state carries its own caret; the engine keeps the shown page's, as saved.
  const int32_t caretX = z_.caretX, caretY = z_.caretY;
  MemoryStream block(pageStates);
  BinaryReader br(block, "page states");
  for (TWdPage& page : pages_) {
    page.Reset();
    // When there are fewer saved states than pages, the rest stay reset.
    if (br.AtEnd()) continue;
    try {
      page.LoadState(br, z_);
    } catch (const EVornError&) {
      page.Reset();  // a damaged state leaves the page to reveal from its start
    }
  }
  z_.caretX = caretX;
  z_.caretY = caretY;
  if (TWdPage* page = Page()) {
    page->scroll = scroll_;
    renderNeeded_ = true;
    // The page is rerasterised as it was, not from scratch, so the restored reveal state shows.
    freshPage_ = false;
  }
  Invalidate();
}

}  // namespace vorn
