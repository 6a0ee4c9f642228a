// Thumbnails as textures: the snapshot written into a slot's thumbnail file as a bitmap, and a
// slot's thumbnail read back into a texture for the save and load menus.
#pragma once

#include <string>

class D3DTexture;

namespace save {

// Writes the texture (its 256 x 144 image) as the slot's thumbnail: 0 written, 2 failed. Without
// a texture the old thumbnail is deleted and 2 returned.
int SaveThumbnail(D3DTexture* texture, int slot, const std::string& label);
// The same, the file written on a worker thread (see WriteThumbnailFileLater): the picture is
// read back at once, and a failed write is logged.
void SaveThumbnailLater(D3DTexture* texture, int slot, const std::string& label);
// The slot's thumbnail as a new texture (the caller releases it) and its cleaned label: 0, or 1
// when there is no usable thumbnail (the label is then empty).
int LoadSaveThumbnail(int slot, D3DTexture** texture, std::string* label);
// True when the slot's thumbnail was deleted or was not there.
bool DeleteSaveThumbnail(int slot);

}  // namespace save
