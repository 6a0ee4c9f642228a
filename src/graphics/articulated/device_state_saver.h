// A snapshot of the device states that drawing articulated models changes, written back when the
// batch ends. A state the device cannot report is neither saved nor restored.
#pragma once

#include <array>
#include <cstddef>

#include "platform/gpu/d3d9_device.h"

namespace articulated {

class CDeviceStateSaver {
 public:
  CDeviceStateSaver() = default;
  ~CDeviceStateSaver();
  CDeviceStateSaver(const CDeviceStateSaver&) = delete;
  CDeviceStateSaver& operator=(const CDeviceStateSaver&) = delete;

  // Reads the states from `device` (which must outlive the saver).
  void Save(IDirect3DDevice9* device);
  // Writes the snapshot back: texture-stage, sampler and render states, the FVF, the index
  // buffer and the stage textures.
  void Restore();
  bool Saved() const { return saved_; }

 private:
  template <class T, std::size_t N>
  struct List {
    std::array<T, N> items{};
    std::size_t count = 0;
    void Add(const T& item) { items[count++] = item; }
  };
  struct RenderState {
    D3DRENDERSTATETYPE state;
    DWORD value;
  };
  struct StageState {
    DWORD stage;
    DWORD type;
    DWORD value;
  };
  struct StageTexture {
    DWORD stage;
    IDirect3DTexture9* texture;  // holds a reference
  };

  IDirect3DDevice9* device_ = nullptr;
  bool saved_ = false;
  List<StageTexture, 1> textures_;
  IDirect3DIndexBuffer9* indices_ = nullptr;  // holds a reference
  bool indicesRead_ = false;
  DWORD fvf_ = 0;
  bool fvfRead_ = false;
  List<RenderState, 13> renderStates_;
  List<StageState, 5> samplerStates_;
  List<StageState, 8> stageStates_;
};

}  // namespace articulated
