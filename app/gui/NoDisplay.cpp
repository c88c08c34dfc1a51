// Qt ends a program that finds no display with a fatal message and abort();
// a message handler of our own answers that message before Qt aborts.
#include "app/gui/NoDisplay.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "cmdline/GuiUsage.h"

namespace fm {
namespace {

// A message Qt gave while the guard held them back. The context's strings are
// Qt's own literals (file, function, category), which outlive the guard.
struct HeldMessage {
  QtMsgType type;
  const char* file;
  int line;
  const char* function;
  const char* category;
  QString text;
};

// Qt's message handler is a plain function, so what it needs is kept here,
// set by the one guard a program makes before its application.
struct GuardState {
  std::mutex lock;
  const char* program = nullptr;
  std::function<int()> usage_status;
  QtMessageHandler previous = nullptr;
  std::vector<HeldMessage> held;
};
GuardState& State() {
  static GuardState state;
  return state;
}

void HandleStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  GuardState& state = State();
  std::lock_guard<std::mutex> lock(state.lock);
  if (type == QtFatalMsg) {
    if (const int status = state.usage_status ? state.usage_status() : 0; status != 0) {
      std::fflush(stderr);
      std::_Exit(status);
    }
    std::fprintf(stderr, "%s\n", NoDisplayMessage(state.program).c_str());
    std::fflush(stderr);
    std::_Exit(kExitNoDisplay);
  }
  state.held.push_back(
      {type, context.file, context.line, context.function, context.category, text});
}

}  // namespace

std::string NoDisplayMessage(const char* program) {
  const QByteArray display = qgetenv("DISPLAY");
  const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
  std::string where;
  if (display.isEmpty() && wayland.isEmpty()) {
    where = "no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set)";
  } else {
    where = "cannot show a window on the display \"" +
            (display.isEmpty() ? wayland : display).toStdString() + "\"";
  }
  return std::string(program) + ": " + where +
         "; to check a report without one: frostmark-cli validate FILE";
}

NoDisplayGuard::NoDisplayGuard(const char* program, std::function<int()> usage_status) {
  GuardState& state = State();
  std::lock_guard<std::mutex> lock(state.lock);
  state.program = program;
  state.usage_status = std::move(usage_status);
  state.held.clear();
  state.previous = qInstallMessageHandler(HandleStartupMessage);
}

NoDisplayGuard::~NoDisplayGuard() {
  GuardState& state = State();
  std::vector<HeldMessage> held;
  {
    std::lock_guard<std::mutex> lock(state.lock);
    qInstallMessageHandler(state.previous);
    state.usage_status = nullptr;
    held.swap(state.held);
  }
  for (const HeldMessage& message : held) {
    const QMessageLogContext context(message.file, message.line, message.function,
                                     message.category);
    qt_message_output(message.type, context, message.text);
  }
}

}  // namespace fm
