/*
 * Looks up an image row by its id and requests its file texture, dropping the returned value; a
 * row without a file name requests nothing.
 */
#include "battle/phase/phase_host.h"
#include "core/files/resource_path.h"
#include "framework/graphic/file_texture.h"
#include "framework/shape/image_info.h"

namespace velmora::battle {

void phase_host_t::preload_picture(std::int32_t image_id) {
  const image_info_t row(image_id);
  if (row.file_name[0] == '\0') return;
  graphic::get_file_texture(GetResourcePath(22, row.file_name));
}

}  // namespace velmora::battle
