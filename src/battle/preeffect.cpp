#include "battle/preeffect.h"

#include "core/files/file_access.h"
#include "core/files/resource_path.h"

namespace velmora::battle {

preeffect_table_t::preeffect_table_t() {
  // The steps are read by the battle presentation; here only whether the table is there.
  FileInfo info;
  bool in_archive = false;
  loaded = LocateFile(GetResourcePath(10, "btEffect"), &info, &in_archive);
}

void preeffect_t::launch_between(unit_t&, unit_t&) {}

}  // namespace velmora::battle
