/*
 * Keeps field maps alive by a reference count and lists each live one in the shared render state.
 * The constructor enters the map and the destructor takes it out, the first and last map resetting
 * and releasing that state. A table there counts the maps using each model file, under lower-case
 * file names, so that a load can tell whether a file is already in use.
 */
#include "field/field_map.h"

#include <algorithm>

#include "field/field_model.h"
#include "field/field_render_state.h"
#include "graphics/mb_text.h"

CFieldMap::CFieldMap() {
  FieldRenderState& state = GetFieldRenderState();
  if (state.maps.empty()) state.Reset();
  state.maps.push_back(this);
}

CFieldMap::~CFieldMap() {
  CountModelFiles(false);
  if (model) model->Release();
  model = nullptr;
  FieldRenderState& state = GetFieldRenderState();
  state.maps.erase(std::remove(state.maps.begin(), state.maps.end(), this), state.maps.end());
  if (state.maps.empty()) state.ReleaseDeviceObjects();
}

std::string ModelFileKey(const char* path) {
  std::string key = MbFileNamePart(path ? path : "");
  for (std::size_t i = 0; i < key.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(key[i]);
    if (MbIsLeadByte(c)) {
      ++i;  // the trail byte stays as it is
    } else if (c >= 'A' && c <= 'Z') {
      key[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return key;
}

void CFieldMap::CountModelFiles(bool add) {
  if (nameFile_.empty() && pathFile_.empty()) return;
  auto& files = GetFieldRenderState().mapFiles;
  const std::string name = ModelFileKey(nameFile_.c_str()), path = ModelFileKey(pathFile_.c_str());
  for (const std::string* key : {&name, &path}) {
    // Equal keys are counted once, both when adding and when removing.
    if (key == &path && path == name) break;
    if (add) {
      ++files[*key];
    } else if (auto found = files.find(*key); found != files.end() && --found->second <= 0) {
      files.erase(found);
    }
  }
  // With the names cleared, a second removal does nothing.
  if (!add) nameFile_.clear(), pathFile_.clear();
}

int CFieldMap::Release() {
  const int left = --refCount;
  // The map deletes itself, so it must come from new.
  if (left <= 0) delete this;
  return left;
}

bool CFieldMap::HasModelFile(const char* file) const {
  if (!file || !model || !model->object) return false;
  const char* part = MbFileNamePart(file);
  return MbEqualIgnoringCase(nameFile_.c_str(), part) || MbEqualIgnoringCase(pathFile_.c_str(), part);
}

CFieldMap* FindFieldMapByModelFile(const char* file) {
  for (CFieldMap* map : GetFieldRenderState().maps)
    if (map->HasModelFile(file)) return map;
  return nullptr;
}

void ReleaseFieldMap(CFieldMap* map) {
  if (map) map->Release();
}
