// The seed files of the readers' fuzzing; see reader_seeds.h.
#include "support/reader_seeds.h"

#include "components/component_factory.h"
#include "components/save_record.h"
#include "components/vorn_base_list.h"
#include "components/vorn_mes.h"
#include "components/vorn_read_list.h"
#include "params/build_vorn_parser.h"
#include "resources/binary_reader.h"
#include "resources/cp932.h"
#include "resources/stream.h"
#include "script/page_compiler.h"
#include "script/project_setting.h"
#include "support/picture_writers.h"
#include "support/project_file_writer.h"
#include "text/vizaze.h"

namespace vorn::testing {

std::vector<test::ArchiveFixtureEntry> SeedArchiveEntries() {
  // Each byte is i * 7 / 5 cut to eight bits, so the run climbs with small repeats and wraps
  // instead of staying constant: i = 0..5 gives 0, 1, 2, 4, 5, 7, and i = 200 gives 280, stored as
  // 24.
  std::vector<uint8_t> big(3000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 / 5);
  return {
      {"vorn.vpb", test::Bytes("project bytes"), false, 0x4A210000, true},
      {"DATA\\bg.gal", big, false, 5, false},
      {"se\\a.wav", test::Bytes("RIFF stored"), true, 0, true},
      {"\x95\x5C\\\x8A\xBF.txt", test::Bytes("kanji"), false, 7, false},
  };
}

// The entry list is rebuilt on each call and handed to the fixture writer with the version as
// given.
SeedBytes ArchiveSeed(int version) { return test::FixtureArchiveBytes(SeedArchiveEntries(), version); }

// Built once on first use as a function-local static and returned by reference, so callers may
// keep the reference for the rest of the run.
const std::vector<std::string>& SeedPageSources() {
  // Each string is one page; commands are separated by newlines, and lines indented by two spaces
  // sit inside the If, Elseif, Else or While above them.
  static const std::vector<std::string> pages = {
      "*top\nIf a > 1\n  Calc a = 2\nElseif a < 0\n  Calc a = 3\nElse\n  Calc a = 4\n"
      "Label start\nJump main.vsb:top; cond: a == 1\nCall main.vsb:top; result: r; cond: TRUE; args: 1, a + 2, \"s\"\n"
      "Exit a == 3\nWait 100; cond: a > 0; noevents: TRUE\nVarNew s; type: string; value: \"abc\"; scope: local\n"
      "VarDel s\nGetProp \"pic\"; prop: 3; var: x\nSetProp \"pic\"; prop: 3; value: 100\nObjDel \"pic\"\n"
      "VarNew i\nWhile i < 3; init: i = 0; step: i = i + 1\n  Break i > 2\n  Continue i == 1\n  Calc a = a + i\n"
      "GameSave 2; to: main.vsb:top; caption: \"save\"\nGameLoad 2\nPCReset main.vsb:top; all: 1\nReset :top; all: 1\n"
      "Terminate\nDoEvent\nClrRead\nClrHist\nComment a note",
      "BoxNew \"box\"; PR_LEFT: 10; top: 20; PR_COLOR: 255\nImgNew \"pic\"; source: \"bg.gal\"; delay: 100\n"
      "MesNew \"mes\"; width: 400; fontname: \"Gothic\"\nTimer \"t\"; delay: 500; onplayend: \"main.vsb:done\"\n"
      "Movie \"mv\"; source: \"a.mpg\"; delay: 1\nFlip 3; duration: 500; reverse: FALSE; mode: 1; names: \"a\", \"b\"; "
      "clear: TRUE; param0: 1; param1: 2; rule: \"rule.gal\"; noevents: TRUE\n"
      "TextIns \"Hello\\nworld\"; window: \"mes\"; read: 1; wait: TRUE; noevents: FALSE\n"
      "MovieStop \"mv\"; fade: 300; wait: TRUE; noevents: TRUE\nCinema \"c\"; source: \"a.vmt\"\n"
      "Caption \"cap\"; text: \"hi\"\nMenu \"m\"; text: \"a\"\nMenuClose \"m\"\nTextClr \"mes\"\n"
      "CallHist \"mes\"; first: 0; count: 10; option: 1; format: \"f\"\n"
      "Button \"b\"; source: \"b.gal\"; onlbtnup: \"main.vsb:click\"",
      "ParticleNew \"p\"; appearx: 10; appeary: 20; delay: 5\nFireNew \"f\"; power: 3\n"
      "Sound \"s\"; source: \"a.ogg\"; volume: 500\nEditNew \"e\"; text: \"x\"\nMemoNew \"mm\"; text: \"x\"\n"
      "MapImgNew \"mi\"; mapsource: \"m.gal\"\nWaveNew \"w\"; amp: 3; wavelen: 50\nTileNew \"tl\"; source: \"t.gal\"\n"
      "SliderNew \"sl\"; min: 0; max: 10; value: 5\nScrollbarNew \"sb\"; min: 0; max: 10\nGaugeNew \"g\"; value: 3\n"
      "CGCaption \"cg\"; text: \"t\"\nMediaPlay \"s\"\nPrevMenuNew \"pm\"; source: \"x.pm\"\n"
      "PropMotion \"pmo\"; object: \"pic\"; prop: 3; end: 100; duration: 500; curve: 1; paused: FALSE\n"
      "FormatHist \"mes\"; format: \"f\"\nSaveCabinet \"cab\"; mode: FALSE; names: \"a\", \"b\"\n"
      "LoadCabinet \"cab\"; mode: TRUE; names: \"a\"",
      // An old page: the fields gated by later versions are absent.
      "%version 103\n*top\nCalc a = 1\nIf a > 1\n  Calc a = 2\nTextIns \"Hi\"; window: \"mes\"\nWait 100\n"
      "ImgNew \"pic\"; source: \"bg.gal\"\nJump main.vsb:top",
      "%version 110\nVarNew i\nWhile i < 3; init: i = 0; step: i = i + 1\n  Calc a = 1\n"
      "BoxNew \"box\"; PR_LEFT: 10\nFlip 3; duration: 500",
      // A page that runs: typed variables, arrays, strings, nested loops, a call of itself with
      // arguments and a result, waits that give up frames, and an end.
      "%result int\nVarNew n; type: int; value: 0\nVarNew t; type: string; value: \"a\"\n"
      "VarNew r; type: real; value: 0.5\nVarNew f; type: flag; value: TRUE\n"
      "Calc n = n + 1\nIf n > 3\n  Exit\nWhile r < 4; init: r = 0; step: r = r + 1.5\n"
      "  Calc t = t ++ IntToStr(n)\n  If Length(t) > 6\n    Break\n  Continue r > 1\n"
      "Call main.vsb; result: n; args: n, t\nWait 30\nCalc f = Not(f)\nJump :end; cond: f\n*end\nWait 15",
  };
  return pages;
}

std::vector<SeedBytes> PageSeeds() {
  std::vector<SeedBytes> seeds;
  // Every source is compiled anew on each call and saved to bytes, one seed per source in the same
  // order as SeedPageSources.
  for (const std::string& source : SeedPageSources()) seeds.push_back(CompilePageSource(source)->SaveToBytes());
  return seeds;
}

TProjectSetting SampleProject(int version) {
  // Every field is set whatever the version passed in; only the version itself changes between
  // calls.
  TProjectSetting s;
  s.version = version;
  s.title = "Demo";
  s.screenWidth = 800;
  s.screenHeight = 600;
  s.fullScreenWidth = 1024;
  s.fullScreenHeight = 768;
  s.startPage = "start.vsb";
  s.endPage = "end.vsb";
  s.registryKey = "VornDemo";
  s.idCode = 12345;
  s.keepStatus = true;
  s.reserved106 = 7;
  s.neverAskExtensions = ".avi";
  s.pauseWhenInactive = true;
  s.reserved114 = 9;
  s.toolbarVisible = false;
  s.diskChangeMessage = "disk %d";
  s.exitMessage = "bye";
  s.folders.Add("data\\", 2);
  return s;
}

std::vector<SeedBytes> ProjectSeeds() {
  // Each variable pairs a number and a name with the raw bytes of its value, given to the writer
  // as they stand.
  const std::vector<RawProjectVariable> vars = {
      {1, "count", {0x2A, 0, 0, 0}},
      {2, "ratio", {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
      {3, "seen", {1}},
      {4, "name", {3, 0, 0, 0, 'a', 'b', 'c'}},
  };
  std::vector<SeedBytes> seeds;
  // Four files come from WriteProjectFile at rising versions, then a fifth at 116 from the
  // setting's own SaveToBytes, which is not given the variables, so there are five seeds in all.
  for (int version : {100, 106, 110, 116}) seeds.push_back(WriteProjectFile(SampleProject(version), vars));
  seeds.push_back(SampleProject(116).SaveToBytes());
  return seeds;
}

const std::vector<std::string>& SeedExpressionTexts() {
  // The same static pattern as SeedPageSources, holding eight texts.
  static const std::vector<std::string> texts = {
      "a = a + 1 * (2 - 3) / 4 % 5", "s = s ++ \"x\" ++ 2.5", "f = a == 1 & s <> \"q\" | FALSE",
      "x = a[1, i + 2] * 1.25 ++ \"s\"", "a = (a << 2) >> 1 ^ 7 | 8 & 9",
      "y = Max(Min(1, 2), -3) <> 4 & b", "f = a >= 1 & a <= 9 & a > 0 & a < 10 & -a <> 0",
      "s = Copy(s, 1, 2) ++ IntToStr(Length(s)) ++ Calc(\"a = 2\")"};
  return texts;
}

SeedBytes StoredExpression(const std::string& text) {
  // Compiles into a fresh parser and writes its stored form into a memory stream; the stream's
  // bytes are the seed.
  TBuildVornParser b;
  b.Compile(text);
  MemoryStream m;
  BinaryWriter w(m);
  b.SaveToStream(w);
  return m.Data();
}

std::vector<SeedBytes> ExpressionSeeds() {
  std::vector<SeedBytes> seeds;
  // One seed per text, in list order.
  for (const std::string& text : SeedExpressionTexts()) seeds.push_back(StoredExpression(text));
  return seeds;
}

// An unknown format name matches no branch and yields an empty list.
std::vector<SeedBytes> PictureSeeds(const std::string& format) {
  constexpr int kW = 7, kH = 5;  // odd sizes exercise row padding
  // One 16-colour picture shared by the seeds that do not pick their own palette size.
  const PictureFn pic16 = IndexedPicture(16);
  std::vector<SeedBytes> seeds;
  if (format == "bmp") {
    // Four header sizes by five depths give twenty files; a 1-bit file gets a two-colour picture
    // since its palette holds only two entries, the rest the 16-colour one. The five single files
    // below bring the BMP total to twenty-five.
    for (int header : {12, 40, 108, 124})
      for (int bits : {1, 4, 8, 24, 32})
        seeds.push_back(MakeBmp({header, bits, 0, {}, false}, kW, kH, IndexedPicture(bits == 1 ? 2 : 16)));
    seeds.push_back(MakeBmp({40, 8, 1, {}, false}, kW, kH, pic16));  // RLE8
    seeds.push_back(MakeBmp({40, 4, 2, {}, false}, kW, kH, pic16));  // RLE4
    seeds.push_back(MakeBmp({40, 16, 3, {0xF800, 0x07E0, 0x001F}, true}, kW, kH, pic16));
    seeds.push_back(MakeBmp({40, 32, 3, {0xFF0000, 0xFF00, 0xFF}, false}, kW, kH, pic16));
    seeds.push_back(MakeBmp({40, 16, 0, {}, true}, kW, kH, pic16));
  } else if (format == "tga") {
    // Nine variants, one file each, all drawn from the shared 16-colour picture.
    for (const TgaVariant& v : std::vector<TgaVariant>{
             {1, 8, 24, 0, -1}, {2, 24, 24, 0x20, -1}, {2, 32, 24, 0x10, 0x123456}, {2, 16, 24, 0, -1},
             {3, 8, 24, 0, -1}, {9, 8, 32, 0x20, -1}, {10, 24, 24, 0, 0x010203}, {10, 32, 24, 0x30, -1},
             {11, 8, 24, 0, -1}})
      seeds.push_back(MakeTga(v, kW, kH, pic16));
  } else if (format == "ico") {
    // Only one icon file and one cursor file are made, each 8 by 8 rather than kW by kH.
    seeds.push_back(MakeIcon({1, 4, 8, 24, 32}, true, 8, 8, IndexedPicture(2)));
  } else if (format == "cur") {
    seeds.push_back(MakeIcon({8, 32}, false, 8, 8, pic16, true));
  } else if (format == "png") {
    // Two PNG files differing only in the last flag.
    seeds.push_back(MakePng(kW, kH, pic16, false));
    seeds.push_back(MakePng(kW, kH, pic16, true));
  } else if (format == "jpeg") {
    seeds.push_back(MakeJpeg(kW, kH, pic16));
  } else if (format == "gif") {
    // Two GIF files that differ in their last two arguments.
    seeds.push_back(MakeGif(kW, kH, pic16, 3, false));
    seeds.push_back(MakeGif(kW, kH, pic16, -1, true));
  }
  return seeds;
}

const std::vector<std::string>& SeedMarkupTexts() {
  // The markup is written in UTF-8 here and only turned into CP932 by the seed functions below.
  static const std::vector<std::string> texts = {
      "<FONT COLOR=#FF0000 BORDER=2 SHADOW=1 SIZE=14>赤</FONT><NOBR><RUBY VALUE=るび>字</RUBY></NOBR>"
      "<DIV ALIGN=CENTER>x<INDENT>あいう<UNDENT><BR CLEAR><EVENT VALUE=e END><A HREF=h><WAIT VALUE=-9>"
      "<VAR NAME=n><IMG SRC=p ALIGN=TOP></WAIT></A><HISTCHAR VALUE=n></DIV>",
      "「かぎ」、まる。Hello world <PRE>a\r\tb</PRE><!-- c --><SCRIPT>s</SCRIPT>\\<\"q  q\"",
  };
  return texts;
}

std::vector<SeedBytes> MarkupSeeds() {
  std::vector<SeedBytes> seeds;
  for (const std::string& text : SeedMarkupTexts()) {
    // The CP932 bytes are copied one for one into the seed.
    const std::string sj = Utf8ToCp932(text);
    seeds.emplace_back(sj.begin(), sj.end());
  }
  return seeds;
}

// Two texts at five versions each give ten seeds, ordered text by text.
std::vector<SeedBytes> MessageTextSeeds() {
  std::vector<SeedBytes> seeds;
  for (const std::string& text : SeedMarkupTexts()) {
    // A fresh object per text, so each text is parsed from an empty one.
    TViZaze z;
    z.Parse(Utf8ToCp932(text), 50);
    for (int version : {0, 99, 100, 101, 102}) seeds.push_back(z.SaveStream(version));
  }
  return seeds;
}

std::vector<SeedBytes> ReadListSeeds() {
  std::vector<SeedBytes> seeds;
  // Captures seeds by reference and appends the list as it stands, so each call snapshots the list
  // at that moment.
  auto saved = [&](const TVornReadList& list) {
    MemoryStream m;
    BinaryWriter w(m);
    list.Save(w);
    seeds.push_back(m.Data());
  };
  TVornReadList list;
  // First snapshot: the list before any mark.
  saved(list);
  // Each SetCandidate is followed by Confirm for the same window, giving two marks for mes1 in
  // main.vsb and one for mes2 in a page file whose name is converted to CP932.
  list.SetCandidate("mes1", "main.vsb", 0, 3);
  list.Confirm("mes1");
  list.SetCandidate("mes1", "main.vsb", 1, 3);
  list.Confirm("mes1");
  list.SetCandidate("mes2", Utf8ToCp932("第二章.vsb"), 2, 7);
  list.Confirm("mes2");
  saved(list);
  // Left without Confirm, so the third snapshot also holds an unconfirmed candidate for mes1.
  list.SetCandidate("mes1", "main.vsb", 4, 9);
  saved(list);
  return seeds;
}

std::vector<SeedBytes> MessageWindowSeeds() {
  std::vector<SeedBytes> seeds;
  EngineState state;
  // The state is declared first, so it outlives the list built on it.
  TVornBaseList list(state);
  list.SetSize(320, 240);
  // The created object is cast to TVornMes because of the LT_MES code; the window is then placed
  // on the list's current base.
  auto* mes = static_cast<TVornMes*>(CreateByType(list, LT_MES));
  mes->SetName("mes");
  mes->SetParent(&list.CurrentBase());
  mes->SetBounds(10, 10, 200, 40);
  mes->SetPropInt(PR_TEXTDELAY, 256);
  mes->SetPropStr(PR_ONPLAYEND, "end");
  mes->SetReadSource(true, "main.vsb", 3);
  mes->SetPropStr(PR_TEXT, Utf8ToCp932("<RUBY VALUE=かん>漢</RUBY>字<BR><FONT COLOR=#FF0000>赤</FONT>い<BR>"
                                       "<A HREF=\"x\">リンク</A><EVENT VALUE=e>終"));
  // Each call saves the whole list at the given version and takes the stream's bytes as a new
  // seed.
  auto save = [&](int version) {
    MemoryStream m;
    BinaryWriter w(m);
    list.SaveToStream(w, version);
    seeds.push_back(m.Take());
  };
  // The first seed is saved before any index change or frame update.
  save(kGameSaveVersion);
  mes->SetPropInt(PR_INDEX, 1);
  // Four frame updates after setting PR_INDEX to 1 move the window on before the last four saves,
  // giving five seeds in all.
  for (int i = 0; i < 4; ++i) list.UpdateComponents();
  for (int version : {kGameSaveVersion, 119, 112, 100}) save(version);
  return seeds;
}

}  // namespace vorn::testing
