/*
 * Checks the process stack, where constructing a process pushes it and the last Release removes
 * and deletes it. Recorder writes unwinding and deletion into the shared g_events, while Names
 * turns the stack into a list that shows the effect of each move. The fixture clears the events
 * before a test and unwinds whatever the test left on the stack, so tests need not delete their
 * processes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/process.h"

namespace {

std::vector<std::string> g_events;

class Recorder : public CProcess {
 public:
  explicit Recorder(const char* name) : CProcess(name) {}
  ~Recorder() override { g_events.push_back("delete " + Name()); }
  void OnUnwind() override { g_events.push_back("unwind " + Name()); }
};

std::vector<std::string> Names() {
  std::vector<std::string> names;
  // Index 0 is the top, so counting down from ProcessCount() - 1 yields the bottom first. The test
  // comes before the decrement, so an empty stack never wraps the unsigned index.
  for (size_t i = ProcessCount(); i-- > 0;) names.push_back(ProcessFromTop(i)->Name());
  return names;  // bottom first
}

class ProcessStackTest : public ::testing::Test {
 protected:
  void SetUp() override { g_events.clear(); }
  void TearDown() override { UnwindProcessStack(); }
};

TEST_F(ProcessStackTest, EmptyStackAnswersNull) {
  EXPECT_EQ(FindProcess(nullptr), nullptr);
  EXPECT_EQ(FindProcess("Script"), nullptr);
  EXPECT_FALSE(IsTopProcess("Script"));
  EXPECT_EQ(ProcessFromTop(0), nullptr);
  EXPECT_EQ(TopProcessName(), "");
}

TEST_F(ProcessStackTest, ConstructionPushesOnTopActiveAndVisible) {
  auto* a = new Recorder("Script");
  auto* b = new Recorder("Title");
  EXPECT_EQ(FindProcess(nullptr), b);
  EXPECT_TRUE(b->active && b->visible);
  EXPECT_EQ(b->RefCount(), 1);
  EXPECT_TRUE(IsTopProcess("Title"));
  EXPECT_FALSE(IsTopProcess("title"));  // names compare exactly
  EXPECT_EQ(ProcessFromTop(1), a);
  EXPECT_EQ(ProcessFromTop(2), nullptr);
}

TEST_F(ProcessStackTest, SameNameFindsAndMovesTheUpperOne) {
  auto* lower = new Recorder("Script");
  new Recorder("Title");
  auto* upper = new Recorder("Script");
  new Recorder("battle");
  EXPECT_EQ(FindProcess("Script"), upper);
  EXPECT_EQ(BringProcessToTopByName("Script"), upper);
  // Only the upper Script moves, from third place to the top, and battle sinks by one. The lower
  // one keeps its place at the bottom.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Script", "Title", "battle", "Script"}));
  EXPECT_EQ(ProcessFromTop(3), lower);
  EXPECT_EQ(BringProcessToTopByName("none"), nullptr);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Script", "Title", "battle", "Script"}));
}

TEST_F(ProcessStackTest, SendToBottom) {
  auto* a = new Recorder("a");
  auto* b = new Recorder("b");
  EXPECT_EQ(SendProcessToBottom(a), a);  // already at the bottom
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SendProcessToBottom(b), b);
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(BringProcessToTop(b), b);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ProcessStackTest, ReleaseRemovesFromTheMiddle) {
  new Recorder("a");
  auto* b = new Recorder("b");
  new Recorder("c");
  b->AddRef();
  EXPECT_EQ(b->Release(), 1);
  EXPECT_EQ(ProcessCount(), 3u);
  EXPECT_EQ(b->Release(), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c"}));
}

TEST_F(ProcessStackTest, UnwindCallsOnUnwindPerReference) {
  new Recorder("a");
  auto* b = new Recorder("b");
  b->AddRef();
  UnwindProcessStack();
  EXPECT_EQ(ProcessCount(), 0u);
  // The top goes first. Process b holds two references, so it gets two OnUnwind calls before its
  // one deletion, and a is reached only after b is gone.
  EXPECT_EQ(g_events, (std::vector<std::string>{"unwind b", "unwind b", "delete b", "unwind a", "delete a"}));
}

}  // namespace
