/*
 * Turns project, pack and cell-map files into records through one shared loader, LoadRecord, which
 * parses the XML and calls the matching reader. LoadProjectFile reads the project first, because
 * its settings and name lists say which packs and cell maps to load next. The records come back
 * without their links, which are made later by the project cache.
 */
#include "graphics/articulated/project_files.h"

#include <tinyxml2.h>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "graphics/articulated/project_links.h"
#include "graphics/articulated/project_paths.h"
#include "graphics/articulated/ss_reader.h"

namespace articulated {
namespace {

// Parses a whole file and hands its root element to `read`; false when the file is missing,
// malformed or not of the expected kind.
template <class Record, class Read>
std::unique_ptr<Record> LoadRecord(const char* path, Read read) {
  FileBuffer file = LoadFileBuffer(path);
  if (!file) return nullptr;
  // The document dies when this function returns, so `read` must copy whatever text the record
  // keeps.
  tinyxml2::XMLDocument document;
  if (document.Parse(reinterpret_cast<const char*>(file.data()), file.size()) != tinyxml2::XML_SUCCESS)
    return nullptr;
  auto record = std::make_unique<Record>();
  if (!read(document.RootElement(), *record, path)) return nullptr;
  return record;
}

}  // namespace

bool IsUsableProjectName(const std::string& name, const char* projectPath) {
  if (IsSafeResourceName(name)) return true;
  LogPrint("%s: error: %s \"%s\" \"%s\"", "articulated::LoadProjectFile", "name leaves the project's folder.",
           name.c_str(), projectPath);
  return false;
}

std::unique_ptr<SsProject> LoadProjectFile(const char* path) {
  auto project = LoadRecord<SsProject>(path, ReadProject);
  if (!project) return nullptr;
  project->directory = std::string(DirectoryOf(path));
  const SsProjectSettings& settings = project->settings;
  // A refused base directory fails the whole project, while a refused pack or cell-map name below
  // costs just that one file.
  if (!IsUsableProjectName(settings.animeBaseDirectory, path) ||
      !IsUsableProjectName(settings.cellMapBaseDirectory, path) ||
      !IsUsableProjectName(settings.imageBaseDirectory, path))
    return nullptr;
  for (const std::string& name : project->animepackNames) {
    if (!IsUsableProjectName(name, path)) continue;
    // With directory "\spr\hero\", base "anim" and name "walk.ssae" this gives
    // "\spr\hero\anim\walk.ssae". The sum copies the shared buffer of JoinBaseDirectory before
    // another call can overwrite it.
    const std::string file = JoinBaseDirectory(project->directory.c_str(), settings.animeBaseDirectory.c_str()) + name;
    if (auto pack = LoadAnimePackFile(file.c_str())) project->packs.push_back(std::move(pack));
  }
  for (const std::string& name : project->cellmapNames) {
    if (!IsUsableProjectName(name, path)) continue;
    const std::string file = JoinBaseDirectory(project->directory.c_str(), settings.cellMapBaseDirectory.c_str()) + name;
    if (auto cellMap = LoadCellMapFile(file.c_str())) project->cellMaps.push_back(std::move(cellMap));
  }
  return project;
}

std::unique_ptr<SsAnimePack> LoadAnimePackFile(const char* path) {
  auto pack = LoadRecord<SsAnimePack>(path, ReadAnimePack);
  // FindAncestor follows parent links without a cycle test of its own, so a pack that fails this
  // check must not reach LinkPacks.
  if (pack && !CheckPartHierarchy(pack->Model, path)) return nullptr;
  return pack;
}

std::unique_ptr<SsCellMap> LoadCellMapFile(const char* path) { return LoadRecord<SsCellMap>(path, ReadCellMap); }

}  // namespace articulated
