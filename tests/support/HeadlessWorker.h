// Runs one worker to its end on a headless window thread, as the command line
// does, with the program's texts and logo and a pinned locale and clock.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/LogoPicture.h"
#include "app/Texts.h"
#include "app/Worker.h"
#include "support/FixedLocaleClock.h"

namespace fm::test {

struct WorkerOutcome {
  int result_code = -1;
  SaveOutcome report;
};

// user answers the worker's questions; hid is the bus of the device job (none:
// no indicator can be found); param1 the first command-line argument.
inline WorkerOutcome RunWorker(UserServices& user, HidBus* hid, const std::string& param1 = {}) {
  HeadlessWindowThread loop;
  const TsiLang texts(WorkerFrmTexts(), kEnglish);
  FixedLocaleClock clock;
  const TBitmap logo = LoadLogoPicture();
  TSaveDialog save_dialog = MakeReportSaveDialog();
  WorkerEnvironment environment;
  environment.param1 = param1;
  environment.window = &loop;
  environment.texts = &texts;
  environment.user = &user;
  environment.clock = &clock;
  environment.hid = hid;
  environment.logo = &logo;
  environment.save_dialog = &save_dialog;
  TWorker worker(environment);
  RunHeadless(worker, loop);
  EXPECT_FALSE(worker.FatalException());
  EXPECT_EQ(worker.device, nullptr);  // the device object is gone by the end
  return {worker.result_code, worker.report};
}

}  // namespace fm::test
