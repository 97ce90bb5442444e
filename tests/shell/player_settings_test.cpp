// game.ini: the settings and their defaults, DelayTime normalisation, the INI reader's errors
// and a writer that keeps what it does not own.
#include <gtest/gtest.h>

#include "resources/error.h"
#include "shell/ini_file.h"
#include "shell/player_settings.h"
#include "support/player_process.h"

namespace vorn {
namespace {

// The table shows the rule: a value is rounded down to a multiple of 100 and kept within 100 to
// 500, so "250" gives 200, "499" gives 400 and "-250" gives 100. Empty, unreadable or overflowing
// text gives the default 500. Spaces around the number are dropped, and "$12C" is hex 0x12C, which
// is 300.
TEST(PlayerSettings, DelayTimeIsNormalisedToHundredsWithin100To500) {
  const struct {
    const char* text;
    int expected;
  } cases[] = {{"50", 100}, {"250", 200}, {"999", 500}, {"junk", 500}, {"100", 100},
               {"499", 400}, {"500", 500}, {"0", 100},  {"-250", 100}, {"", 500},
               {"2147483647", 500}, {"99999999999", 500}, {" 300 ", 300}, {"$12C", 300}};
  for (const auto& c : cases) {
    // Each case is a one-entry [Sound] section, so only DelayTime differs from the defaults.
    const IniFile ini = IniFile::Parse(std::string("[Sound]\nDelayTime=") + c.text + "\n", "game.ini");
    EXPECT_EQ(ReadPlayerSettings(ini).DelayTime, c.expected) << "DelayTime=" << c.text;
  }
}

// With nothing to read, DirectSound is on, DelayTime is 500, and UseWMP and ScriptTrace are off.
TEST(PlayerSettings, MissingFileOrKeysGiveTheDefaults) {
  const PlayerSettings s = ReadPlayerSettings(IniFile::Parse("", "game.ini"));
  EXPECT_TRUE(s.DirectSound);
  EXPECT_EQ(s.DelayTime, 500);
  EXPECT_FALSE(s.UseWMP);
  EXPECT_FALSE(s.ScriptTrace);

  test::TempFolder folder;
  // A game.ini that does not exist loads as an empty file and gives the same defaults, instead of
  // throwing.
  const PlayerSettings fromMissing = ReadPlayerSettings(IniFile::Load(folder.File("game.ini")));
  EXPECT_EQ(fromMissing.DelayTime, 500);
}

// Section and key names match in any case, CRLF line ends and ';' comment lines are accepted, and
// "yes" reads as true.
TEST(PlayerSettings, ReadsEveryKeyCaseInsensitively) {
  const IniFile ini = IniFile::Parse(
      "; written by the settings dialog\r\n[sound]\r\ndirectsound=0\r\nDELAYTIME=300\r\n"
      "[Video]\r\nUseWMP=1\r\n[Debug]\r\nScriptTrace=yes\r\n",
      "game.ini");
  const PlayerSettings s = ReadPlayerSettings(ini);
  EXPECT_FALSE(s.DirectSound);
  EXPECT_EQ(s.DelayTime, 300);
  EXPECT_TRUE(s.UseWMP);
  EXPECT_TRUE(s.ScriptTrace);
}

TEST(IniFile, MalformedLinesAreReportedWithTheirNumber) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"[Sound]\nDelayTime 300\n", "game.ini line 2: expected [Section] or Key=Value"},
      {"\n\n[Sound\n", "game.ini line 3: section header without a closing ']'"},
      {"[]\n", "game.ini line 1: empty section name"},
      {"[Sound]\n=5\n", "game.ini line 2: an entry without a key name"},
      {"[Sound] Video\n", "game.ini line 1: unexpected text after the section header: \"Video\""},
  };
  for (const auto& c : cases) {
    try {
      IniFile::Parse(c.text, "game.ini");
      // Reaching this line means Parse accepted text that the table marks as malformed.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const EVornError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

TEST(IniFile, UnreadableFileIsAnError) {
  test::TempFolder folder;
  // A folder where the file should be cannot be read as one.
  EXPECT_THROW(IniFile::Load(folder.Path()), EVornError);
}

// Known keys are rewritten in place, with DelayTime 250 stored as 200. The comment, the blank
// line, VendorKey and the raw bytes of [Custom] come back unchanged, and the absent [Video]
// section is appended at the end.
TEST(IniFile, WritingKeepsUnknownSectionsKeysAndComments) {
  const std::string original =
      "; player settings\r\n[Sound]\r\nDirectSound=1\r\nDelayTime=500\r\nVendorKey=abc\r\n\r\n"
      "[Custom]\r\nName=\x83\x65\x83\x58\x83\x67\r\n";
  IniFile ini = IniFile::Parse(original, "game.ini");
  PlayerSettings s;
  s.DirectSound = false;
  s.DelayTime = 250;
  s.UseWMP = true;
  WritePlayerSettings(ini, s);
  EXPECT_EQ(ini.Serialize(),
            "; player settings\r\n[Sound]\r\nDirectSound=0\r\nDelayTime=200\r\nVendorKey=abc\r\n\r\n"
            "[Custom]\r\nName=\x83\x65\x83\x58\x83\x67\r\n[Video]\r\nUseWMP=1\r\n");

  // Saved and loaded again, the same settings come back.
  test::TempFolder folder;
  // Saving and loading again must give back the normalised values that were written.
  ini.Save(folder.File("game.ini"));
  const PlayerSettings back = ReadPlayerSettings(IniFile::Load(folder.File("game.ini")));
  EXPECT_FALSE(back.DirectSound);
  EXPECT_EQ(back.DelayTime, 200);
  EXPECT_TRUE(back.UseWMP);
}

// A UTF-8 byte order mark and a comment after a section header, whether ';' or '#', are skipped on
// reading and kept byte for byte on serialising. WriteInteger changes only the value.
TEST(IniFile, HeaderCommentsAndAByteOrderMarkAreReadAndKept) {
  const std::string original = "\xEF\xBB\xBF[Sound] ; sound settings\r\nDelayTime=300\r\n[Video]# video\r\nUseWMP=1\r\n";
  IniFile ini = IniFile::Parse(original, "game.ini");
  const PlayerSettings s = ReadPlayerSettings(ini);
  EXPECT_EQ(s.DelayTime, 300);
  EXPECT_TRUE(s.UseWMP);
  EXPECT_EQ(ini.Serialize(), original);
  ini.WriteInteger("Sound", "DelayTime", 400);
  EXPECT_EQ(ini.Serialize(),
            "\xEF\xBB\xBF[Sound] ; sound settings\r\nDelayTime=400\r\n[Video]# video\r\nUseWMP=1\r\n");
}

// A new key goes after the last entry of its section, before the blank lines that separate it from
// the next section.
TEST(IniFile, NewKeysGoBeforeTheBlankLinesEndingTheirSection) {
  IniFile ini = IniFile::Parse("[Sound]\nDelayTime=100\n\n[Other]\nA=1\n", "x");
  ini.Write("Sound", "DirectSound", "1");
  EXPECT_EQ(ini.Serialize(), "[Sound]\nDelayTime=100\nDirectSound=1\n\n[Other]\nA=1\n");
}

// Decimal numbers may carry a sign, and hex is written with 0x or $. "$FFFFFFFF" wraps to -1 as a
// 32-bit value, but decimal 2147483648 is out of range and gives nullopt, as do trailing text and
// a lone sign.
TEST(IniFile, IntegerForms) {
  EXPECT_EQ(ParseIniInteger("-12"), -12);
  EXPECT_EQ(ParseIniInteger("0x1F"), 31);
  EXPECT_EQ(ParseIniInteger("$FFFFFFFF"), -1);
  EXPECT_EQ(ParseIniInteger("2147483648"), std::nullopt);
  EXPECT_EQ(ParseIniInteger("12abc"), std::nullopt);
  EXPECT_EQ(ParseIniInteger("-"), std::nullopt);
}

}  // namespace
}  // namespace vorn
