#include "core/screenshot.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/result_names.h"
#include "core/settings.h"
#include "core/view.h"
#include "graphics/d3d_application.h"
#include "platform/file_ops.h"
#include "platform/files/disk_path.h"
#include "platform/files/mbcs.h"
#include "platform/files/regular_file.h"
#include "platform/gpu/d3dx_texture.h"

namespace {

struct CaptureFormatRow {
  int value;
  DWORD fileFormat;
  const char* extension;
};
constexpr CaptureFormatRow kFormats[] = {
    {0, D3DXIFF_BMP, ".bmp"}, {1, D3DXIFF_JPG, ".jpg"}, {3, D3DXIFF_PNG, ".png"},
    {4, D3DXIFF_DDS, ".dds"}, {6, D3DXIFF_DIB, ".dib"},
};

const CaptureFormatRow& RowOf(int captureFormat) {
  for (const auto& row : kFormats)
    if (row.value == captureFormat) return row;
  return kFormats[1];
}

// The file-name part already has an extension.
bool HasExtension(const std::string& path) {
  return std::strchr(path.c_str() + platform::FileNameOffset932(path), '.') != nullptr;
}

}  // namespace

std::string UnusedScreenshotPath(const std::string& path) {
  auto taken = [](const std::string& p) {
    auto native = platform::DiskPathFor(p);
    std::error_code ec;
    return native && std::filesystem::exists(*native, ec);
  };
  if (path.empty() || !taken(path)) return path;
  const std::size_t dot = path.rfind('.');
  const std::string stem = path.substr(0, dot), extension = path.substr(dot);
  for (int n = 2; n < 1000; ++n) {
    std::string next = stem + "_" + std::to_string(n) + extension;
    if (!taken(next)) return next;
  }
  return path;
}

int ScreenshotFileFormat(int captureFormat) { return static_cast<int>(RowOf(captureFormat).fileFormat); }
const char* ScreenshotExtension(int captureFormat) { return RowOf(captureFormat).extension; }

std::string ScreenshotPath(const char* name, const std::tm& localTime, int captureFormat) {
  std::string path;
  if (name && *name) {
    path = name;
  } else {
    const char* folder = GetResourcePath(5, "ss");
    if (!*folder) return {};
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "\\%02d%02d%02d_%02d%02d%02d", localTime.tm_year % 100, localTime.tm_mon + 1,
                  localTime.tm_mday, localTime.tm_hour, localTime.tm_min, localTime.tm_sec);
    path = std::string(folder) + stamp;
  }
  if (!HasExtension(path)) path += ScreenshotExtension(captureFormat);
  return path;
}

namespace {

// One screenshot between reading the view and writing its file.
struct ScreenshotJob {
  std::string path;    // engine path, for the log and the caller
  std::string native;  // the file on the disk
  DWORD fileFormat = 0;
  platform::gpu::SurfacePicture picture;
};

// Makes the screenshot's path, empties its file (so an unwritable folder fails before any
// encoding) and reads the view from the render target; false (logged) when it cannot be taken.
bool ReadScreenshot(const char* name, ScreenshotJob* job) {
  if (!g_d3dApp || !g_d3dApp->device) return false;
  IDirect3DSurface9* target = nullptr;
  HRESULT hr = g_d3dApp->device->GetRenderTarget(0, &target);
  if (FAILED(hr)) {
    LogPrint("%s: %s", "TakeScreenshot", ResultName(hr));
    return false;
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int format = g_Settings.CaptureFormat;
  job->path = ScreenshotPath(name, local, format);
  if (!name || !*name) job->path = UnusedScreenshotPath(job->path);
  auto native = platform::DiskPathFor(job->path);
  const int error = !native                              ? EINVAL
                    : platform::MakeParentFolders(*native) ? platform::WriteRegularFile(*native, nullptr, 0)
                                                           : errno;
  bool ok = error == 0;
  if (ok) {
    job->native = *native;
    job->fileFormat = static_cast<DWORD>(ScreenshotFileFormat(format));
    // The view as far as it lies on the target (a view from a mode change still in progress).
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    RECT view = CurrentView().rect;
    view.right = std::min<LONG>(view.right, static_cast<LONG>(desc.Width));
    view.bottom = std::min<LONG>(view.bottom, static_cast<LONG>(desc.Height));
    hr = platform::gpu::ReadSurfacePicture(target, &view, &job->picture);
    ok = SUCCEEDED(hr);
    if (!ok) {
      LogPrint("%s: %s \"%s\"", "TakeScreenshot", ResultName(hr), job->path.c_str());
      std::remove(native->c_str());  // no empty picture left behind
    }
  } else {
    LogPrint("%s: cannot write \"%s\" (%s)", "TakeScreenshot", job->path.c_str(),
             platform::FileErrorText(error).c_str());
  }
  target->Release();
  return ok;
}

// Encodes the picture into its file; false (logged, the file removed) when that fails.
bool WriteScreenshot(ScreenshotJob job) {
  const std::vector<std::uint8_t> bytes = platform::gpu::EncodeSurfacePicture(job.fileFormat, std::move(job.picture));
  const int error = bytes.empty() ? 0 : platform::WriteRegularFile(job.native, bytes.data(), bytes.size());
  const bool ok = !bytes.empty() && error == 0;
  if (!ok) {
    if (error != 0)
      LogPrint("%s: %s \"%s\" (%s)", "TakeScreenshot", ResultName(E_FAIL), job.path.c_str(),
               platform::FileErrorText(error).c_str());
    else
      LogPrint("%s: %s \"%s\"", "TakeScreenshot", ResultName(E_FAIL), job.path.c_str());
    std::remove(job.native.c_str());  // no empty or cut picture left behind
  }
  return ok;
}

// The screenshot being encoded on a worker; the program's end waits for it.
struct ScreenshotWriter {
  std::thread thread;
  ~ScreenshotWriter() {
    if (thread.joinable()) thread.join();
  }
};

ScreenshotWriter& TheScreenshotWriter() {
  static ScreenshotWriter writer;
  return writer;
}

}  // namespace

bool TakeScreenshot(char* name, std::size_t size) {
  ScreenshotJob job;
  if (!ReadScreenshot(name, &job)) return false;
  const std::string path = job.path;
  if (!WriteScreenshot(std::move(job))) return false;
  if (name && size && !*name) {
    std::snprintf(name, size, "%s", path.c_str());
  }
  return true;
}

bool StartScreenshot(std::string* path) {
  WaitForScreenshots();
  ScreenshotJob job;
  if (!ReadScreenshot(nullptr, &job)) return false;
  if (path) *path = job.path;
  auto pending = std::make_shared<ScreenshotJob>(std::move(job));
  try {
    TheScreenshotWriter().thread = std::thread([pending] { WriteScreenshot(std::move(*pending)); });
  } catch (const std::system_error&) {
    return WriteScreenshot(std::move(*pending));  // no thread: written now
  }
  return true;
}

void WaitForScreenshots() {
  ScreenshotWriter& writer = TheScreenshotWriter();
  if (writer.thread.joinable()) writer.thread.join();
}
