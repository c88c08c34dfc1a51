// The desktop's PDF applications through GIO's GAppInfo.
#include "platform/PdfViewer.h"

#include <gio/gio.h>

#include <filesystem>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace fm {
namespace {

constexpr const char* kPdfType = "application/pdf";

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using AppInfo = std::unique_ptr<GAppInfo, GObjectUnref>;

// Takes the list and the references it holds.
void AppendApps(GList* list, std::vector<AppInfo>& apps) {
  for (GList* item = list; item; item = item->next) {
    apps.emplace_back(static_cast<GAppInfo*>(item->data));
  }
  g_list_free(list);
}

// The desktop's PDF applications in its order: the default (the user's
// choice, else the first one registered), the recommended ones, then the rest.
std::vector<AppInfo> PdfApplications() {
  std::vector<AppInfo> apps;
  if (GAppInfo* preferred = g_app_info_get_default_for_type(kPdfType, FALSE)) {
    apps.emplace_back(preferred);
  }
  AppendApps(g_app_info_get_recommended_for_type(kPdfType), apps);
  AppendApps(g_app_info_get_all_for_type(kPdfType), apps);
  return apps;
}

// An entry of ours under any name: ours by its file name, or a copy (e.g. one
// GNOME writes when the user chose it under "Open With") by the program it runs.
bool IsOurs(GAppInfo* app) {
  const char* id = g_app_info_get_id(app);
  if (id && IsOwnDesktopEntry(id)) return true;
  const char* executable = g_app_info_get_executable(app);
  if (!executable) return false;
  const std::string program = std::filesystem::path(executable).filename().string();
  return program == "frostmark" || program == "frostmark-demo";
}

}  // namespace

bool IsOwnDesktopEntry(std::string_view entry) {
  return entry == "frostmark.desktop" || entry == "frostmark-demo.desktop";
}

bool LaunchPdfViewer(const std::string& path) {
  std::error_code error;
  const std::string absolute = std::filesystem::absolute(path, error).string();
  if (error) return false;
  GFile* file = g_file_new_for_path(absolute.c_str());
  GList files = {file, nullptr, nullptr};
  std::set<std::string> tried;
  bool launched = false;
  for (const AppInfo& app : PdfApplications()) {
    const char* id = g_app_info_get_id(app.get());
    if (IsOurs(app.get()) || (id && !tried.insert(id).second)) continue;
    GError* failure = nullptr;
    launched = g_app_info_launch(app.get(), &files, nullptr, &failure);
    if (failure) g_error_free(failure);
    if (launched) break;  // else the next one may start
  }
  g_object_unref(file);
  return launched;
}

std::future<bool> StartPdfViewer(const std::string& path) {
  std::packaged_task<bool()> task([path] { return LaunchPdfViewer(path); });
  std::future<bool> result = task.get_future();
  std::thread(std::move(task)).detach();
  return result;
}

}  // namespace fm
