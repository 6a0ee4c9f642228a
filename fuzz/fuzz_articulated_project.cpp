// Articulated projects from outside: an animation pack, a cell map and optionally a project
// document (separated by "\n====\n") are written beside each other and loaded as a model, which
// then plays every animation of every pack through a few clock steps and poses. Whatever the
// documents hold, loading must refuse or clamp, and playing must end and stay in bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/files/resource_path.h"
#include "core/log.h"
#include "graphics/articulated/articulated.h"
#include "graphics/articulated/project_cache.h"
#include "platform/files/base_folders.h"

namespace {

std::string g_folder;

void Write(const std::string& name, std::string_view text) {
  if (FILE* f = std::fopen((g_folder + "/articulated/" + name).c_str(), "wb")) {
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), f);  // an empty part has no data pointer
    std::fclose(f);
  }
}

std::string_view Next(std::string_view& rest) {
  static constexpr std::string_view kSeparator = "\n====\n";
  const std::size_t at = rest.find(kSeparator);
  std::string_view part = rest.substr(0, at);
  rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + kSeparator.size());
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_LogEnabled = 0;  // every refused document logs a line
  char folder[] = "/tmp/vostrel-fuzz-articulated-XXXXXX";
  if (!mkdtemp(folder)) std::abort();
  g_folder = folder;
  std::filesystem::create_directories(g_folder + "/articulated");
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
  });
  platform::SetProgramFolder(g_folder);
  SetResourceFolders("PellumorWorks\\Vostrel");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  Write("f.ssae", Next(rest));
  Write("f.ssce", Next(rest));
  const std::string_view project = Next(rest);
  Write("f.sspj", !project.empty() ? project
                                   : "<SpriteStudioProject><cellmapNames><value>f.ssce</value></cellmapNames>"
                                     "<animepackNames><value>f.ssae</value></animepackNames></SpriteStudioProject>");
  auto model = articulated::CArticulated::Create(GetResourcePath(20, "f"), 1);
  if (model) {
    model->Update(0.01);
    model->Refresh();
    for (const auto& pack : model->Project()->packs)
      for (const SsAnimation& animation : pack->animeList) {
        for (bool looping : {true, false}) {
          model->SetAnimation({pack.get(), &animation}, looping, -0.05);
          for (double step : {0.04, 0.3, 2.0}) {
            model->Update(step);
            model->Refresh();
            if (model->Frame() < 0 || model->Frame() > model->LastFrame()) __builtin_trap();
          }
        }
        model->SetColor(0x80FF8040);
        model->SetAlpha(0.5f);
      }
  }
  model.reset();
  articulated::shared::PurgeExpired();
  return 0;
}
