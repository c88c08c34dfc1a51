// A desktop's folders of its own for the GUI and desktop tests: HOME and every
// XDG folder point into a scratch folder, so that neither the viewers, settings
// and applications of the machine nor those of the person running the tests
// take part. Stand-in programs (a PDF viewer among them) record what they were
// started with instead of showing it.
//
// GLib reads the XDG folders once per process: a test that asks GIO for a
// viewer makes one ScratchDesktop for the whole process (a suite's set-up), or
// runs the launch in a child process of its own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/ScratchDir.h"

namespace fm::test {

class ScratchDesktop {
 public:
  // Points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_DATA_DIRS, XDG_CONFIG_DIRS,
  // XDG_CACHE_HOME and XDG_RUNTIME_DIR at folders of its own (HOME holding an
  // empty Documents), forgets XDG_CURRENT_DESKTOP, puts its stand-in programs
  // first on PATH; gives every variable back when it goes.
  ScratchDesktop();
  ~ScratchDesktop();
  ScratchDesktop(const ScratchDesktop&) = delete;
  ScratchDesktop& operator=(const ScratchDesktop&) = delete;

  std::filesystem::path Home() const { return scratch_ / "home"; }
  std::filesystem::path Config() const { return scratch_ / "config"; }
  std::filesystem::path Applications() const { return scratch_ / "data" / "applications"; }

  // A stand-in program on PATH under name: it records its first argument in
  // Record(who), whole once it is there (written aside, then renamed).
  void Program(const std::string& name, const std::string& who) const;
  // A desktop entry running the program name, for the MIME types listed.
  void Entry(const std::string& entry, const std::string& name,
             const std::string& mime_types) const;
  // A PDF viewer: a stand-in program who and its entry who.desktop.
  void Viewer(const std::string& who) const;
  // The desktop's PDF applications in this order (the list of mimeinfo.cache).
  void Handlers(const std::string& list) const;
  // The user's chosen PDF application (mimeapps.list); nullopt: none.
  void UserDefault(const std::optional<std::string>& entry) const;

  std::filesystem::path Record(const std::string& who) const {
    return scratch_ / (who + ".started");
  }
  // What the stand-in who was started with, waiting for it a generous while;
  // "" when it was not started.
  std::string Started(const std::string& who) const;
  // Waits until no stand-in program of this desktop runs any more; false when
  // one still ran after a generous while.
  bool StandInsEnded() const;

 private:
  const ScratchDir scratch_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace fm::test
