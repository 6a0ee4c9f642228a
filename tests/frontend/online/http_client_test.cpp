// The online services' client: file parts read through the engine's file access and sent
// under their base name, the reply handed out by Read, and no request to a host not allowed.
#include "frontend/online/http_client.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/settings_fixture.h"
#include "platform/net/tls_test_server.h"

namespace {

class HttpClientTest : public SettingsFixture {
 protected:
  platform::HttpsPolicy Policy() const {
    platform::HttpsPolicy policy;
    // Only the numeric address is listed, so "localhost" is refused although it reaches the same
    // machine.
    policy.allowedHosts = {"127.0.0.1"};
    policy.caFile = server_.caFile();
    // 1 << 16 is 65536 bytes, ample for the echoed requests here.
    policy.maxReplyBytes = 1 << 16;
    policy.connectTimeoutMs = policy.timeoutMs = 120000;  // not under test
    return policy;
  }
  TlsTestServer server_{folder_.path() / "server"};
};

TEST_F(HttpClientTest, FilePartsAreSentUnderTheirBaseNameAndTheReplyIsReadInPieces) {
  const std::string picture = folder_.File("shots/ss0001.png");
  std::filesystem::create_directories(folder_.path() / "shots");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // client reads the file.
  std::ofstream(picture) << "PICTURE";
  HttpClient client(Policy());
  HttpForm form;
  form.fields = {{"comment", "a b"}};
  const char memory[] = "THUMB";
  // The first part gives only a path, and its name is taken from that. The second has an empty
  // path and comes from memory; length 5 leaves out the terminating zero.
  form.files = {{"file", picture}, {"thumb", "", memory, 5, "thumb.bin"}};
  ASSERT_TRUE(client.PostForm(server_.Url("echo"), form)) << client.Error();
  const std::string& reply = client.Reply();
  EXPECT_NE(reply.find("filename=\"ss0001.png\"\r\nContent-Type: application/octet-stream\r\n\r\nPICTURE\r\n"),
            std::string::npos)
      << reply;
  EXPECT_EQ(reply.find(folder_.path().string()), std::string::npos);  // never the local path
  EXPECT_NE(reply.find("filename=\"thumb.bin\"\r\nContent-Type: application/octet-stream\r\n\r\nTHUMB\r\n"),
            std::string::npos);
  // File parts come before the fields in the body, whichever was filled in first.
  EXPECT_LT(reply.find("PICTURE"), reply.find("name=\"comment\""));
  EXPECT_NE(reply.find("Accept-Language: ja-JP"), std::string::npos);

  std::size_t count = 0;
  // With a null buffer and size 0, Read reports the bytes left and consumes none. After the four
  // bytes read below, the count falls by four.
  ASSERT_TRUE(client.Read(nullptr, 0, &count));
  EXPECT_EQ(count, reply.size());
  char head[5] = {};
  ASSERT_TRUE(client.Read(head, 4, &count));
  EXPECT_EQ(std::string(head, count), "POST");
  ASSERT_TRUE(client.Read(nullptr, 0, &count));
  EXPECT_EQ(count, reply.size() - 4);

  // Without file parts the form goes URL-encoded.
  form.files.clear();
  ASSERT_TRUE(client.PostForm(server_.Url("echo"), form));
  EXPECT_NE(client.Reply().find("application/x-www-form-urlencoded"), std::string::npos);
  // 13 is the length of "comment=a%20b", so this compares the end of the echoed request, its body.
  EXPECT_EQ(client.Reply().substr(client.Reply().size() - 13), "comment=a%20b");
}

TEST_F(HttpClientTest, AMissingFileOrAnotherHostSendsNothing) {
  HttpClient client(Policy());
  HttpForm form;
  form.files = {{"file", folder_.File("missing.png")}};
  EXPECT_FALSE(client.PostForm(server_.Url("echo"), form));
  // Starts at 7 so that the check below proves a failed Read writes 0.
  std::size_t count = 7;
  EXPECT_FALSE(client.Read(nullptr, 0, &count));
  EXPECT_EQ(count, 0u);
  // The port is the running server's, so only the host check can stop this request.
  EXPECT_FALSE(client.Get("https://localhost:" + std::to_string(server_.port()) + "/echo"));
  EXPECT_EQ(client.Error(), "host not allowed: localhost");
  // Empty after both attempts: the missing file is noticed before any request goes out.
  EXPECT_EQ(server_.Requests(), "");
}

}  // namespace
