// Shared rules for fitting a scripted or fallback answer to a box's buttons.
#include "platform/dialogs.h"

#include "resources/cp932.h"

namespace vorn {

// Converts both CP932 texts to UTF-8 first, so every backend implements only the UTF-8 ShowText.
DialogAnswer Dialogs::Show(const std::string& textCp932, const std::string& captionCp932,
                           DialogIcon icon, DialogButtons buttons) {
  return ShowText(Cp932ToUtf8(textCp932), Cp932ToUtf8(captionCp932), icon, buttons);
}

std::vector<DialogChoice> DialogChoices(DialogButtons buttons, bool japanese) {
  const DialogChoice ok{DialogAnswer::Ok, "OK"};
  // "キャンセル", "はい", "いいえ"
  const DialogChoice cancel{DialogAnswer::Cancel,
                            japanese ? "\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xB3\xE3\x82\xBB\xE3\x83\xAB" : "Cancel"};
  const DialogChoice yes{DialogAnswer::Yes, japanese ? "\xE3\x81\xAF\xE3\x81\x84" : "Yes"};
  const DialogChoice no{DialogAnswer::No, japanese ? "\xE3\x81\x84\xE3\x81\x84\xE3\x81\x88" : "No"};
  // The order of each list is the button order, so ok or yes always comes first.
  switch (buttons) {
    case DialogButtons::Ok: return {ok};
    case DialogButtons::OkCancel: return {ok, cancel};
    case DialogButtons::YesNo: return {yes, no};
    case DialogButtons::YesNoCancel: return {yes, no, cancel};
  }
  // Reached only for a value outside the four enumerators, for example one cast from an integer;
  // it then acts as an OK-only box.
  return {ok};
}

DialogAnswer FitAnswer(DialogAnswer wanted, DialogButtons buttons) {
  // Anything else (Cancel or No) is the negative choice; for example wanted No on an OkCancel box
  // gives Cancel.
  const bool positive = wanted == DialogAnswer::Ok || wanted == DialogAnswer::Yes;
  switch (buttons) {
    case DialogButtons::Ok:
      return DialogAnswer::Ok;
    case DialogButtons::OkCancel:
      return positive ? DialogAnswer::Ok : DialogAnswer::Cancel;
    case DialogButtons::YesNo:
      return positive ? DialogAnswer::Yes : DialogAnswer::No;
    case DialogButtons::YesNoCancel:
      // Only the three-button box keeps Cancel apart from No; wanted Cancel on a YesNo box gives
      // No.
      if (wanted == DialogAnswer::Cancel) return DialogAnswer::Cancel;
      return positive ? DialogAnswer::Yes : DialogAnswer::No;
  }
  return DialogAnswer::Ok;
}

DialogAnswer ClosingAnswer(DialogButtons buttons) {
  switch (buttons) {
    case DialogButtons::Ok:
      return DialogAnswer::Ok;
    case DialogButtons::YesNo:
      return DialogAnswer::No;
    case DialogButtons::OkCancel:
    case DialogButtons::YesNoCancel:
      return DialogAnswer::Cancel;
  }
  // Same out-of-range fallback as above, here answering Cancel.
  return DialogAnswer::Cancel;
}

}  // namespace vorn
