// Command-line parsing: "--name value" or "--name=value"; "--" ends the options.
#include "shell/command_line.h"

#include <cstdlib>

#include "resources/date_time.h"
#include "resources/error.h"
#include "resources/sjis_case.h"

namespace vorn {

namespace {

// Only digits are accepted, with no sign or blanks, and at most ten of them. The largest input,
// 9999999999, therefore fits uint64 without overflow, and NumberIn can still reject it.
std::optional<uint64_t> ParseUnsigned(const std::string& text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

// Bounds are inclusive. Every caller here passes a high bound of at most UINT32_MAX, so the cast
// keeps the value.
uint32_t NumberIn(const std::string& option, const std::string& text, uint64_t low, uint64_t high) {
  const std::optional<uint64_t> value = ParseUnsigned(text);
  if (!value || *value < low || *value > high)
    throw EVornError("option " + option + ": expected a whole number from " + std::to_string(low) +
                     " to " + std::to_string(high) + ", got \"" + text + "\"");
  return static_cast<uint32_t>(*value);
}

// "ok,cancel,yes": one word per dialog, in order.
std::vector<DialogAnswer> ParseAnswers(const std::string& list) {
  std::vector<DialogAnswer> answers;
  size_t start = 0;
  for (;;) {
    // Words must match exactly in lower case. An empty word, as in "ok,,yes", a trailing comma or
    // an empty list, throws. "ok,cancel" reads "ok", moves start past the comma, then reads
    // "cancel" and returns at npos.
    const size_t comma = list.find(',', start);
    const std::string word = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (word == "ok") answers.push_back(DialogAnswer::Ok);
    else if (word == "yes") answers.push_back(DialogAnswer::Yes);
    else if (word == "no") answers.push_back(DialogAnswer::No);
    else if (word == "cancel") answers.push_back(DialogAnswer::Cancel);
    else
      throw EVornError("option --answer: expected ok, yes, no or cancel (a comma-separated list), got \"" +
                       word + "\"");
    if (comma == std::string::npos) return answers;
    start = comma + 1;
  }
}

// Compares through SameText. ParseCommandLine asks this only of arguments that start with '-', so
// only the "--config" form can match there.
bool IsConfigWord(const std::string& arg) { return SameText(arg, "/config") || SameText(arg, "--config"); }

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  bool optionsDone = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // These are positional arguments: everything after "--", empty strings, a lone "-" and
    // anything not starting with '-'. For "player /config" the first argument sets config, while
    // in "game /config" both words become game arguments.
    if (optionsDone || arg.empty() || arg[0] != '-' || arg == "-") {
      // "/config" counts only as the first argument; a folder may start with '/'.
      if (i == 0 && SameText(arg, "/config")) cl.config = true;
      else cl.gameArgs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsDone = true;
      continue;
    }
    if (IsConfigWord(arg)) {
      cl.config = true;
      continue;
    }
    std::string name = arg, value;
    bool hasValue = false;
    // Only "--" options split at '=': "--frames=100" gives name "--frames" and value "100", while
    // "-h=x" stays whole and ends as an unknown option.
    if (const size_t eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    // The next argument is taken even if it starts with '-', so "--trace --headless" makes
    // "--headless" the trace file.
    auto takeValue = [&]() -> std::string {
      if (hasValue) return value;
      if (i + 1 >= args.size()) throw EVornError("option " + name + " needs a value");
      return args[++i];
    };
    // "--headless=1" is refused, since flags take no value.
    auto noValue = [&]() {
      if (hasValue) throw EVornError("option " + name + " takes no value");
    };
    if (name == "--help" || name == "-h") {
      noValue();
      cl.help = true;
    } else if (name == "--headless") {
      noValue();
      cl.headless = true;
    } else if (name == "--frames") {
      cl.frames = NumberIn(name, takeValue(), 1, UINT32_MAX);
    } else if (name == "--frame-ms") {
      cl.frameMs = NumberIn(name, takeValue(), 1, 299);
      // frameMsGiven lets the check after the loop tell a given --frame-ms from the default 15.
      cl.frameMsGiven = true;
    } else if (name == "--input") {
      cl.inputFile = takeValue();
      if (cl.inputFile.empty()) throw EVornError("option --input needs a file name");
    } else if (name == "--answer") {
      cl.answers = ParseAnswers(takeValue());
    } else if (name == "--screenshot") {
      const std::string value = takeValue();
      // The split is at the first colon, so "10:C:\shot.png" gives frame 10 and path
      // "C:\shot.png". A missing or empty path throws, and each occurrence adds one request.
      const size_t colon = value.find(':');
      if (colon == std::string::npos || colon + 1 >= value.size())
        throw EVornError("option --screenshot: expected N:FILE.png, got \"" + value + "\"");
      cl.screenshots.push_back({NumberIn(name, value.substr(0, colon), 1, UINT32_MAX), value.substr(colon + 1)});
    } else if (name == "--trace") {
      cl.traceFile = takeValue();
      if (cl.traceFile.empty()) throw EVornError("option --trace needs a file name");
    } else if (name == "--dump-vars") {
      cl.dumpVarsFile = takeValue();
      if (cl.dumpVarsFile.empty()) throw EVornError("option --dump-vars needs a file name");
    } else if (name == "--record-audio") {
      cl.recordAudioFile = takeValue();
      if (cl.recordAudioFile.empty()) throw EVornError("option --record-audio needs a file name");
    } else if (name == "--seed") {
      cl.seed = NumberIn(name, takeValue(), 0, UINT32_MAX);
    } else if (name == "--date") {
      const std::string value = takeValue();
      DateParts parts;
      if (!ParseIsoDateTime(value, parts))
        throw EVornError("option --date: expected YYYY-MM-DDTHH:MM:SS, got \"" + value + "\"");
      cl.startDateMs = DateTimeToMs(parts);
    } else if (name == "--version") {
      noValue();
      cl.version = true;
    } else if (name == "--fullscreen") {
      noValue();
      cl.fullScreen = true;
    } else if (name == "--depth") {
      const std::string value = takeValue();
      // Only the three exact strings pass, so the stoi below cannot throw.
      if (value != "15" && value != "16" && value != "32")
        throw EVornError("option --depth: expected 15, 16 or 32, got \"" + value + "\"");
      cl.depth = std::stoi(value);
      cl.depthGiven = true;
    } else if (name == "--integer-scale") {
      noValue();
      cl.integerScale = true;
    } else if (name == "--renderer") {
      cl.renderer = takeValue();
      // An empty renderer is possible only by leaving the option out.
      if (cl.renderer != "software" && cl.renderer != "gpu")
        throw EVornError("option --renderer: expected software or gpu, got \"" + cl.renderer + "\"");
    } else {
      throw EVornError("unknown option " + name);
    }
  }
  // These checks run after the whole loop, so option order does not matter and "--input f
  // --headless" is accepted. Each of the four options named here is refused without --headless.
  if (!cl.headless) {
    if (!cl.inputFile.empty()) throw EVornError("option --input needs --headless");
    if (!cl.answers.empty()) throw EVornError("option --answer needs --headless");
    if (cl.frameMsGiven) throw EVornError("option --frame-ms needs --headless");
    if (cl.depthGiven) throw EVornError("option --depth needs --headless");
  }
  return cl;
}

std::string UsageText() {
  return "usage: vornplayer [OPTIONS] [GAME_FOLDER [FOLDER|ARCHIVE ...]]\n"
         "       vornplayer /config\n"
         "Plays a game; without a folder, the game beside the executable.\n"
         "  --headless              no window, no sound device; the clock advances --frame-ms per frame\n"
         "  --frames N              stop after frame N, with the normal shutdown\n"
         "  --frame-ms MS           the headless clock step (default 15, 1..299)\n"
         "  --input FILE            scripted input, one event a line: FRAME EVENT ARGS\n"
         "  --answer WORD[,WORD..]  what dialogs answer in headless mode (ok, yes, no, cancel), one\n"
         "                          word per dialog in order, the last repeating\n"
         "  --screenshot N:FILE.png the presented screen after frame N (repeatable)\n"
         "  --trace FILE            the script trace, one line per command\n"
         "  --dump-vars FILE        at exit, every script-visible variable\n"
         "  --seed N                seed of every random generator\n"
         "  --record-audio FILE.wav everything the mixers produced, 44.1 kHz 16-bit stereo\n"
         "  --date YYYY-MM-DDTHH:MM:SS  where the scripts' date and time start (headless default\n"
         "                          2000-01-01T00:00:00); they advance with the engine's clock\n"
         "  --depth 15|16|32        the headless display's depth (default 32)\n"
         "  --fullscreen            start in full screen\n"
         "  --integer-scale         scale the game by whole multiples only (sharp pixels)\n"
         "  --renderer software|gpu how the window draws (default: gpu only where a GPU is)\n"
         "  --version               the player's version\n"
         "  --config, /config       the runtime settings dialog\n"
         "  --help                  this text\n";
}

std::string VersionText() { return std::string("vornplayer ") + VORN_VERSION + "\n"; }

}  // namespace vorn
