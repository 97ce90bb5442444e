// The compiled message text: round trips at every version gate, hand-written streams of old
// versions, and damaged streams, which give one clear error and append nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "params/build_vorn_parser.h"
#include "resources/error.h"
#include "resources/stream.h"
#include "text/vizaze_stream.h"
#include "text_test_util.h"

namespace vorn {
namespace {

using testing::GlyphText;
using testing::ParseUtf8;
using testing::Sj;

using Body = std::function<void(BinaryWriter&)>;

// Runs body against a writer over an in-memory stream and returns the bytes written, so each test
// can build a stream field by field.
std::vector<uint8_t> Bytes(const Body& body) {
  MemoryStream m;
  BinaryWriter w(m);
  body(w);
  return m.Take();
}

// A style record of version 102 with the defaults, and `refs` as its stored count.
void Style(BinaryWriter& w, int32_t refs = 1, int32_t color = -1) {
  // The stored count is not trusted on loading: StyleUserCountsAreCountedNotRead writes 999 and -5
  // here, and the loaded users come from the glyphs instead.
  w.I32(refs);
  w.I32(color);
  w.I32(-1);
  w.I32(0);
  w.U8(0);
  w.U8(0);
  w.I32(-1);
  w.CountedString("");
  w.CountedString("");
  w.I32(-1);
  w.I32(-1);
}

// A plain character glyph: kind byte, an empty link, wait 50 (the same wait ParseUtf8 uses), the
// code, then the style index into the style records before it.
void Char(BinaryWriter& w, uint16_t code, int32_t style = 0) {
  w.U8(wkChar);
  w.CountedString("");
  w.I32(50);
  w.U16(code);
  w.I32(style);
}

// A version-102 text: one style, then the glyphs `glyphs` writes, counted as `count`.
std::vector<uint8_t> Text102(int32_t count, const Body& glyphs) {
  // The glyph count is written as given, not counted, so damage cases can claim more glyphs than
  // the bytes hold.
  return Bytes([&](BinaryWriter& w) {
    w.FixedString("ViZaze102");
    w.I32(1);
    Style(w);
    w.I32(count);
    glyphs(w);
  });
}

// Uses each stored glyph kind and style field once. The glyph indices the round trip checks follow
// the tag order: 0 and 1 are the two characters, 2 the alignment, 6 and 7 the two breaks, 8 and 9
// the events, 10 the variable, 11 the image and 12 the history character.
const char kRich[] =
    "<FONT COLOR=#FF0000 BCOLOR=#0000FF BORDER=2 SHADOW=1 SCOLOR=#00FF00 NAME=ゴ SIZE=14>赤</FONT>"
    "<NOBR><B><RUBY VALUE=るび>字</RUBY></B></NOBR><DIV ALIGN=CENTER>x<INDENT><UNDENT><BR CLEAR><BR>"
    "<EVENT VALUE=\"e 1\" END><EVENT VALUE=f><A HREF=h><WAIT VALUE=9><VAR NAME=score>"
    "<IMG SRC=p.png ALIGN=TOP></WAIT></A><HISTCHAR VALUE=who></DIV>";

TEST(ViZazeStream, RoundTripsAtEveryVersion) {
  TViZaze source;
  ParseUtf8(source, kRich);
  // Version 0 writes no signature. Other versions write "ViZaze" and three digits, so 99 gives
  // "ViZaze099" and 103 gives "ViZaze103": always nine bytes.
  for (int version : {0, 99, 100, 101, 102, 103}) {
    SCOPED_TRACE(version);
    const std::vector<uint8_t> bytes = source.SaveStream(version);
    const std::string head(bytes.begin(), bytes.begin() + 9);
    if (version == 0) EXPECT_NE(head.substr(0, 6), "ViZaze");
    else EXPECT_EQ(head, "ViZaze" + std::string(version < 100 ? "0" : "") + std::to_string(version));
    TViZaze back;
    back.LoadStream(bytes);
    // Saving what was loaded must give the same bytes, so each version's reader and writer agree
    // on every field.
    EXPECT_EQ(back.SaveStream(version), bytes);
    ASSERT_EQ(back.GlyphCount(), source.GlyphCount());
    EXPECT_EQ(GlyphText(back), GlyphText(source));

    const TWdChar& red = *GlyphAs<TWdChar>(&back.Glyph(0));
    EXPECT_EQ(red.Style().color, 0x0000FF);
    EXPECT_EQ(red.Style().borderColor, 0xFF0000);
    EXPECT_EQ(red.Style().size, 14);
    EXPECT_EQ(red.Style().fontName, Sj("ゴ"));
    // Before version 100 the border is one flag, so width 2 comes back as 1, and the shadow fields
    // are not stored and read back as -1.
    EXPECT_EQ(red.Style().borderWidth, version > 99 ? 2 : 1);  // a flag before version 100
    EXPECT_EQ(red.Style().shadowOffset, version >= 100 ? 1 : -1);
    EXPECT_EQ(red.Style().shadowColor, version >= 100 ? 0x00FF00 : -1);
    EXPECT_EQ(red.wait, 50);
    const TWdChar& ruby = *GlyphAs<TWdChar>(&back.Glyph(1));
    EXPECT_EQ(ruby.Style().ruby, Sj("るび"));
    EXPECT_EQ(ruby.Style().noBreak, 1);
    EXPECT_EQ(ruby.Style().style, kStyleBold);
    EXPECT_EQ(GlyphAs<TWdOpeAlign>(&back.Glyph(2))->align, kAlignCenter);
    EXPECT_TRUE(GlyphAs<TWdOpeReturn>(&back.Glyph(6))->clear);
    EXPECT_FALSE(GlyphAs<TWdOpeReturn>(&back.Glyph(7))->clear);
    const TWdOpeEvent& end = *GlyphAs<TWdOpeEvent>(&back.Glyph(8));
    EXPECT_EQ(end.value, "e 1");
    EXPECT_TRUE(end.end);
    EXPECT_FALSE(GlyphAs<TWdOpeEvent>(&back.Glyph(9))->end);
    const TWdOpeVar& var = *GlyphAs<TWdOpeVar>(&back.Glyph(10));
    EXPECT_EQ(var.Style().borderWidth, version > 99 ? -1 : 0);  // no "window default" in a flag
    // A variable's wait and link are stored only above version 100. Its expression text is stored
    // from 102; older versions carry only the compiled form.
    EXPECT_EQ(var.wait, version > 100 ? 9 : 0);
    EXPECT_EQ(var.link, version > 100 ? "h" : "");
    EXPECT_EQ(var.expression, version >= 102 ? "score" : "");
    EXPECT_EQ(var.compiled != nullptr, version < 102);
    const TWdImg& img = *GlyphAs<TWdImg>(&back.Glyph(11));
    EXPECT_EQ(img.file, "p.png");
    EXPECT_EQ(img.align, kAlignTop);
    EXPECT_EQ(img.link, "h");
    EXPECT_EQ(img.wait, 9);
    EXPECT_EQ(back.Glyph(12).Kind(), wkHistChar);
  }
}

TEST(ViZazeStream, AStreamWithoutSignatureIsVersionZero) {
  const std::vector<uint8_t> bytes = Bytes([](BinaryWriter& w) {
    w.I32(1);  // one style: count, colour, border colour, size, flags, no-break
    w.I32(1);
    w.I32(0x00FF00);
    w.I32(-1);
    w.I32(16);
    w.U8(kStyleItalic);
    w.U8(0);
    w.U8(1);  // bordered: width 1
    w.CountedString("");
    w.CountedString("");
    // Glyph count, then the one glyph, with the same layout as in the signed versions.
    w.I32(1);
    Char(w, 'A');
  });
  TViZaze z;
  z.LoadStream(bytes);
  ASSERT_EQ(z.GlyphCount(), 1);
  const TDecorate& s = GlyphAs<TWdChar>(&z.Glyph(0))->Style();
  EXPECT_EQ(s.color, 0x00FF00);
  EXPECT_EQ(s.size, 16);
  EXPECT_EQ(s.style, kStyleItalic);
  EXPECT_EQ(s.borderWidth, 1);
  EXPECT_EQ(s.shadowOffset, -1);
  EXPECT_EQ(s.shadowColor, -1);
  // Re-saving at version 0 reproduces these hand-written bytes exactly, so this layout is the one
  // the writer uses.
  EXPECT_EQ(z.SaveStream(0), bytes);
}

TEST(ViZazeStream, AnUnknownGlyphKindEndsTheTextAndKeepsWhatCameBefore) {
  const auto bytes = Text102(3, [](BinaryWriter& w) {
    Char(w, 'a');
    w.U8(8);  // no such kind; the rest cannot be read
    Char(w, 'b');
  });
  TViZaze z;
  z.LoadStream(bytes);
  // The header claims three glyphs, but reading stops without an error at the unknown kind, and
  // the glyph read before it stays.
  EXPECT_EQ(GlyphText(z), "a");
}

TEST(ViZazeStream, StyleUserCountsAreCountedNotRead) {
  TViZaze z;
  z.LoadStream(Bytes([](BinaryWriter& w) {
    w.FixedString("ViZaze102");
    w.I32(2);
    Style(w, 999);
    Style(w, -5, 0x123456);  // a second style no glyph uses
    w.I32(2);
    Char(w, 'a');
    Char(w, 'b');
  }));
  ASSERT_EQ(z.GlyphCount(), 2);
  // Two, because both glyphs use style 0, whatever count the record stored.
  EXPECT_EQ(TDecorateList::Users(GlyphAs<TWdChar>(&z.Glyph(0))->decorate), 2);
  EXPECT_EQ(z.Styles().Count(), 1);  // an unused style does not join the list
  // A second copy of the same text shares the styles.
  z.CopyGlyphs(z, 0, -1);
  EXPECT_EQ(z.Styles().Count(), 1);
  // Copying the text onto itself doubles the users to 4 and adds no style.
  EXPECT_EQ(TDecorateList::Users(GlyphAs<TWdChar>(&z.Glyph(0))->decorate), 4);
  const std::vector<uint8_t> out = z.SaveStream();
  int32_t written = 0;
  // Offset 13 is past the nine-byte signature and the four-byte style count, so it holds the first
  // style's stored count, which the writer takes from the live users.
  std::memcpy(&written, out.data() + 13, 4);
  EXPECT_EQ(written, 4);
}

struct Damage {
  const char* what;
  std::vector<uint8_t> bytes;
  const char* field;  // named by the error
};

// Each case loads over a text holding "kept". The error must start with "message text: " and name
// the field, and the earlier glyphs must stay unchanged.
TEST(ViZazeStream, DamagedStreamsGiveAClearErrorAndAppendNothing) {
  const Damage cases[] = {
      {"style count beyond the bytes", Bytes([](BinaryWriter& w) {
         w.FixedString("ViZaze102");
         // 0x7FFFFFFF style records cannot fit in the bytes that follow.
         w.I32(0x7FFFFFFF);
       }), "style count"},
      {"negative style count", Bytes([](BinaryWriter& w) {
         w.FixedString("ViZaze102");
         w.I32(-1);
       }), "style count"},
      {"glyph count beyond the bytes", Text102(0x10000000, [](BinaryWriter& w) { Char(w, 'a'); }), "glyph count"},
      {"style index past the styles", Text102(1, [](BinaryWriter& w) { Char(w, 'a', 1); }), "glyph style index"},
      {"negative style index", Text102(1, [](BinaryWriter& w) { Char(w, 'a', -1); }), "glyph style index"},
      {"link longer than the bytes left", Text102(1, [](BinaryWriter& w) {
         w.U8(wkChar);
         // A link length of 1000 with only three bytes left.
         w.I32(1000);
         w.FixedString("abc");
       }), "glyph link"},
      {"event cut short", Text102(1, [](BinaryWriter& w) {
         w.U8(wkEvent);
         // An event glyph that stops after one byte of its fields.
         w.U8(3);
       }), "glyph event"},
      {"variable expression cut short", Text102(1, [](BinaryWriter& w) {
         w.U8(wkVar);
         w.I32(0);
         w.I32(0);
         w.CountedString("");
         // An expression length of 9 with no bytes after it.
         w.I32(9);
       }), "glyph variable expression"},
      {"signature without digits", Bytes([](BinaryWriter& w) {
         // A letter where the version digits belong.
         w.FixedString("ViZazeX02");
         w.I32(0);
         w.I32(0);
       }), "signature"},
      {"damaged compiled expression", Bytes([](BinaryWriter& w) {
         w.FixedString("ViZaze101");
         w.I32(1);
         Style(w);
         w.I32(1);
         w.U8(wkVar);
         w.I32(0);
         w.I32(0);
         w.CountedString("");
         // Version 101 stores a compiled expression. Operation code 200 is unknown, and the empty
         // field name matches any message, so only the prefix is checked.
         w.I32(1);     // one operation
         w.U8(200);    // no such operation code
         w.CountedString("x");
         w.I32(0);
       }), ""},
      {"nothing at all", {}, "style count"},
  };
  for (const Damage& c : cases) {
    TViZaze z;
    ParseUtf8(z, "kept");
    try {
      z.LoadStream(c.bytes);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EFormatError& e) {
      const std::string msg = e.what();
      // rfind at position 0 returning 0 is a prefix test.
      EXPECT_EQ(msg.rfind("message text: ", 0), 0u) << c.what << ": " << msg;
      EXPECT_NE(msg.find(c.field), std::string::npos) << c.what << ": " << msg;
    }
    EXPECT_EQ(GlyphText(z), "kept") << c.what;
  }
}

// Every proper prefix, from the empty stream up to one byte short, must throw and leave the new
// text with no glyphs.
TEST(ViZazeStream, EveryTruncationOfAValidTextFails) {
  TViZaze source;
  ParseUtf8(source, kRich);
  for (int version : {0, 99, 101, 102}) {
    const std::vector<uint8_t> bytes = source.SaveStream(version);
    for (size_t n = 0; n < bytes.size(); ++n) {
      TViZaze z;
      EXPECT_THROW(z.LoadStream(std::span(bytes.data(), n)), EFormatError) << version << " cut at " << n;
      EXPECT_EQ(z.GlyphCount(), 0);
    }
  }
}

TEST(ViZazeStream, WritingVersionsAndVariablesWithoutText) {
  TViZaze z;
  ParseUtf8(z, "<VAR NAME=\"a +\">");
  // Versions the writer does not know give EVornError, not a format error.
  EXPECT_THROW(z.SaveStream(1000), EVornError);
  EXPECT_THROW(z.SaveStream(-1), EVornError);
  // An expression that does not compile is stored as an empty one below version 102.
  TViZaze old;
  // "a +" does not compile, so version 101 stores it as an empty compiled expression that still
  // loads as an object.
  old.LoadStream(z.SaveStream(101));
  ASSERT_NE(GlyphAs<TWdOpeVar>(&old.Glyph(0))->compiled, nullptr);
  EXPECT_TRUE(GlyphAs<TWdOpeVar>(&old.Glyph(0))->compiled->Empty());
  // A variable that only has its compiled form cannot be written where the text is stored.
  EXPECT_THROW(old.SaveStream(102), EVornError);
  EXPECT_NO_THROW(old.SaveStream(100));
}

TEST(ViZazeStream, GeneratedGlyphsAreNotStored) {
  TViZaze z;
  ParseUtf8(z, "a<VAR NAME=v>b");
  // The captured value supplies "xy" even with no variables passed.
  z.SetCapturedText("v=xy");
  z.ExpandVariables(0, -1, false, nullptr);
  EXPECT_EQ(GlyphText(z), "a<7>xyb");
  TViZaze back;
  back.LoadStream(z.SaveStream());
  // Saving drops the expanded "xy" and keeps only the variable glyph.
  EXPECT_EQ(GlyphText(back), "a<7>b");
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// Sets each state field to a value unlike a fresh engine's, so the round trip shows that each one
// is written and read.
TViZaze SomeSettings() {
  TViZaze z;
  z.originX = 3;
  z.originY = 4;
  z.fontSize = 22;
  z.fontName = "x";
  z.color = 0x010203;
  z.height = 100;
  z.width = 200;
  z.antialias = 0;
  z.lineSpace = 5;
  z.paging = false;
  z.linkColor = 7;
  z.hoverColor = 8;
  z.fadeTime = 9;
  z.borderColor = 10;
  z.alpha = 300;
  z.paused = true;
  z.caretX = 11;
  z.caretY = 12;
  z.waitRate = 128;
  z.eventsEnabled = true;
  z.shadowColor = 13;
  z.borderWidth = 2;
  z.shadowOffset = 3;
  return z;
}

TEST(TextState, FieldsInOrderWithTheirVersionGates) {
  const TViZaze z = SomeSettings();
  for (int version : {109, 110, 111}) {
    MemoryStream m;
    BinaryWriter w(m);
    z.SaveState(w, version);
    // 16 int32, one string of one byte, three flags; then the shadow colour from 110 and the
    // border width and shadow offset after 110.
    const size_t expected = 4 * 16 + 5 + 3 + (version >= 110 ? 4 : 0) + (version > 110 ? 8 : 0);
    EXPECT_EQ(m.Data().size(), expected) << version;
    int32_t first = 0, third = 0;
    std::memcpy(&first, m.Data().data(), 4);
    // Offset 8 is the third int32, after origin x and origin y.
    std::memcpy(&third, m.Data().data() + 8, 4);
    EXPECT_EQ(first, 3);   // origin x
    EXPECT_EQ(third, 22);  // font size

    TViZaze back;
    MemoryView v(m.Data());
    BinaryReader r(v, "text state");
    back.LoadState(r, version);
    EXPECT_EQ(back.fontName, "x");
    EXPECT_EQ(back.alpha, 300);
    EXPECT_FALSE(back.paging);
    EXPECT_TRUE(back.paused);
    EXPECT_TRUE(back.eventsEnabled);
    EXPECT_EQ(back.waitRate, 128);
    EXPECT_EQ(back.caretY, 12);
    // Fields that an older version does not store keep the 0 of a fresh engine.
    EXPECT_EQ(back.shadowColor, version >= 110 ? 13 : 0);
    EXPECT_EQ(back.borderWidth, version > 110 ? 2 : 0);
    EXPECT_EQ(back.shadowOffset, version > 110 ? 3 : 0);
    // The reader has consumed exactly what the writer wrote.
    EXPECT_TRUE(r.AtEnd());
  }
}

TEST(TextState, ADamagedRecordChangesNothing) {
  const TViZaze z = SomeSettings();
  MemoryStream m;
  BinaryWriter w(m);
  z.SaveState(w, 140);
  // The last three bytes are cut off, so reading fails inside the final field. Version 140 stores
  // every field.
  const std::vector<uint8_t> bytes(m.Data().begin(), m.Data().end() - 3);
  TViZaze back;
  MemoryView v(bytes);
  BinaryReader r(v, "text state");
  EXPECT_THROW(back.LoadState(r, 140), EFormatError);
  // A fresh engine has font size 12 and origin x 0, so the fields read before the failure were not
  // applied.
  EXPECT_EQ(back.fontSize, 12);
  EXPECT_EQ(back.originX, 0);
}

}  // namespace
}  // namespace vorn
