// TWorker: the thread that decides and runs the program's one job (validate the
// report named on the command line, or read the indicator and make a report),
// and leaves a result code (app/ResultCode.h) that becomes at most one message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/ResultCode.h"
#include "platform/Bitmap.h"
#include "platform/LocaleClock.h"
#include "platform/Thread.h"
#include "platform/UserServices.h"
#include "platform/siLang.h"
#include "report/SaveReport.h"

namespace fm {

class HidBus;
class TDevice;

// What the worker works with. Everything but hid, report_to_validate and indicator_serial is used
// on the window thread only, inside the worker's window-thread jobs.
struct WorkerEnvironment {
  WindowThread& window;            // where window-thread jobs run
  const TsiLang& texts;            // siLang_WorkerFrm
  UserServices& user;              // message box, save dialog, viewer
  const LocaleClock& clock;        // the user's locale and the clock
  const TBitmap& logo;             // the vendor logo (LogoFrm's Image1)
  TSaveDialog& save_dialog;        // the report's save dialog (LogoFrm's SaveDialog1)
  HidBus* hid = nullptr;           // the indicator's bus (real or simulated); none: no indicator
  std::string report_to_validate;  // the report named on the command line, or empty
  // The HID serial-number string of the indicator to read; none: the first found.
  std::optional<std::string> indicator_serial;
};

class TWorker final : public TThread {
 public:
  // Does not start the thread: the creator calls Start().
  explicit TWorker(WorkerEnvironment& environment);
  ~TWorker() override;

  bool valid = false;
  std::int32_t result_code = 0;
  // The device object of a device job, while DeviceJob owns it; the report job
  // reads its blocks through here.
  TDevice* device = nullptr;

  // How the report job ended: saved (and where), cancelled, or not written.
  SaveOutcome report;

 protected:
  void Execute() override;

 private:
  // Reads the indicator; leaves result_code and, when all went well, runs the
  // report job.
  void DeviceJob();

  // Runs on the worker thread: it touches no window, and reading a large file
  // must not stop the window (and its busy ring) for as long.
  void ValidateReport();

  // Window-thread jobs.
  void ComposeReport();
  void ShowResultMessage();

  WorkerEnvironment& env_;
  bool open_denied_ = false;  // the indicator could not be opened for lack of permission
};

}  // namespace fm
