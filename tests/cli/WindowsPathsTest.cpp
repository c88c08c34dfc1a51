// Paths as Windows writes them, in every message that names one: the saved
// report's, validate's lines, the signing identity's. A backslash is shown
// once; what could turn the text around is still escaped.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/JobRequest.h"
#include "app/Texts.h"
#include "cli/CommandSigning.h"
#include "cli/CommandValidate.h"
#include "cli/ExitStatus.h"
#include "identity/SigningIdentity.h"
#include "report/SaveReport.h"
#include "support/ScratchDir.h"
#include "support/ScriptedUserServices.h"
#include "support/SealTestDocument.h"

namespace fm {
namespace {

namespace fs = std::filesystem;

const struct {
  const char* what;
  std::string folder;  // under the scratch folder, C:\users\...\Temp\...
  std::string shown;   // the folder as the messages show it
} kFolders[] = {
    {"plain", "Reports", "Reports"},
    {"a space and Cyrillic", "Отчёты за май", "Отчёты за май"},
    {"a right-to-left override", "b\u202Efdp.exe", "b\\342\\200\\256fdp.exe"},
};

TEST(WindowsPaths, ShownOnceInTheSaveValidateAndSigningMessages) {
  const test::ScratchDir scratch;
  const std::string base = scratch.path().string();
  ASSERT_EQ(base.substr(1, 2), ":\\") << base;
  const TsiLang texts{WorkerFrmTexts(), kEnglish};
  const auto bytes = test::MakeSealedDocument();
  for (const auto& c : kFolders) {
    SCOPED_TRACE(c.what);
    const std::string folder = base + "\\" + c.folder;
    const std::string path = folder + "\\a.pdf", shown = base + "\\" + c.shown + "\\a.pdf";
    fs::create_directory(fs::u8path(folder));

    // Saved with no viewer to open it: the message says where.
    test::ScriptedUserServices user;
    user.viewer_available = false;
    TSaveDialog dialog;
    ReportTarget target;
    target.kind = ReportTarget::Kind::kPath;
    target.path = path;
    EXPECT_EQ(SaveSealedBytes(bytes, dialog, user, texts, target).status,
              SaveOutcome::Status::kSaved);
    EXPECT_EQ(user.messages, std::vector<std::string>{"The report was saved as " + shown +
                                                      ". Open it with a PDF viewer."});

    // validate's lines, the same to a pipe or a terminal; and for a missing file.
    std::ostringstream out, err;
    JobRequest validate = ValidateRequest({{path}, {folder + "\\none.pdf"}});
    validate.show_result = false;  // as frostmark-cli asks
    EXPECT_EQ(cli::RunValidate(validate, {}, out, err), cli::kExitInvalid);
    EXPECT_EQ(out.str(), shown + ": Validation successfull!\n" + base + "\\" + c.shown +
                             "\\none.pdf: The report is invalid!\n");
    EXPECT_EQ(err.str(), base + "\\" + c.shown + "\\none.pdf: not found\n");

    // The signing identity's place, when one is there already.
    cli::SigningContext context{folder + "\\signing", 1797000000, {}};
    cli::SigningOptions create;
    create.action = cli::SigningAction::kCreate;
    create.subject = "CN=Cold room 3";
    ASSERT_EQ(cli::RunSigning(create, context, out, err), cli::kExitOk) << err.str();
    err.str("");
    EXPECT_EQ(cli::RunSigning(create, context, out, err), cli::kExitNotWritten);
    EXPECT_EQ(
        err.str().rfind(
            "a signing identity is already set up (" + base + "\\" + c.shown + "\\signing\\", 0),
        0u)
        << err.str();
  }
}

}  // namespace
}  // namespace fm
