// vornc and its source languages: the examples of docs/page-source.md compiled as they stand
// (so the document and the compiler cannot drift apart), "//" comments at line ends, the
// version ranges the player reads, and UTF-8 messages on the terminal.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "resources/cp932.h"
#include "script/commands_flow.h"
#include "script/page_compiler.h"
#include "script/page_dump.h"
#include "script/source_text.h"
#include "support/archive_fixture.h"
#include "support/player_process.h"
#include "support/project_file_writer.h"

namespace vorn {
namespace {

using test::ProcessResult;
using test::RunProcess;
using test::ScratchFolder;

// A fenced block of the document: its info word ("vps", "vpj", "layout", ...) and its text.
struct DocBlock {
  std::string kind;
  std::string text;
  int line = 0;  // of the opening fence
};

std::vector<DocBlock> FencedBlocks(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::vector<DocBlock> blocks;
  std::string line;
  bool open = false;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.rfind("```", 0) == 0) {
      if (!open) blocks.push_back({source_text::Trim(line.substr(3)), "", n});
      open = !open;
    } else if (open) {
      blocks.back().text += line + "\n";
    }
  }
  EXPECT_FALSE(open) << path << ": a fence is not closed";
  return blocks;
}

// "index command indent N [after N] [target N]" per command, the form of the layout blocks.
std::string Layout(const TPage& page) {
  std::string out;
  const TComList& list = page.Commands();
  for (int i = 0; i < list.Count(); ++i) {
    const TCommand& c = list[i];
    out += std::to_string(i) + " " + CommandScriptName(c.Kind()) + " indent " + std::to_string(c.indent);
    const std::string dump = DumpCommand(c, page.version, page.sets[static_cast<size_t>(c.Kind())]);
    for (const std::string field : {"after", "target"}) {
      const std::string key = " " + field + "=";
      const size_t at = dump.find(key);
      if (at == std::string::npos) continue;
      const size_t from = at + key.size();
      out += " " + field + " " + dump.substr(from, dump.find(' ', from) - from);
    }
    out += "\n";
  }
  return out;
}

// Blanks folded, so the document may align its columns.
std::string FoldBlanks(const std::string& text) {
  std::string out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word, folded;
    while (words >> word) folded += (folded.empty() ? "" : " ") + word;
    if (!folded.empty()) out += folded + "\n";
  }
  return out;
}

TEST(VorncDocument, EveryExampleCompilesAndEveryLayoutMatches) {
  const std::vector<DocBlock> blocks = FencedBlocks(std::string(VORN_SOURCE_DIR) + "/docs/page-source.md");
  int pages = 0, projects = 0, layouts = 0;
  std::unique_ptr<TPage> last;
  for (const DocBlock& b : blocks) {
    SCOPED_TRACE("docs/page-source.md:" + std::to_string(b.line) + " (" + b.kind + ")");
    if (b.kind == "vps") {
      ++pages;
      last.reset();
      try {
        last = CompilePageSource(b.text, "doc.vsb", "doc.vps");
      } catch (const ECompileError& e) {
        ADD_FAILURE() << e.what();
      }
    } else if (b.kind == "layout") {
      ++layouts;
      ASSERT_NE(last, nullptr) << "a layout block follows no compiled page source";
      EXPECT_EQ(FoldBlanks(Layout(*last)), FoldBlanks(b.text));
    } else if (b.kind == "vpj") {
      ++projects;
      try {
        TProjectSetting s = CompileProjectSource(b.text, "doc.vpj");
        // No comment may end up in a value.
        for (const std::string* v : {&s.title, &s.startPage, &s.endPage, &s.registryKey, &s.neverAskExtensions,
                                     &s.diskChangeMessage, &s.exitMessage})
          EXPECT_EQ(v->find("//"), std::string::npos) << *v;
        EXPECT_EQ(s.endPage, "end.vsb");
        EXPECT_EQ(s.neverAskExtensions, ".wav.wma.ogg.mid");
        ASSERT_EQ(s.variables.size(), 1u);
        EXPECT_EQ(s.variables[0].name, "score");
        ASSERT_EQ(s.folders.Count(), 1);
        EXPECT_EQ(s.folders.Get(0).folder, "data\\");
        EXPECT_EQ(s.folders.Get(0).disk, 2);
        TProjectSetting back;
        back.LoadFromBytes(s.SaveToBytes());
        EXPECT_EQ(back.endPage, s.endPage);
      } catch (const ECompileError& e) {
        ADD_FAILURE() << e.what();
      }
    }
  }
  // The extraction itself must find the examples, or the test proves nothing.
  EXPECT_GE(pages, 3);
  EXPECT_GE(layouts, 2);
  EXPECT_EQ(projects, 1);
}

TEST(VorncComments, EndOfLineCommentsNeverReachValues) {
  struct Case {
    const char* line;
    const char* kept;
  };
  const Case cases[] = {
      {"Calc a = 1 // note", "Calc a = 1"},
      {"// only a comment", ""},
      {"    Calc a = 1\t// after a tab", "    Calc a = 1"},
      {"Calc s = \"a // b\"", "Calc s = \"a // b\""},           // inside a literal
      {"Calc s = \"q\\\" // x\" // y", "Calc s = \"q\\\" // x\""},  // an escaped quote stays inside
      {"title = http://example", "title = http://example"},   // no blank before the slashes
      {"Calc a = 10//2", "Calc a = 10//2"},
      {"Calc s = \"open // x", "Calc s = \"open // x"},        // an open literal runs to the end
  };
  for (const Case& c : cases) EXPECT_EQ(source_text::StripComment(c.line), c.kept) << c.line;

  auto page = CompilePageSource(
      "Jump other.vsb; target: 2   // jump\n"
      "Calc s = \"x // y\"   // the literal keeps its slashes\n"
      "Comment a note // not part of it\n"
      "Calc a = 1;   // the command goes on\n"
      "   // a comment line between\n"
      "     continue: 0\n");
  ASSERT_EQ(page->Commands().Count(), 4);
  EXPECT_EQ(dynamic_cast<TComJump&>(page->Commands()[0]).page, "other.vsb");
  EXPECT_EQ(dynamic_cast<TComJump&>(page->Commands()[0]).target, 2);
  EXPECT_EQ(page->Commands()[3].StoredContinue(), false);
  EXPECT_EQ(page->Commands()[3].line, 4);
  const std::string dump = DumpPage(*page);
  EXPECT_NE(dump.find("\"a note\""), std::string::npos) << dump;
  // The literal "x // y" is stored whole: 6 bytes after its count.
  EXPECT_NE(dump.find("040600000078202f2f2079"), std::string::npos) << dump;

  TProjectSetting s = CompileProjectSource(
      "title = \"A // B\"   // the title\nstart = start.vsb // first\nend = end.vsb\t// last\n"
      "exitmessage = Bye   // unquoted\n");
  EXPECT_EQ(s.title, "A // B");
  EXPECT_EQ(s.startPage, "start.vsb");
  EXPECT_EQ(s.endPage, "end.vsb");
  EXPECT_EQ(s.exitMessage, "Bye");
}

TEST(VorncVersions, OnlyVersionsThePlayerReadsAreWritten) {
  struct Case {
    std::string source;
    bool project;
    const char* error;  // empty: compiles
  };
  const Case cases[] = {
      {"%version 102\nCalc a\n", false, "page version 102 is outside 103..116"},
      {"%version 117\nCalc a\n", false, "page version 117 is outside 103..116"},
      {"%version 103\nCalc a\n", false, ""},
      {"%version 116\nCalc a\n", false, ""},
      {"version = 117\n", true, "project version 117 is outside 103..116"},
      {"version = 102\n", true, "project version 102 is outside 103..116"},
      {"version = 103\n", true, ""},
      {"version = 116\n", true, ""},
      {"title = \"open\n", true, "does not end with its closing quote"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    try {
      if (c.project) CompileProjectSource(c.source, "p.vpj");
      else CompilePageSource(c.source, "p.vsb", "p.vps");
      EXPECT_STREQ(c.error, "") << "compiled";
    } catch (const ECompileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      EXPECT_NE(std::string(c.error), "") << e.what();
      EXPECT_EQ(std::string(e.what()).rfind(c.project ? "p.vpj:1: " : "p.vps:1: ", 0), 0u) << e.what();
    }
  }
  PageCompiler compiler;
  compiler.AddSource("a.vsb", "a.vps", "Calc a\n");
  EXPECT_THROW(compiler.Compile(117), ECompileError);
  EXPECT_THROW(compiler.Compile(102), ECompileError);

  ScratchFolder dir;
  const std::string src = dir.Write("a.vps", "Calc a = 1\n");
  for (const char* bad : {"117", "102", "abc", "110x"}) {
    ProcessResult r = RunProcess(VORN_COMPILER_EXE, {"--version", bad, "-o", dir.Path() + "out", src});
    EXPECT_EQ(r.exitStatus, 2) << bad;
    EXPECT_NE(r.err.find("not a page version the player reads (103..116)"), std::string::npos) << r.err;
  }
  ProcessResult ok = RunProcess(VORN_COMPILER_EXE, {"--version", "103", "-o", dir.Path() + "out", src});
  EXPECT_EQ(ok.exitStatus, 0) << ok.err;
}

// Messages reach a UTF-8 terminal as UTF-8: the engine's CP932 texts are converted, native
// paths and source texts are left as they are.
TEST(VorncMessages, AreUtf8OnTheTerminal) {
  ScratchFolder dir;
  const std::string jp = "\xE3\x83\x9A\xE3\x83\xBC\xE3\x82\xB8";  // ページ
  // A project file newer than the player reads.
  TProjectSetting s;
  s.version = 117;
  s.title = "x";
  const std::string vpb = dir.Write("vorn.vpb", testing::WriteProjectFile(s, {}));
  ProcessResult r = RunProcess(VORN_COMPILER_EXE, {"dump", vpb});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err, "vornc: " + Cp932ToUtf8(kTextUnsupportedVersion) + "\n");

  // A damaged page whose file name is Japanese.
  const std::string page = dir.Write(jp + ".vsb", std::vector<uint8_t>{116, 0});
  r = RunProcess(VORN_COMPILER_EXE, {"dump", page});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.err.find("page " + jp + ".vsb: version"), std::string::npos) << r.err;

  // A compile error quoting Japanese source text.
  const std::string bad = dir.Write("b.vps", "Calc x = \xE3\x81\x82(\n");  // あ(
  r = RunProcess(VORN_COMPILER_EXE, {"-o", dir.Path() + "out", bad});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.err.find("b.vps:1: expression 'x = \xE3\x81\x82('"), std::string::npos) << r.err;

  // An output that cannot be written keeps its native (UTF-8) path.
  const std::string good = dir.Write("c.vps", "Calc a = 1\n");
  dir.Write(jp, "a file where a folder is wanted");
  r = RunProcess(VORN_COMPILER_EXE, {"-o", dir.Path() + jp + "/out", good});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.err.find(jp + "/out"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vorn
