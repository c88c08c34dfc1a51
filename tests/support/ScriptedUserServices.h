// User services for tests: messages are recorded, the save dialog answers as the
// test scripted it, opened documents are recorded instead of opened.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/UserServices.h"

namespace fm::test {

class ScriptedUserServices final : public UserServices {
 public:
  // The answers of the save dialog, one per Execute in order; nullopt cancels.
  // Without an answer left the dialog cancels.
  std::vector<std::optional<std::string>> save_answers;

  // What the open dialog answers (none: cancelled), and the title of each shown.
  std::vector<std::string> open_answer;
  std::vector<std::string> open_titles;

  std::vector<std::string> messages;
  std::vector<std::string> proposed_names;  // FileName at each Execute
  std::vector<std::string> opened;
  // What OpenDocument answers: whether a viewer took the document.
  bool viewer_available = true;
  // When not empty, the save dialog fails inside: ExecuteSaveDialog throws
  // std::runtime_error with this text.
  std::string save_dialog_error;

  void ShowMessage(const std::string& text) override { messages.push_back(text); }

  bool ExecuteSaveDialog(TSaveDialog& dialog) override {
    proposed_names.push_back(dialog.FileName);
    if (!save_dialog_error.empty()) throw std::runtime_error(save_dialog_error);
    if (save_answers.size() <= answered_ || !save_answers[answered_]) {
      ++answered_;
      return false;
    }
    dialog.FileName = *save_answers[answered_++];
    return true;
  }

  std::vector<std::string> ExecuteOpenDialog(const TOpenDialog& dialog) override {
    open_titles.push_back(dialog.Title);
    return open_answer;
  }

  bool OpenDocument(const std::string& path) override {
    opened.push_back(path);
    return viewer_available;
  }

 private:
  std::size_t answered_ = 0;
};

}  // namespace fm::test
