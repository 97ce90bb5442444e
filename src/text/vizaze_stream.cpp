// Reading and writing of compiled message text. One field list per record serves both
// directions, so each version gate is written once.
#include "text/vizaze_stream.h"

#include <cstdio>
#include <unordered_map>

#include "params/build_vorn_parser.h"
#include "params/vorn_parser.h"
#include "resources/error.h"
#include "resources/field_io.h"
#include "resources/stream.h"

namespace vorn {

namespace {

// The signature is these six letters followed by three decimal version digits, nine bytes in all.
// Version 102, for example, is written as the six letters followed by "102".
constexpr char kSignature[] = "ViZaze";
constexpr size_t kSignatureSize = 9;

// The smallest style record of a version: seven int32 or byte fields and two empty strings,
// and from version 100 the two shadow fields.
size_t MinStyleRecord(int version) {
  // Counts users, colour, border colour and size as 4 bytes each, flags and no-break as 1 each,
  // the border as 1 byte before version 100 and 4 after, and each empty string as 4. Version 99
  // gives 27 bytes; version 100 gives 38.
  const size_t border = version > 99 ? 4 : 1;
  return 4 * 4 + 1 + 1 + border + 4 + 4 + (version >= 100 ? 8 : 0);
}

template <class IO>
void TransferStyle(IO& io, TDecorate& d, int32_t& users, int version) {
  // On writing this is the number of stored glyphs using the style. ReadViZaze reads it and then
  // ignores it.
  io.Int(users, "style reference count");
  io.Int(d.color, "style colour");
  io.Int(d.borderColor, "style border colour");
  io.Int(d.size, "style size");
  io.Byte(d.style, "style flags");
  io.Byte(d.noBreak, "style no-break");
  if (version > 99) {
    io.Int(d.borderWidth, "style border width");
  } else {
    // Before version 100 only a flag exists. Writing turns any positive width into 1, and reading
    // turns the flag back into width 1 or 0.
    uint8_t bordered = d.borderWidth > 0 ? 1 : 0;
    io.Byte(bordered, "style border");
    d.borderWidth = bordered ? 1 : 0;
  }
  io.Str(d.fontName, "style font name");
  io.Str(d.ruby, "style ruby");
  // Below version 100 the shadow fields are not in the data, and reading leaves TDecorate's
  // defaults.
  if (version >= 100) {
    io.Int(d.shadowOffset, "style shadow offset");
    io.Int(d.shadowColor, "style shadow colour");
  }
}

// The style index of a glyph, both ways: reading resolves it among the styles of this stream
// (bounded by their count), writing looks the style up.
struct StyleIndex {
  std::vector<TDecorateList::Ref> styles;
  std::unordered_map<const TDecorate*, int32_t> index;  // writing only
  BinaryReader* reader = nullptr;

  // An index outside the styles read from this stream is reported through the reader's Fail.
  TDecorateList::Ref Resolve(int32_t i) const {
    if (i < 0 || static_cast<size_t>(i) >= styles.size())
      reader->Fail("glyph style index", std::to_string(i) + " is outside the " + std::to_string(styles.size()) +
                                            " styles of this text");
    return styles[static_cast<size_t>(i)];
  }
  // A style missing from the map is written as index 0. WriteViZaze adds every referenced style
  // first, so real glyphs find theirs.
  int32_t Of(const TDecorateList::Ref& r) const {
    auto it = index.find(r.get());
    return it == index.end() ? 0 : it->second;
  }
};

template <class IO>
void TransferStyleRef(IO& io, TDecorateList::Ref& ref, StyleIndex& styles) {
  int32_t i = 0;
  // Writing computes the index before the Int field; reading resolves it only after the Int field
  // has filled i.
  if constexpr (!IO::kReading) i = styles.Of(ref);
  io.Int(i, "glyph style index");
  if constexpr (IO::kReading) ref = styles.Resolve(i);
}

// The expression of a variable below version 102: its compiled form.
void ReadCompiled(BinaryReader& r, TWdOpeVar& v) {
  auto p = std::make_shared<TVornParser>();
  p->LoadFromStream(r);
  v.compiled = std::move(p);
}

void WriteCompiled(BinaryWriter& w, const TWdOpeVar& v) {
  // A compiled form read from an old text is written back as it was. Otherwise the expression is
  // compiled into a separate buffer, so a compile error leaves nothing half-written in w.
  if (v.compiled) {
    v.compiled->SaveToStream(w);
    return;
  }
  MemoryStream m;
  BinaryWriter mw(m);
  try {
    TBuildVornParser b;
    b.Compile(v.expression);
    b.SaveToStream(mw);
  } catch (const EVornError&) {
    w.I32(0);  // no operations: the variable shows nothing, as a failed evaluation would
    return;
  }
  w.Bytes(m.Data().data(), m.Data().size());
}

template <class IO>
void TransferGlyph(IO& io, TWdGlyph& g, int version, StyleIndex& styles) {
  switch (g.Kind()) {
    case wkChar: {
      auto& c = static_cast<TWdChar&>(g);
      io.Str(c.link, "glyph link");
      io.Int(c.wait, "glyph wait");
      io.U16(c.code, "glyph character");
      TransferStyleRef(io, c.decorate, styles);
      break;
    }
    case wkAlign: io.Byte(static_cast<TWdOpeAlign&>(g).align, "glyph alignment"); break;
    case wkReturn: io.Bool(static_cast<TWdOpeReturn&>(g).clear, "glyph clear flag"); break;
    case wkEvent: {
      auto& e = static_cast<TWdOpeEvent&>(g);
      // An end event is stored with a leading character of code 1.
      std::string value = e.end ? "\x01" + e.value : e.value;
      io.Str(value, "glyph event");
      if constexpr (IO::kReading) {
        // A leading code-1 character marks an end event and is stripped: a stored "\x01go" reads
        // as end = true with value "go".
        e.end = !value.empty() && value[0] == '\x01';
        e.value = e.end ? value.substr(1) : value;
      }
      break;
    }
    case wkVar:
    case wkHistChar: {
      auto& v = static_cast<TWdOpeVar&>(g);
      TransferStyleRef(io, v.decorate, styles);
      // Variable wait and link are stored only after version 100; older texts leave them at their
      // defaults.
      if (version > 100) {
        io.Int(v.wait, "glyph variable wait");
        io.Str(v.link, "glyph variable link");
      }
      if (version >= 102) {
        // A variable that holds only a compiled form has no expression text, so it cannot be saved
        // at version 102 or later.
        if constexpr (!IO::kReading)
          if (v.expression.empty() && v.compiled)
            throw EVornError("message text: a variable read from a text before version 102 has no expression "
                             "text to write at version " + std::to_string(version));
        io.Str(v.expression, "glyph variable expression");
      } else if constexpr (IO::kReading) {
        ReadCompiled(io.r, v);
      } else {
        WriteCompiled(io.w, v);
      }
      break;
    }
    case wkImg: {
      auto& m = static_cast<TWdImg&>(g);
      io.Str(m.link, "glyph link");
      io.Int(m.wait, "glyph wait");
      io.Str(m.file, "glyph picture");
      io.Byte(m.align, "glyph alignment");
      break;
    }
    default: break;  // indent and undent carry nothing
  }
}

int ReadVersion(BinaryReader& r) {
  // A text too short for a signature, or one not starting with it, is read as version 0. In the
  // second case the position is rewound so its bytes count as data.
  if (r.Remaining() < static_cast<int64_t>(kSignatureSize)) return 0;
  const int64_t start = r.Position();
  const std::string head = r.FixedString(kSignatureSize, "signature");
  if (head.compare(0, 6, kSignature) != 0) {
    r.stream().Seek(start);
    return 0;
  }
  int version = 0;
  // The three digits accumulate left to right: "102" gives 1, then 10, then 102.
  for (size_t i = 6; i < kSignatureSize; ++i) {
    if (head[i] < '0' || head[i] > '9') r.Fail("signature", "\"" + head + "\" has no three-digit version");
    version = version * 10 + (head[i] - '0');
  }
  return version;
}

}  // namespace

void ReadViZaze(BinaryReader& r, TGlyphList& glyphs, TDecorateList& styles) {
  const int version = ReadVersion(r);
  StyleIndex index;
  index.reader = &r;
  // The minimum record size is passed along with the count, so r.Count can check the declared
  // count against what the stream holds.
  const int32_t styleCount = r.Count("style count", MinStyleRecord(version));
  FieldReader in{r};
  for (int32_t i = 0; i < styleCount; ++i) {
    TDecorate d;
    int32_t users = 0;
    TransferStyle(in, d, users, version);
    index.styles.push_back(std::make_shared<TDecorate>(std::move(d)));
  }
  // Each glyph takes at least its one kind byte.
  const int32_t glyphCount = r.Count("glyph count", 1);
  TGlyphList read;
  read.reserve(static_cast<size_t>(glyphCount));
  for (int32_t i = 0; i < glyphCount; ++i) {
    std::unique_ptr<TWdGlyph> g = CreateStoredGlyph(r.U8("glyph kind"));
    // The remaining declared glyphs are not read, and any bytes after the unknown kind stay in the
    // stream.
    if (!g) break;  // a kind this reader does not know: the text ends before it
    TransferGlyph(in, *g, version, index);
    read.push_back(std::move(g));
  }
  // Only now, with the whole text read, do its styles join the list.
  std::unordered_map<const TDecorate*, TDecorateList::Ref> interned;
  // Each stream style is interned once, and every glyph that shared it in the stream gets the same
  // result.
  auto intern = [&](TDecorateList::Ref& ref) {
    auto [it, added] = interned.try_emplace(ref.get());
    if (added) it->second = styles.Intern(*ref);
    ref = it->second;
  };
  for (auto& g : read) {
    if (TWdChar* c = GlyphAs<TWdChar>(g.get())) intern(c->decorate);
    else if (TWdOpeVar* v = GlyphAs<TWdOpeVar>(g.get())) intern(v->decorate);
  }
  // Styles are interned and glyphs appended only after every record has been read, so a read
  // failure leaves glyphs and styles as they were.
  glyphs.insert(glyphs.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
}

void WriteViZaze(BinaryWriter& w, const TGlyphList& glyphs, const TDecorateList& styles, int version) {
  // The signature has room for three digits, hence 0..999. Version 0 writes no signature, which
  // ReadVersion also reads as 0.
  if (version < 0 || version > 999) throw EVornError("message text: version " + std::to_string(version) + " cannot be written");
  StyleIndex index;
  std::vector<int32_t> users;
  auto add = [&](const TDecorateList::Ref& r) {
    auto [it, added] = index.index.try_emplace(r.get(), static_cast<int32_t>(index.styles.size()));
    if (added) {
      index.styles.push_back(r);
      users.push_back(0);
    }
    return it->second;
  };
  // The list's styles come first, so their indices follow list order. Styles no stored glyph uses
  // are still written, with 0 users.
  for (int i = 0; i < styles.Count(); ++i) add(styles.At(i));
  // A glyph with no style is written against one shared default style. It is added to the index
  // after the list's styles.
  const auto noStyle = std::make_shared<TDecorate>();
  int32_t stored = 0;
  for (const auto& g : glyphs) {
    if (!g->Stored()) continue;
    ++stored;
    const TDecorateList::Ref* ref = nullptr;
    if (const TWdChar* c = GlyphAs<TWdChar>(g.get())) ref = &c->decorate;
    else if (const TWdOpeVar* v = GlyphAs<TWdOpeVar>(g.get())) ref = &v->decorate;
    if (ref) ++users[static_cast<size_t>(add(*ref ? *ref : noStyle))];
  }
  if (version > 0) {
    char sig[16];
    std::snprintf(sig, sizeof sig, "%s%03d", kSignature, version);
    w.FixedString(sig);
  }
  FieldWriter out{w};
  w.I32(static_cast<int32_t>(index.styles.size()));
  for (size_t i = 0; i < index.styles.size(); ++i) {
    TDecorate d = *index.styles[i];
    TransferStyle(out, d, users[i], version);
  }
  // This matches the records written below, because both loops skip the same unstored glyphs.
  w.I32(stored);
  for (const auto& g : glyphs) {
    if (!g->Stored()) continue;
    w.U8(g->Kind());
    std::unique_ptr<TWdGlyph> copy = g->Clone();  // the field list takes its fields by reference
    // The null style is replaced in the copy only, so that StyleIndex::Of finds the index noStyle
    // was given above.
    if (TWdChar* c = GlyphAs<TWdChar>(copy.get()); c && !c->decorate) c->decorate = noStyle;
    if (TWdOpeVar* v = GlyphAs<TWdOpeVar>(copy.get()); v && !v->decorate) v->decorate = noStyle;
    TransferGlyph(out, *copy, version, index);
  }
}

}  // namespace vorn
