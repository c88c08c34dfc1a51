// The XDG folders and stand-in programs of a scratch desktop.
#include "support/ScratchDesktop.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace fm::test {

namespace fs = std::filesystem;
using std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr auto kGenerousWhile = 20s;

std::optional<std::string> Get(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

ScratchDesktop::ScratchDesktop() {
  const std::string bin = (scratch_ / "bin").string();
  const std::string path = Get("PATH").value_or("/usr/bin:/bin");
  const std::pair<const char*, std::string> folders[] = {
      {"HOME", Home().string()},
      {"XDG_DATA_HOME", (scratch_ / "data").string()},
      {"XDG_CONFIG_HOME", Config().string()},
      {"XDG_DATA_DIRS", (scratch_ / "system" / "data").string()},
      {"XDG_CONFIG_DIRS", (scratch_ / "system" / "config").string()},
      {"XDG_CACHE_HOME", (scratch_ / "cache").string()},
      {"XDG_RUNTIME_DIR", (scratch_ / "runtime").string()},
  };
  for (const auto& [name, folder] : folders) {
    fs::create_directories(folder);
    saved_.emplace_back(name, Get(name));
    ::setenv(name, folder.c_str(), 1);
  }
  // The runtime folder is the user's alone, or programs refuse it.
  fs::permissions(scratch_ / "runtime", fs::perms::owner_all);
  fs::create_directories(Home() / "Documents");
  fs::create_directories(Applications());
  fs::create_directories(bin);
  saved_.emplace_back("XDG_CURRENT_DESKTOP", Get("XDG_CURRENT_DESKTOP"));
  ::unsetenv("XDG_CURRENT_DESKTOP");
  saved_.emplace_back("PATH", Get("PATH"));
  ::setenv("PATH", (bin + ":" + path).c_str(), 1);
}

ScratchDesktop::~ScratchDesktop() {
  StandInsEnded();
  for (const auto& [name, value] : saved_) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
}

void ScratchDesktop::Program(const std::string& name, const std::string& who) const {
  const fs::path script = scratch_ / "bin" / name;
  const std::string record = Record(who).string();
  std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record << ".$$' && mv '" << record
                        << ".$$' '" << record << "'\n";
  fs::permissions(script, fs::perms::owner_all);
}

void ScratchDesktop::Entry(const std::string& entry, const std::string& name,
                           const std::string& mime_types) const {
  std::ofstream(Applications() / entry)
      << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << name << " %f\n"
      << (mime_types.empty() ? "" : "MimeType=" + mime_types + "\n");
}

void ScratchDesktop::Viewer(const std::string& who) const {
  Program(who, who);
  Entry(who + ".desktop", who, "application/pdf;");
}

void ScratchDesktop::Handlers(const std::string& list) const {
  std::ofstream(Applications() / "mimeinfo.cache")
      << "[MIME Cache]\napplication/pdf=" << list << "\n";
}

void ScratchDesktop::UserDefault(const std::optional<std::string>& entry) const {
  fs::remove(Config() / "mimeapps.list");
  if (entry) {
    std::ofstream(Config() / "mimeapps.list")
        << "[Default Applications]\napplication/pdf=" << *entry << "\n";
  }
}

std::string ScratchDesktop::Started(const std::string& who) const {
  const auto deadline = steady_clock::now() + kGenerousWhile;
  while (!fs::exists(Record(who)) && steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  std::ifstream in(Record(who));
  return {std::istreambuf_iterator<char>(in), {}};
}

bool ScratchDesktop::StandInsEnded() const {
  // GIO starts a program through its helper, which passes the entry's file on
  // in GIO_LAUNCHED_DESKTOP_FILE, from the moment GIO returns from starting it.
  const std::string launched = "GIO_LAUNCHED_DESKTOP_FILE=" + Applications().string() + "/";
  const auto running = [&] {
    std::error_code error;
    for (const auto& process : fs::directory_iterator("/proc", error)) {
      std::ifstream in(process.path() / "environ");
      const std::string environment{std::istreambuf_iterator<char>(in), {}};
      if (environment.find(launched) != std::string::npos) return true;
    }
    return false;
  };
  // A process in the middle of an exec (the helper becoming the stand-in, the
  // stand-in's shell becoming its last command) shows no environment for an
  // instant: only a quiet spell of several looks in a row means all ended.
  const auto deadline = steady_clock::now() + kGenerousWhile;
  for (int quiet = 0; quiet < 5;) {
    if (steady_clock::now() > deadline) return false;
    quiet = running() ? 0 : quiet + 1;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

}  // namespace fm::test
