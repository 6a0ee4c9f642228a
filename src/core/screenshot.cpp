#include "core/screenshot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/result_names.h"
#include "core/settings.h"
#include "core/view.h"
#include "graphics/d3d_application.h"
#include "platform/file_ops.h"
#include "platform/files/disk_path.h"
#include "platform/files/mbcs.h"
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

bool TakeScreenshot(char* name, std::size_t size) {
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
  std::string path = ScreenshotPath(name, local, format);
  if (!name || !*name) path = UnusedScreenshotPath(path);
  // The file is made empty first, so an unwritable folder fails before any encoding.
  auto native = platform::DiskPathFor(path);
  bool ok = native && platform::MakeParentFolders(*native) && platform::TruncateFile(*native);
  if (ok) {
    // The view as far as it lies on the target (a view from a mode change still in progress).
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    RECT view = CurrentView().rect;
    view.right = std::min<LONG>(view.right, static_cast<LONG>(desc.Width));
    view.bottom = std::min<LONG>(view.bottom, static_cast<LONG>(desc.Height));
    hr = D3DXSaveSurfaceToFileA(platform::NativeToEngine(*native).c_str(),
                                static_cast<DWORD>(ScreenshotFileFormat(format)), target, nullptr, &view);
    ok = SUCCEEDED(hr);
    if (!ok) {
      LogPrint("%s: %s \"%s\"", "TakeScreenshot", ResultName(hr), path.c_str());
      std::remove(native->c_str());  // no empty picture left behind
    }
  } else {
    LogPrint("%s: cannot write \"%s\"", "TakeScreenshot", path.c_str());
  }
  target->Release();
  if (ok && name && size && !*name) {
    std::snprintf(name, size, "%s", path.c_str());
  }
  return ok;
}
