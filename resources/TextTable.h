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

std::span<const TextTableEntry> WorkerFrmTexts();

}  // namespace fm
