// What the media managers and items are given: the game's files, the sound output and its
// sound-buffer mixer, the player settings that choose the paths, a warning line for the
// user, and the engine state (game clock, quit flag).
#pragma once

#include <functional>
#include <string>

namespace vorn {

class AudioOutput;
class VoiceMixer;
class TVrFileManager;
struct EngineState;

struct MediaSettings {
  bool directSound = true;  // game.ini [Sound] DirectSound: false plays Ogg and wave through TWavOut
  int delayTime = 500;      // game.ini [Sound] DelayTime, already 100..500 in steps of 100
  bool useWmp = false;      // game.ini [Video] UseWMP
  std::string cdDrive;      // a CD device to use alone; empty: the first drive with tracks
};

struct MediaContext {
  TVrFileManager* files = nullptr;
  AudioOutput* output = nullptr;
  VoiceMixer* voices = nullptr;
  const EngineState* state = nullptr;
  MediaSettings settings;
  // One line on standard error (UTF-8 or engine text, as the caller has it).
  std::function<void(const std::string&)> warn;

  void Warn(const std::string& line) const {
    if (warn) warn(line);
  }
};

// The lower-cased extension of a name, with its dot ("" without one).
std::string LowerExtension(const std::string& name);

}  // namespace vorn
