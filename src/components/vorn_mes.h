// TVornMes: the message window. It holds a text engine (markup or compiled text laid out into
// pages), shows one page at a time and reveals it glyph by glyph, tells the script how far it
// got through its handlers (play start, playing, play end, notify, link), and marks the pages
// read in read mode. It never turns a page by itself: the script sets PR_INDEX, usually from a
// click handler.
#pragma once

#include <cstdint>
#include <string>

#include "components/mes_data.h"
#include "components/text_pictures.h"
#include "components/text_services.h"
#include "components/vorn_control.h"
#include "text/page_render.h"
#include "text/vizaze.h"

namespace vorn {

class TVornMes : public TVornControl {
 public:
  TVornMes();
  ~TVornMes() override;

  int ComponentType() const override { return LT_MES; }

  // PR_TEXT: the markup becomes the window's text, laid out into pages; page 0 starts.
  void SetText(const std::string& markup);
  // PR_INDEX: shows page i (ignored outside the pages and for the page already shown).
  void SetIndex(int32_t i);
  int32_t Index() const { return index_; }
  int32_t PageCount() const { return static_cast<int32_t>(pages_.size()); }
  bool PageShown() const { return index_ >= 0 && index_ < PageCount(); }
  // PR_PLAYING: a page is shown and it is not the last one or still revealing.
  bool Playing() const;

  // Read mode: the shown text came from a TextIns command and its pages take read marks.
  void SetReadSource(bool on, const std::string& pageId, int32_t command);
  bool ReadMode() const { return readMode_ != 0; }

  const TViZaze& Engine() const { return z_; }
  const TWdPage* ShownPage() const { return PageShown() ? &pages_[static_cast<size_t>(index_)] : nullptr; }

  bool Tick() override;
  void Paint(TCustomDIBX& dst) override;
  TVornControl* HitTest(int32_t x, int32_t y, int mode) override;
  void MouseMove(int32_t x, int32_t y) override;
  void MouseLeave(TVornControl* newTarget) override;
  void LButtonDown(int32_t x, int32_t y) override;

  void GetProperty(int id, PropValue& out) const override;
  void SetProperty(int id, const PropValue& v) override;
  // The saved record; loading rebuilds the pages and restores the page shown, clamped to the
  // pages the text lays out into now, and every page's reveal state.
  void Transfer(SaveRecord& io) override;

  const TVornNewMesData& MessageData() const { return data_; }

 private:
  TWdPage* Page() { return PageShown() ? &pages_[static_cast<size_t>(index_)] : nullptr; }
  // Queues OnPlayStart (telling whether the page was read before) and holds the reveal a tick.
  void StartPage();
  // The page's surfaces must be rasterised again (font, colour or hover changes).
  void FontChanged(bool onlyWhenShown);
  void ApplyPause();
  // The text area follows the window on the screen.
  void PlaceText();
  // Repaints what the page reports as changed since the last time.
  void InvalidateChanged();
  void RaiseNotify(const std::string& value);
  TextServices Services() const;
  // Lays the markup out into pages (no page shown); a damaged tag ends the text there and its
  // message is returned.
  std::string LayOutMarkup(const std::string& markup);
  void RestoreAfterLoad(int32_t savedIndex, const std::vector<uint8_t>& pageStates);

  TViZaze z_;
  TWdPages pages_;
  TPageCanvas canvas_;
  TTextPictures pictures_;
  int32_t index_ = -1;
  int32_t scroll_ = 0;
  std::string source_;
  bool paused_ = false, textPaused_ = false;
  uint8_t readMode_ = 0;
  std::string readPageId_;
  int32_t readCommand_ = 0;
  bool captureLink_ = false;
  std::string onIdle_, onPlaying_, onPlayStart_, onPlayEnd_, onLink_, onNotify_;
  bool renderNeeded_ = false, freshPage_ = false, rendered_ = false;
  int32_t startCountdown_ = 0;
  TVornNewMesData data_;
  uint8_t historyOption_ = 0;
  int32_t historyOptionValue_ = 0;
  int32_t callerValue_ = 0;        // saved for the caller, unused by the window
  std::string extraHandlers_[3];   // stored and saved only
};

}  // namespace vorn
