// The process stack: the game's modes (scenario, title, system menu, dungeon, battle …)
// as named processes. Element 0 is the bottom, the last element the top. The stack owns
// no reference; a process removes itself from the stack in its destructor.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win_types.h"

class CProcess {
 public:
  // Pushes the new process on top, active and visible, with one reference.
  explicit CProcess(std::string name);
  virtual ~CProcess();

  CProcess(const CProcess&) = delete;
  CProcess& operator=(const CProcess&) = delete;

  // Advances the process by the time step in seconds. For the process named
  // "SystemMenu" the result tells whether the process under it may run too.
  virtual bool Update(double step) { return true; }
  virtual int Draw() { return 1; }
  // Whether Draw starts by clearing the whole back buffer, colour and depth: drawn under
  // another process's pictures, it then needs no clear before it.
  virtual bool DrawClearsScreen() const { return false; }
  // Returning 0 consumes the message: the window procedure returns 0 at once.
  virtual LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) { return 1; }
  // Called once per held reference when the whole stack is unwound.
  virtual void OnUnwind() {}

  const std::string& Name() const { return name_; }
  int RefCount() const { return ref_count_; }
  void AddRef() { ++ref_count_; }
  // Drops one reference; deletes the process when none is left. Returns the new count.
  int Release();

  bool active = true;
  bool visible = true;

 private:
  std::string name_;
  int ref_count_ = 1;
};

// Null name: the top process. Otherwise the topmost process with exactly that name.
CProcess* FindProcess(const char* name);
CProcess* BringProcessToTopByName(const char* name);
CProcess* BringProcessToTop(CProcess* process);
CProcess* SendProcessToBottom(CProcess* process);
bool IsTopProcess(const char* name);
// Index 0 is the top.
CProcess* ProcessFromTop(std::size_t index);
std::size_t ProcessCount();
// Takes the process off the stack without releasing it (a process whose life others hold).
bool RemoveProcess(CProcess* process);
// Releases every process, calling OnUnwind once per reference it holds.
void UnwindProcessStack();
// Name of the top process, or empty when the stack is empty.
std::string TopProcessName();
