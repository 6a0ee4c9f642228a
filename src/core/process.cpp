/*
 * Keeps the processes in one vector of plain pointers that every lookup and reordering works on.
 * The constructor pushes the process, and the Release that drops the last reference deletes it,
 * whereupon the destructor takes it off. RemoveProcess can take it off earlier without touching
 * the count. Moving a process erases its entry before inserting it at the other end, so the move
 * leaves no second entry.
 */
#include "core/process.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

std::vector<CProcess*>& Stack() {
  static std::vector<CProcess*> stack;
  return stack;
}

// Removes the first occurrence counted from the bottom.
bool RemoveFromStack(CProcess* process) {
  auto& stack = Stack();
  auto it = std::find(stack.begin(), stack.end(), process);
  if (it == stack.end()) return false;
  stack.erase(it);
  return true;
}

}  // namespace

CProcess::CProcess(std::string name) : name_(std::move(name)) { Stack().push_back(this); }

// Finds nothing to erase when RemoveProcess took the entry off earlier.
CProcess::~CProcess() { RemoveFromStack(this); }

int CProcess::Release() {
  int left = --ref_count_;
  if (left == 0) delete this;
  return left;
}

CProcess* FindProcess(const char* name) {
  auto& stack = Stack();
  if (name == nullptr) return stack.empty() ? nullptr : stack.back();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (*it && (*it)->Name() == name) return *it;
  return nullptr;
}

CProcess* BringProcessToTop(CProcess* process) {
  if (process == nullptr || !RemoveFromStack(process)) return nullptr;
  Stack().push_back(process);
  return process;
}

CProcess* BringProcessToTopByName(const char* name) {
  if (name == nullptr) return nullptr;
  return BringProcessToTop(FindProcess(name));
}

CProcess* SendProcessToBottom(CProcess* process) {
  if (process == nullptr || !RemoveFromStack(process)) return nullptr;
  auto& stack = Stack();
  stack.insert(stack.begin(), process);
  return process;
}

bool IsTopProcess(const char* name) {
  auto& stack = Stack();
  return !stack.empty() && stack.back() && name && stack.back()->Name() == name;
}

CProcess* ProcessFromTop(std::size_t index) {
  auto& stack = Stack();
  if (index >= stack.size()) return nullptr;
  // With three entries, index 0 gives element 2 and index 2 gives element 0.
  return stack[stack.size() - 1 - index];
}

std::size_t ProcessCount() { return Stack().size(); }

bool RemoveProcess(CProcess* process) { return RemoveFromStack(process); }

void UnwindProcessStack() {
  auto& stack = Stack();
  // The entry goes away only when Release brings the count to zero, so a process with three
  // references is normally visited three times before the one below it.
  while (!stack.empty()) {
    CProcess* top = stack.back();
    if (top == nullptr) break;
    top->OnUnwind();
    top->Release();
  }
}

std::string TopProcessName() {
  CProcess* top = FindProcess(nullptr);
  return top ? top->Name() : std::string();
}
