// The main window's two-language text table, compiled into the program: every
// text the user sees, by key ("IDS_" and a number). platform/siLang.h looks
// texts up in it; app/Texts.h names its languages.
#pragma once

#include <span>

namespace fm {

struct TextTableEntry {
  const char* key;
  const char* language1;  // Russian, UTF-8
  const char* language2;  // English, UTF-8
};

// The whole table: the texts of every platform and this platform's own.
std::span<const TextTableEntry> WorkerFrmTexts();

// This platform's own texts (backends: linux/PlatformTexts.cpp,
// win32/PlatformTexts.cpp), so that no program carries advice or folders of
// another system.
std::span<const TextTableEntry> PlatformTexts();

}  // namespace fm
