// Where the game data lies: the base folder and the archives to register with the virtual
// file manager, found from the command line as the entry rules say. Also checks that the
// folders and files named on the command line exist.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/native.h"

namespace vorn {

struct GameSources {
  std::string baseFolder;             // with a trailing '/'
  std::vector<std::string> archives;  // in registration order
};

// Without arguments: the executable's folder, and the executable itself when it ends with
// an appended archive ("vz"). With arguments: the first is the base folder, or, when it is an
// archive file, the folder that holds it; for each argument in order, its game.dat (any case)
// when present, and the argument itself when it is an archive file. Raises EVornError when
// the first argument is neither a folder nor an archive, or another one is missing.
GameSources FindGameSources(const std::vector<std::string>& args, const std::string& exeFolder,
                            const std::string& exePath);

// A file that holds a game archive: an archive appended to a player ("vz" at its end) or a
// stand-alone one ("vf" at its start).
bool LooksLikeGameArchive(const std::string& path);

// The folder whose game this run plays, canonical: the single-instance rule is keyed by it.
std::string InstanceFolder(const std::vector<std::string>& args, const std::string& exeFolder);

// The lock file for a folder in the user's runtime folder (never inside the game folder).
std::string InstanceLockPath(const std::string& canonicalFolder);
// Takes the single-instance lock of a folder: null when another player holds it. Lock files
// that players killed before their end left behind are cleared away, so none piles up.
// Raises EVornError when the runtime folder or the lock file cannot be used.
std::unique_ptr<FileLock> AcquireInstanceLock(const std::string& canonicalFolder);

}  // namespace vorn
