// The version dialog: the program's version text, and the nickname the login gave.
#include "frontend/front_end_dialogs.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/login_params.h"
#include "core/text_literal.h"
#include "core/version.h"
#include "platform/dialogs/message_box.h"

namespace {

TEST(VersionDialog, TheNicknameOfTheLoginFollowsTheVersionText) {
  std::vector<MessageBoxRequest> boxes;
  auto previous = platform::SetMessageBoxAnswerer([&](const MessageBoxRequest& box) {
    boxes.push_back(box);
    return IDOK;
  });
  const std::string version = GetModuleVersionText();
  struct Case {
    LoginParamList params;
    std::string text;
  } cases[] = {
      {{}, version},
      {{{"rank", "3"}}, version},
      {{{"rank", "3"}, {"NickName", "Mira"}}, version + Sjis("\n'Mira' でログインしています。")},
  };
  for (const Case& c : cases) {
    SetLoginParams(c.params);
    boxes.clear();
    ShowVersionDialog(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, Sjis("バージョン情報"));
  }
  SetLoginParams({});
  platform::SetMessageBoxAnswerer(previous);
}

}  // namespace
