// Modal message boxes. Engine texts arrive as CP932 and are converted here; the player's own
// messages (native paths, system errors) are UTF-8 and go through ShowText as they are.
#pragma once

#include <string>
#include <vector>

namespace vorn {

enum class DialogIcon { Information, Warning, Error, Question };
enum class DialogButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class DialogAnswer { Ok, Cancel, Yes, No };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows a modal box with engine texts (CP932) and returns the button chosen. Main thread.
  DialogAnswer Show(const std::string& textCp932, const std::string& captionCp932, DialogIcon icon,
                    DialogButtons buttons);
  // The same with UTF-8 texts. Always returns one of the given buttons: closing the box, or a
  // stop request while it is up, counts as ClosingAnswer(buttons).
  virtual DialogAnswer ShowText(const std::string& textUtf8, const std::string& captionUtf8,
                                DialogIcon icon, DialogButtons buttons) = 0;
};

// The buttons of a box in order, each with its label (UTF-8; Japanese labels when the user's
// language is Japanese). The first is the default button.
struct DialogChoice {
  DialogAnswer answer;
  const char* label;
};
std::vector<DialogChoice> DialogChoices(DialogButtons buttons, bool japanese);

// Maps a wanted answer onto the buttons a box has: yes and ok count as the same choice,
// no and cancel too; a box without the wanted choice answers with its first button.
DialogAnswer FitAnswer(DialogAnswer wanted, DialogButtons buttons);
// The answer of a box closed without choosing: Cancel, or No when there is no Cancel, or OK
// for a box with OK alone.
DialogAnswer ClosingAnswer(DialogButtons buttons);

}  // namespace vorn
