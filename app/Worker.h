// TWorker: the thread that runs the program's one job as the request asks
// (validate reports, or read the indicator and make a report or hand its blocks
// back) and leaves the outcome, whose result code (app/ResultCode.h) becomes at
// most one message.
#pragma once

#include <optional>

#include "app/JobOutcome.h"
#include "app/JobRequest.h"
#include "cms/CadesSignature.h"
#include "platform/Bitmap.h"
#include "platform/LocaleClock.h"
#include "platform/Thread.h"
#include "platform/UserServices.h"
#include "platform/siLang.h"

namespace fm {

class HidBus;
class TDevice;

// What the worker works with. Everything but request and hid is used on the
// window thread only, inside the worker's window-thread jobs.
struct WorkerEnvironment {
  WindowThread& window;       // where window-thread jobs run
  const TsiLang& texts;       // siLang_WorkerFrm
  UserServices& user;         // message box, save dialog, viewer
  const LocaleClock& clock;   // the user's locale and the clock
  const TBitmap& logo;        // the vendor logo (LogoFrm's Image1)
  TSaveDialog& save_dialog;   // the report's save dialog (LogoFrm's SaveDialog1)
  HidBus* hid = nullptr;      // the indicator's bus (real or simulated); none: no indicator
  const JobRequest& request;  // what the front end asked for
};

class TWorker final : public TThread {
 public:
  // Does not start the thread: the creator calls Start().
  explicit TWorker(WorkerEnvironment& environment);
  ~TWorker() override;

  // What came of the run, complete once the thread has ended (error aside: the
  // job adds the error that ended the thread).
  JobOutcome outcome;

 protected:
  void Execute() override;

 private:
  // Reads the indicator; leaves the result code and, when all went well, runs
  // the report job or keeps the blocks.
  void DeviceJob();

  // Runs on the worker thread: it touches no window, and reading a large file
  // must not stop the window (and its busy ring) for as long.
  void ValidateReports();

  // Loads the signing identity the request asks for; false (and the failure
  // set) when one is stored but cannot be used. A simulated indicator's report
  // is never signed: its identity is not loaded (a broken one does not stop it).
  bool LoadSigner();

  // Window-thread jobs.
  void ComposeReport();
  void ShowResultMessage();

  WorkerEnvironment& env_;
  // The device object of a device job, while DeviceJob owns it; the report job
  // reads its blocks through here.
  TDevice* device_ = nullptr;
  // The verdict box's lines below each verdict (VerdictDetails), in the order
  // of outcome.verdicts.
  // What each verdict box shows, made off the window thread.
  struct VerdictBox {
    std::string text;
    VerdictMark mark = VerdictMark::kInvalid;
    std::string details;
  };
  std::vector<VerdictBox> verdict_boxes_;
  std::optional<SigningKey> signer_;  // what the report is signed with; none: unsigned
  // A signing identity is stored, but the indicator is simulated: the report
  // is made unsigned, and the user told why.
  bool simulated_unsigned_ = false;
  // The time-stamping authority the signer's reports ask (none: no
  // timestamp), or why its URL cannot be used.
  std::optional<std::string> timestamp_url_;
  std::optional<std::string> meaning_;  // the identity's meaning of its signatures, if set
  std::string timestamp_url_problem_;
  bool open_denied_ = false;      // the indicator could not be opened for lack of permission
  bool hid_unavailable_ = false;  // the HID service did not start (Init failed)
};

}  // namespace fm
