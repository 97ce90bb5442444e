// The picture caption: characters mapped to picture cells, its size, cells drawn in place
// (missing characters leave their gap), cells larger than the picture, and its record.
#include "components/vorn_cg_label.h"

#include <gtest/gtest.h>

#include "components/component_factory.h"
#include "components/component_host.h"
#include "components/save_record.h"
#include "components/vorn_base_list.h"
#include "resources/binary_reader.h"
#include "resources/stream.h"

namespace vorn {
namespace {

// "font.png": 4 x 2 cells of 8 x 10 pixels, cell n filled with colour n + 1 (blue channel).
class PictureHost : public ComponentHost {
 public:
  int loads = 0;
  TextServices Text() override {
    TextServices s;
    s.picture = [this](const std::string& file) -> std::shared_ptr<const TextPicture> {
      ++loads;
      // Any other file gets no picture; the missing.png case depends on this.
      if (file != "font.png") return nullptr;
      auto p = std::make_shared<TextPicture>();
      // A 32 by 20 picture: cell n sits at column n % 4 and row n / 4, so cell 5 fills {8, 10, 16,
      // 20}.
      p->pixels.SetSize(32, 20, 32);
      for (int32_t n = 0; n < 8; ++n)
        p->pixels.FillRect({(n % 4) * 8, (n / 4) * 10, (n % 4) * 8 + 8, (n / 4) * 10 + 10},
                           static_cast<uint32_t>(p->pixels.ColorToPixel(0x10000 * (n + 1))));
      return p;
    };
    return s;
  }
};

class CGLabelTest : public ::testing::Test {
 protected:
  CGLabelTest() { list.SetSize(160, 120); }
  TVornCGLabel* Caption(const std::string& text) {
    // Making the caption through its type code goes the same way a load does.
    auto* c = static_cast<TVornCGLabel*>(CreateByType(list, LT_CGLABEL));
    c->SetName("cg");
    c->SetParent(&list.CurrentBase());
    c->SetPropInt(PR_LEFT, 5);
    c->SetPropInt(PR_TOP, 7);
    c->SetPropStr(PR_SOURCE, "font.png");
    c->SetPropInt(PR_GLYPHWIDTH, 8);
    c->SetPropInt(PR_GLYPHHEIGHT, 10);
    c->SetPropStr(PR_MAPTEXT, "ABCDEFGH");
    c->SetPropStr(PR_TEXT, text);
    return c;
  }
  // The cell number shown at a screen point (0: none).
  int CellAt(int32_t x, int32_t y) {
    // Marking the whole base dirty forces a full repaint; the pixel is then matched against the
    // eight cell colours and returns n + 1.
    list.Base(0).MarkAllDirty();
    list.Compose();
    list.ClearDirty();
    const uint32_t p = list.Composed().GetPixel(x, y);
    for (int n = 0; n < 8; ++n)
      if (p == static_cast<uint32_t>(list.Composed().ColorToPixel(0x10000 * (n + 1)))) return n + 1;
    return 0;
  }
  EngineState state;
  PictureHost host;
  TVornBaseList list{state, &host};
};

TEST_F(CGLabelTest, CharactersMapToCellsAndSizeTheCaption) {
  TVornCGLabel* c = Caption("CAH\r\nXB");
  // C, A and H map to 2, 0 and 7; X is not in the map and gives -1; B gives 1. Three cells of 8
  // make 24 wide, and two rows of 10 make 20 high.
  EXPECT_EQ(c->Cells(), (std::vector<std::vector<int32_t>>{{2, 0, 7}, {-1, 1}}));
  // 32 / 8 columns by 20 / 10 rows makes 8 cells.
  EXPECT_EQ(c->CellCount(), 8);
  EXPECT_EQ(c->Width(), 24);
  EXPECT_EQ(c->Height(), 20);
  c->SetPropInt(PR_LINESPACE, 3);
  // With two lines the space of 3 is added once: 20 + 3 = 23.
  EXPECT_EQ(c->Height(), 23);
  EXPECT_EQ(c->PropInt(PR_ORIGWIDTH), 32);
  // Double-byte characters map as one character each.
  c->SetPropStr(PR_MAPTEXT, "\x82\xa0" "A");
  c->SetPropStr(PR_TEXT, "A\x82\xa0");
  // In the new map the two-byte character is index 0 and A is index 1.
  EXPECT_EQ(c->Cells(), (std::vector<std::vector<int32_t>>{{1, 0}}));
}

TEST_F(CGLabelTest, CellsAreDrawnInPlaceAndMissingCharactersLeaveAGap) {
  Caption("CAH\r\nXB");
  EXPECT_EQ(CellAt(5 + 2, 7 + 2), 3);        // C
  EXPECT_EQ(CellAt(5 + 8 + 2, 7 + 2), 1);    // A
  EXPECT_EQ(CellAt(5 + 16 + 2, 7 + 9), 8);   // H
  EXPECT_EQ(CellAt(5 + 2, 7 + 12), 0);       // X: not in the map
  EXPECT_EQ(CellAt(5 + 8 + 2, 7 + 12), 2);   // B after the gap
}

TEST_F(CGLabelTest, CellsLargerThanThePictureAndZeroSizesDrawNothing) {
  TVornCGLabel* c = Caption("AB");
  // A cell 40 wide does not fit in the 32-wide picture, so there are no cells.
  c->SetPropInt(PR_GLYPHWIDTH, 40);
  EXPECT_EQ(c->CellCount(), 0);
  EXPECT_EQ(CellAt(5 + 2, 7 + 2), 0);
  c->SetPropInt(PR_GLYPHWIDTH, 0);  // held to 1
  EXPECT_EQ(c->PropInt(PR_GLYPHWIDTH), 1);
  c->SetPropStr(PR_SOURCE, "missing.png");
  EXPECT_EQ(c->CellCount(), 0);
  EXPECT_EQ(CellAt(5, 7), 0);
}

TEST_F(CGLabelTest, TheSavedRecordReadsBack) {
  TVornCGLabel* c = Caption("HEAD");
  c->SetPropInt(PR_HALIGN, 2);
  c->SetPropInt(PR_ALPHA, 300);
  c->SetPropStr(PR_ONIDLE, "idle");
  MemoryStream m;
  BinaryWriter w(m);
  list.SaveToStream(w, kGameSaveVersion);
  const std::vector<uint8_t> bytes = m.Take();
  EngineState otherState;
  TVornBaseList back(otherState, &host);
  back.SetSize(160, 120);
  MemoryView v(bytes);
  BinaryReader r(v, "saved game");
  back.LoadFromStream(r, kGameSaveVersion);
  auto* loaded = dynamic_cast<TVornCGLabel*>(back.FindObject("cg"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Cells(), c->Cells());
  EXPECT_EQ(loaded->CellCount(), 8);
  EXPECT_EQ(loaded->PropInt(PR_ALPHA), 300);
  EXPECT_EQ(loaded->PropStr(PR_ONIDLE), "idle");
  // Four characters of 8 make 32.
  EXPECT_EQ(loaded->Width(), 32);
  MemoryStream again;
  BinaryWriter w2(again);
  back.SaveToStream(w2, kGameSaveVersion);
  // The re-save must match the first save byte for byte.
  EXPECT_EQ(again.Data(), bytes);
}

}  // namespace
}  // namespace vorn
