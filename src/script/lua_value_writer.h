// The formatter shared by one call-stack dump, with the bounds that keep a dump finite:
// tables already open further up are written unexpanded, nesting stops at a fixed depth and
// expansion ends once the text has reached its budget.
#pragma once

#include <string>
#include <vector>

#include "script/lua_call_stack.h"

class LuaValueWriter {
 public:
  static constexpr int kMaxDepth = 8;
  static constexpr std::size_t kTextBudget = 16 * 1024;

  explicit LuaValueWriter(std::string& text) : text_(text) {}

  void Write(const LuaValueRef& value);
  void WriteRedacted() { text_ += kRedactedValue; }

 private:
  void WriteTable(const LuaValueRef& value, int index);
  void WriteTableItems(const LuaValueRef& value, int index);
  void WriteUserData(const LuaValueRef& value, int index);
  void WriteAddress(const void* p);
  bool OverBudget() const { return text_.size() >= kTextBudget; }

  std::string& text_;
  std::vector<const void*> open_tables_;
};
