// vorngale: the authors' tool for Gale pictures. Writes a frame (composed as the player shows
// it) or a layer as an RGBA PNG, makes a Gale picture from a PNG, and lists a picture's
// frames. Built on the player's own Gale reader and writer; output files are written whole
// or not at all.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "graphics/gale.h"
#include "graphics/gale_writer.h"
#include "graphics/picture_io.h"
#include "resources/cp932.h"
#include "resources/error.h"
#include "resources/file_stream.h"

namespace vorn {
namespace {

// Printed on stdout for --help and on stderr after every usage error.
const char kUsage[] =
    "usage: vorngale to-png GALE PNG [--frame N] [--layer L] [--key K]\n"
    "           frame N (from 0, default 0) composed as the player shows it, or layer L's own\n"
    "           pixels, as an 8-bit RGBA PNG; K is the image key scrambled pictures need\n"
    "       vorngale from-png PNG GALE [--version V] [--bits 8|15|16|24|32]\n"
    "                                  [--compression zlib|raw|jpeg] [--tile N]\n"
    "           a one-frame Gale picture (version 106, 24 bits, zlib, rows by default)\n"
    "       vorngale info GALE [--key K]\n"
    "           one line per frame: index, name, delay, width, height, bits, layers\n";

// A mistake in how the tool was called (exit status 2); damaged or unreadable files and
// failed writes are exit status 1.
struct UsageError : EVornError {
  using EVornError::EVornError;
};

// One parsed call. `files` holds the positional arguments in order; `options` maps each option
// name, with its leading "--", to its text, and each option appears at most once.
struct Command {
  std::string name;
  std::vector<std::string> files;
  std::map<std::string, std::string> options;
};

// For example, `to-png a.gal o.png --frame=2` gives files a.gal and o.png and the option --frame
// "2". The allowed list decides both which commands exist and which options each command accepts.
Command Parse(int argc, char** argv, const std::map<std::string, std::vector<std::string>>& allowed) {
  if (argc < 2) throw UsageError("no command");
  Command c;
  c.name = argv[1];
  auto known = allowed.find(c.name);
  if (known == allowed.end()) throw UsageError("unknown command " + c.name);
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    // An argument that does not start with "--", and a lone "--", are files; "-h" and "-1" are
    // files too unless they are the value of an option.
    if (arg.rfind("--", 0) != 0 || arg == "--") {
      c.files.push_back(arg);
      continue;
    }
    std::string value;
    const size_t eq = arg.find('=');
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    } else {
      if (i + 1 >= argc) throw UsageError("option " + arg + " needs a value");
      // The next argument is taken as the value whatever it looks like, so `--frame -1` reaches
      // Number as "-1".
      value = argv[++i];
    }
    bool ok = false;
    // The value is consumed before this check, so `--bits 8` to to-png is reported as a foreign
    // option, not as a stray file.
    for (const std::string& o : known->second) ok = ok || o == arg;
    if (!ok) throw UsageError("option " + arg + " is not one of " + c.name + "'s");
    if (c.options.count(arg)) throw UsageError("option " + arg + " given twice");
    c.options[arg] = value;
  }
  // Checked only after all options are read; info takes one file, the other commands take two.
  if (c.files.size() != (c.name == "info" ? 1u : 2u)) throw UsageError(c.name + ": wrong number of files");
  return c;
}

// Returns `fallback` when the option is absent. It rejects empty text, trailing characters,
// overflow (errno set by strtoll) and values outside [low, high]; strtoll does skip leading white
// space. For example, "12" passes for --bits here, and FromPng narrows it further.
int64_t Number(const Command& c, const std::string& option, int64_t fallback, int64_t low, int64_t high) {
  auto it = c.options.find(option);
  if (it == c.options.end()) return fallback;
  const std::string& text = it->second;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || v < low || v > high)
    throw UsageError("option " + option + ": expected a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", got \"" + text + "\"");
  return v;
}

// The image key: any 32-bit value, signed or not.
int32_t Key(const Command& c) {
  // Both "-1" and "4294967295" become the key -1, through the unsigned 32-bit value 0xFFFFFFFF.
  // Without --key, the key is 0.
  return static_cast<int32_t>(static_cast<uint32_t>(Number(c, "--key", 0, INT32_MIN, UINT32_MAX)));
}

// Every reading error names the file.
std::unique_ptr<FileStream> OpenInput(const std::string& path) {
  std::unique_ptr<FileStream> f;
  try {
    // TryOpen can throw or return null; both become an error prefixed with the path, such as
    // "missing.gal: cannot open the file".
    f = FileStream::TryOpen(path, FileStream::Mode::Read);
  } catch (const EVornError& e) {
    throw EVornError(path + ": " + e.what());
  }
  if (!f) throw EVornError(path + ": cannot open the file");
  return f;
}

void LoadGale(TGaleFrameList& list, const std::string& path) {
  std::unique_ptr<FileStream> f = OpenInput(path);
  try {
    // Any read error is prefixed with the path; a damaged file stops here, before any output is
    // written.
    list.LoadFromStream(*f, false, true, false);
  } catch (const EVornError& e) {
    throw EVornError(path + ": " + e.what());
  }
}

// A picture's pixel as red, green, blue through its own format (palette, 5-5-5, ...).
void Rgba(const TDIBSurface& s, const TDIBSurface* alpha, int64_t key, int y, uint8_t* row) {
  // Writes 4 bytes per pixel: red, green, blue, alpha. An alpha plane wins over any key; otherwise
  // a negative key means no pixel is transparent.
  for (int32_t x = 0; x < s.Width(); ++x, row += 4) {
    const uint32_t p = s.GetPixel(x, y);
    s.SplitPixel(p, row[0], row[1], row[2]);
    if (alpha) row[3] = static_cast<uint8_t>(alpha->GetPixel(x, y));
    else row[3] = key >= 0 && p == static_cast<uint32_t>(key) ? 0 : 255;
  }
}

int ToPng(const Command& c) {
  // Only the lower bound can be checked here; the frame count is known only after loading.
  const int64_t frameIndex = Number(c, "--frame", 0, 0, INT32_MAX);
  // Tracked separately because Number returns 0 both for "--layer 0" and for no --layer at all.
  const bool wantLayer = c.options.count("--layer") != 0;
  const int64_t layerIndex = Number(c, "--layer", 0, 0, INT32_MAX);
  TGaleFrameList list(Key(c));
  LoadGale(list, c.files[0]);
  // Thrown after the load as a UsageError, so an index past the end exits with status 2 and writes
  // nothing.
  if (frameIndex >= list.Count())
    throw UsageError("--frame " + std::to_string(frameIndex) + ": the picture has " + std::to_string(list.Count()) +
                     " frames");
  const TGaleFrame& f = list.Frame(static_cast<int>(frameIndex));
  const TDIBSurface* picture = &f.picture;
  // Without an alpha plane the transparent colour (a layer's key, else the frame's) is
  // transparent, as the player makes it when it loads the picture.
  int64_t key = f.transparentPixel;
  if (wantLayer) {
    if (layerIndex >= f.LayerCount())
      throw UsageError("--layer " + std::to_string(layerIndex) + ": frame " + std::to_string(frameIndex) + " has " +
                       std::to_string(f.LayerCount()) + " layers");
    const TGaleLayer& layer = *f.layers[static_cast<size_t>(layerIndex)];
    picture = &layer.picture;
    // A negative layer key means the layer has none, so the frame's transparent pixel stays in
    // use.
    if (layer.colorKey >= 0) key = layer.colorKey;
  }
  const TDIBSurface* alpha = picture->Alpha();
  std::vector<uint8_t> png = EncodePng(picture->Width(), picture->Height(), 4,
                                       [&](int y, uint8_t* row) { Rgba(*picture, alpha, key, y, row); });
  // Encoding is complete before anything touches the disk, and the write is atomic, so a failure
  // leaves no partial PNG.
  disk::WriteFileAtomic(c.files[1], png.data(), png.size());
  return 0;
}

int FromPng(const Command& c) {
  GaleWriteOptions o;
  o.version = static_cast<int32_t>(Number(c, "--version", 106, 0, 106));
  // Number allows 0..106, and this rejects 1..99, so only 0 and 100..106 remain.
  if (o.version != 0 && o.version < 100) throw UsageError("--version: 0 or 100..106");
  const int bits = static_cast<int>(Number(c, "--bits", 24, 8, 32));
  if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32) throw UsageError("--bits: 8, 15, 16, 24 or 32");
  if (auto it = c.options.find("--compression"); it != c.options.end()) {
    if (it->second == "zlib") o.compression = GaleCompression::Zlib;
    else if (it->second == "raw") o.compression = GaleCompression::Raw;
    else if (it->second == "jpeg") o.compression = GaleCompression::Jpeg;
    else throw UsageError("--compression: zlib, raw or jpeg");
  }
  // Without --tile the value is 0, meaning rows; an explicit "--tile 0" is rejected by the lower
  // bound of 1.
  const int32_t tile = static_cast<int32_t>(Number(c, "--tile", 0, 1, kMaxSurfaceDimension));
  o.tileWidth = o.tileHeight = tile;
  // These checks run before the PNG is opened; for example, `--version 101 --tile 8` fails here.
  if (o.version < 103 && (o.compression != GaleCompression::Zlib || tile > 0))
    throw UsageError("--version " + std::to_string(o.version) + " stores zlib rows only");
  if (o.compression == GaleCompression::Jpeg && bits == 8) throw UsageError("--compression jpeg needs 15 bits or more");

  TGaleFrameList list;
  TGaleFrame& f = list.AddFrame();
  TGaleLayer& layer = f.AddLayer();
  {
    // The scope closes the input file before the conversion and the write.
    std::unique_ptr<FileStream> in = OpenInput(c.files[0]);
    try {
      ReadPng(layer.picture, *in);
    } catch (const EVornError& e) {
      throw EVornError(c.files[0] + ": " + e.what());
    }
  }
  TDIBSurface& p = layer.picture;
  // A 32-bit PNG has an alpha channel: its top byte is copied into an alpha plane, and the colour
  // then drops to 24 bits.
  if (p.BitCount() == 32) {
    // The alpha channel becomes an alpha plane in use.
    p.EnsureAlpha();
    for (int32_t y = 0; y < p.Height(); ++y)
      for (int32_t x = 0; x < p.Width(); ++x) p.Alpha()->SetPixel(x, y, p.GetPixel(x, y) >> 24);
    p.ConvertDepth(24);
    layer.alphaInUse = true;
    // Checked only after the PNG is read, because only then is it known whether there is alpha;
    // nothing has been written yet.
    if (o.version == 0) throw UsageError("--version 0 cannot store the PNG's alpha channel");
  }
  p.ConvertDepth(bits, 256);
  // The alpha now lives in the plane, so the top byte of each 32-bit pixel is cleared.
  if (bits == 32) {
    // No colour lives in the top byte.
    for (int32_t y = 0; y < p.Height(); ++y)
      for (int32_t x = 0; x < p.Width(); ++x) p.SetPixel(x, y, p.GetPixel(x, y) & 0xFFFFFF);
  }
  // The frame's picture is composed from its single layer before writing.
  list.ComposeFrame(f);
  MemoryStream out;
  // Written to memory first, so a failing WriteGale leaves no file on disk.
  WriteGale(list, out, o);
  disk::WriteFileAtomic(c.files[1], out.Data().data(), out.Data().size());
  return 0;
}

// Converts a CP932 name to UTF-8 and escapes backslash, tab, newline and carriage return, so each
// frame stays on one tab-separated line; a name holding a tab prints as a backslash followed by t.
std::string Printable(const std::string& cp932) {
  std::string out;
  for (char ch : Cp932ToUtf8(cp932)) {
    if (ch == '\\') out += "\\\\";
    else if (ch == '\t') out += "\\t";
    else if (ch == '\n') out += "\\n";
    else if (ch == '\r') out += "\\r";
    else out += ch;
  }
  return out;
}

int Info(const Command& c) {
  TGaleFrameList list(Key(c));
  LoadGale(list, c.files[0]);
  std::string text;
  for (int i = 0; i < list.Count(); ++i) {
    const TGaleFrame& f = list.Frame(i);
    text += std::to_string(i) + "\t" + Printable(f.name) + "\t" + std::to_string(f.displayTime) + "\t" +
            std::to_string(f.Width()) + "\t" + std::to_string(f.Height()) + "\t" + std::to_string(f.BitCount()) +
            "\t" + std::to_string(f.LayerCount()) + "\n";
  }
  // Printed in one call after the loop; loading happens first, so a damaged file prints nothing to
  // stdout.
  std::fputs(text.c_str(), stdout);
  return 0;
}

int Run(int argc, char** argv) {
  // Help is given only when it is the sole argument; `vorngale --help x` reaches Parse and fails
  // as an unknown command.
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  Command c;
  try {
    c = Parse(argc, argv,
              {{"to-png", {"--frame", "--layer", "--key"}},
               {"from-png", {"--version", "--bits", "--compression", "--tile"}},
               {"info", {"--key"}}});
    if (c.name == "to-png") return ToPng(c);
    if (c.name == "from-png") return FromPng(c);
    // Parse accepts only the three listed commands, so any name that reaches this line is info.
    return Info(c);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "vorngale: %s\n%s", e.what(), kUsage);
    return 2;
  } catch (const std::exception& e) {
    // Damaged, unsupported or unreadable input, or an output that could not be written: the
    // message names the file.
    std::fprintf(stderr, "vorngale: %s\n", e.what());
    return 1;
  }
}

}  // namespace
}  // namespace vorn

int main(int argc, char** argv) { return vorn::Run(argc, argv); }
