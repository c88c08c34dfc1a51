// Asking the person at the terminal for a passphrase without showing it.
// Seam: backends in platform/linux/, platform/win32/.
#pragma once

#include <optional>
#include <string>

namespace fm {

// Writes prompt to the controlling terminal, reads one line from it with echo
// off (echo is restored, also on error) and returns it without its line end.
// Empty when the process has no terminal or reading fails.
std::optional<std::string> ReadPassphraseFromTerminal(const std::string& prompt);

}  // namespace fm
