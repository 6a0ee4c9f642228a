// Reading the three kinds of project files into records: the project (which names its packs and
// cell maps, loaded with it) and each animation pack and cell map.
#pragma once

#include <memory>

#include "graphics/articulated/ss_records.h"

namespace articulated {

// Each loads the whole file (disk or archive) and returns a new record, or null when the file is
// missing or is not a well-formed document of its kind. A project's packs and cell maps that
// fail to load are left out.
std::unique_ptr<SsProject> LoadProjectFile(const char* path);
std::unique_ptr<SsAnimePack> LoadAnimePackFile(const char* path);
std::unique_ptr<SsCellMap> LoadCellMapFile(const char* path);

// True for a name from a project file that stays inside its folder (no absolute path, drive or
// ".." component); other names are logged and skipped.
bool IsUsableProjectName(const std::string& name, const char* projectPath);

}  // namespace articulated
