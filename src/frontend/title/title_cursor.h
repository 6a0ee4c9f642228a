// Keyboard and pad navigation of the title: rectangular targets (the clickable title items)
// with their neighbours in the four directions. A key becomes mouse actions: the system
// pointer is put on a target and the mouse messages a real mouse would produce are posted,
// so keyboard, pad and mouse share the title's one mouse path.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win_types.h"

constexpr std::int32_t kNoCursorTarget = 0x7FFFFFFF;

struct CursorTarget {
  std::int32_t cx = 0, cy = 0;
  RECT rect{};
  std::int32_t hotKey = 0;
  std::int32_t neighbours[4] = {kNoCursorTarget, kNoCursorTarget, kNoCursorTarget, kNoCursorTarget};
};

class CCursor {
 public:
  CCursor() = default;
  virtual ~CCursor() = default;

  // Posts a left (Click) or right (Cancel) press and release at the pointer to the window.
  virtual bool Click(HWND window);
  virtual bool Cancel(HWND window);
  // Puts the system pointer on the target (its middle, one pixel above its bottom) and posts
  // the mouse move.
  virtual bool MoveTo(HWND window, int key, const RECT& rect);

  void AddTarget(const RECT& rect, std::int32_t hotKey);
  void ClearTargets() { targets.clear(); }
  // Fills every target's neighbours; false without targets.
  bool ComputeNeighbours();
  // point: the pointer in client coordinates. True when the key was used.
  bool OnKey(HWND window, POINT point, int key);

  std::int32_t FindHotKey(int key) const;
  std::int32_t FindTargetAt(POINT point) const;
  std::int32_t Neighbour(std::int32_t target, int direction) const;

  std::vector<CursorTarget> targets;
  bool wrap = false;
  // 0 left, 1 up, 2 right, 3 down, 4 decide, 5 cancel.
  std::vector<std::int32_t> keys{VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN, VK_ESCAPE};
};
