/*
 * Checks which button answers a message box by default for its flags, and that an installed
 * answerer receives the text, caption and flags while its return value becomes the result of
 * MessageBoxA.
 */
#include <gtest/gtest.h>

#include "platform/dialogs/message_box.h"

namespace {

TEST(MessageBox, DefaultAnswerIsTheDefaultButton) {
  struct Case {
    UINT flags;
    int answer;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_YESNO | MB_ICONINFORMATION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNOCANCEL | 0x200, IDCANCEL},  // third button
      {MB_OK | MB_DEFBUTTON2, IDOK},       // no second button: the first
  };
  for (const auto& c : cases) EXPECT_EQ(platform::DefaultMessageBoxAnswer(c.flags), c.answer) << c.flags;
}

TEST(MessageBox, AnswererSeesTheRequest) {
  MessageBoxRequest seen;
  // The answerer refers to the local seen, so the previous one is put back before the test ends.
  auto previous = platform::SetMessageBoxAnswerer([&](const MessageBoxRequest& r) {
    seen = r;
    return IDNO;
  });
  EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_YESNO), IDNO);
  EXPECT_EQ(seen.text, "text");
  EXPECT_EQ(seen.caption, "caption");
  EXPECT_EQ(seen.flags, static_cast<UINT>(MB_YESNO));
  platform::SetMessageBoxAnswerer(previous);
}

}  // namespace
