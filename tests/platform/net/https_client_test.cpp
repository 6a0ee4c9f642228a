// The HTTPS client against a loopback server of the test's own: replies read to the end
// under the cap, timeouts, refused certificates and hosts, and multipart bodies.
#include "platform/net/https_client.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/scratch_folder.h"
#include "tls_test_server.h"

namespace {

class HttpsClientTest : public ::testing::Test {
 protected:
  // A policy under which the test server is accepted: its address is the one allowed host and its
  // own certificate file the one to trust. Tests start from this and change what they want to see
  // refused or cut short.
  platform::HttpsPolicy Policy(std::size_t cap = 4096) const {
    platform::HttpsPolicy policy;
    policy.allowedHosts = {"127.0.0.1"};
    policy.caFile = server_.caFile();
    policy.maxReplyBytes = cap;
    // Generous: a loaded machine must not fail a request whose time is not under test.
    policy.connectTimeoutMs = 120000;
    policy.timeoutMs = 120000;
    return policy;
  }
  // The plain GET most tests need; a failure comes back in the reply's ok and error.
  platform::HttpsReply Get(const std::string& path, const platform::HttpsPolicy& policy) const {
    platform::HttpsRequest request;
    request.url = server_.Url(path);
    return platform::HttpsTransfer(request, policy);
  }

  // Declared before the server, so the folder exists when the server sets itself up in it and is
  // removed after the server has gone.
  ScratchFolder folder_;
  TlsTestServer server_{folder_.path() / "server"};
};

TEST_F(HttpsClientTest, RepliesAreReadToTheEndUnderTheCap) {
  struct Case {
    const char* path;
    std::size_t cap;
    bool ok;
    std::size_t size;
    const char* error;
  } cases[] = {
      {"chunked", 4096, true, 23, ""},               // three chunks, read whole
      {"exact", 4096, true, 4096, ""},               // exactly the cap
      {"big", 4096, false, 0, "reply longer than 4096 bytes"},  // refused, not cut
      {"big", 20000, true, 10000, ""},
      {"missing", 4096, false, 0, "HTTP status 404"},
  };
  // The path "big" gives 10000 bytes: over a cap of 4096 the reply fails with an empty body, not
  // its first 4096 bytes, and under 20000 it arrives whole.
  for (const Case& c : cases) {
    const platform::HttpsReply reply = Get(c.path, Policy(c.cap));
    EXPECT_EQ(reply.ok, c.ok) << c.path << " " << reply.error;
    EXPECT_EQ(reply.body.size(), c.size) << c.path;
    EXPECT_EQ(reply.error, c.error) << c.path;
  }
  // 11 characters and a line end, then twice 3 characters and a line end: 13 + 5 + 5 gives the 23
  // bytes expected above.
  EXPECT_EQ(Get("chunked", Policy()).body, "100 chunked\r\na=1\r\nb=2\r\n");
}

// The server drips a byte now and then and never ends: only the time limit ends the request.
TEST_F(HttpsClientTest, ASlowDripEndsAtTheTimeLimit) {
  // The cap is raised to 1048576 bytes so that the slow reply cannot reach it before the 1500
  // milliseconds are over.
  platform::HttpsPolicy policy = Policy(1 << 20);
  policy.timeoutMs = 1500;
  const platform::HttpsReply reply = Get("drip", policy);
  EXPECT_FALSE(reply.ok);
  EXPECT_NE(reply.error.find("timed out"), std::string::npos) << reply.error;
  // Bytes that had arrived before the limit are not handed out.
  EXPECT_TRUE(reply.body.empty());
}

TEST_F(HttpsClientTest, ACancelEndsARunningRequest) {
  std::atomic<bool> cancel{false};
  platform::HttpsPolicy policy = Policy(1 << 20);
  // The policy holds a pointer, so the flag must live until the transfer has ended; the join below
  // makes sure of that.
  policy.cancel = &cancel;
  platform::HttpsReply reply;
  std::thread worker([&] { reply = Get("drip", policy); });
  // This may happen before the worker has begun its request or while it runs, and both must end in
  // failure. The reply is written by the worker, so it is read after the join.
  cancel = true;
  worker.join();
  EXPECT_FALSE(reply.ok);
}

TEST_F(HttpsClientTest, UntrustedCertificatesAndOtherHostsAndSchemesAreRefused) {
  struct Case {
    const char* name;
    std::string url;
    std::vector<std::string> hosts;
    std::string ca;
  } cases[] = {
      {"certificate of another issuer", server_.Url("echo"), {"127.0.0.1"}, server_.otherCaFile()},
      {"system store only", server_.Url("echo"), {"127.0.0.1"}, ""},
      // The certificate names 127.0.0.1 only: the host check refuses it under another name.
      {"wrong host name", "https://localhost:" + std::to_string(server_.port()) + "/echo", {"localhost"},
       server_.caFile()},
      {"host not allowed", server_.Url("echo"), {"example.org"}, server_.caFile()},
      {"plain http", "http://127.0.0.1:" + std::to_string(server_.port()) + "/echo", {"127.0.0.1"}, server_.caFile()},
      {"user in the address", "https://me:pw@127.0.0.1:" + std::to_string(server_.port()) + "/echo", {"127.0.0.1"},
       server_.caFile()},
  };
  // A case departs from the working setup in one respect, so that one check has to refuse it. For
  // the wrong host name, localhost is put on the allowed list, which leaves the certificate's name
  // as the reason.
  for (const Case& c : cases) {
    platform::HttpsPolicy policy = Policy();
    policy.allowedHosts = c.hosts;
    policy.caFile = c.ca;
    platform::HttpsRequest request;
    request.url = c.url;
    const platform::HttpsReply reply = platform::HttpsTransfer(request, policy);
    EXPECT_FALSE(reply.ok) << c.name;
    EXPECT_FALSE(reply.error.empty()) << c.name;
    EXPECT_TRUE(reply.body.empty()) << c.name;
  }
  // Only the refused handshakes reached the server: no request was ever read.
  EXPECT_EQ(server_.Requests().find("/echo"), std::string::npos);
}

TEST_F(HttpsClientTest, MultipartSendsTheFilePartsBeforeTheFieldsInOrder) {
  platform::HttpsRequest request;
  request.url = server_.Url("echo");
  request.post = true;
  // The length is given because the data holds a zero byte: 3 + 1 + 4 makes 8, while a string
  // built without it would stop after "PNG".
  const std::string picture = std::string("PNG\0data", 8);
  request.files = {{"file", "shot.png", picture}};
  request.fields = {{"title", "first"}, {"comment", "second"}};
  // The server sends back the request it received, headers included, so the reply shows what went
  // over the wire. The cap of 65536 leaves room for it.
  const platform::HttpsReply reply = platform::HttpsTransfer(request, Policy(1 << 16));
  ASSERT_TRUE(reply.ok) << reply.error;
  EXPECT_NE(reply.body.find("Content-Type: multipart/form-data; boundary="), std::string::npos) << reply.body;
  const std::size_t file = reply.body.find("name=\"file\"; filename=\"shot.png\"");
  const std::size_t data = reply.body.find(picture);
  const std::size_t title = reply.body.find("name=\"title\"\r\n\r\nfirst\r\n");
  const std::size_t comment = reply.body.find("name=\"comment\"\r\n\r\nsecond\r\n");
  ASSERT_NE(file, std::string::npos) << reply.body;
  EXPECT_NE(reply.body.find("Content-Type: application/octet-stream"), std::string::npos);
  // Comparing where the pieces were found proves the order: file header, file data, title,
  // comment.
  EXPECT_LT(file, data);
  EXPECT_LT(data, title);
  EXPECT_LT(title, comment);
}

TEST(HttpsUrlHost, OnlyHttpsAddressesWithoutCredentialsHaveAHost) {
  // The host comes back in lower case, without port, path or query. An empty result means that the
  // address is not accepted.
  EXPECT_EQ(platform::HttpsUrlHost("https://Game.Example:8443/a/?b=c"), "game.example");
  EXPECT_EQ(platform::HttpsUrlHost("http://game.example/"), "");
  EXPECT_EQ(platform::HttpsUrlHost("ftp://game.example/"), "");
  EXPECT_EQ(platform::HttpsUrlHost("https://user@game.example/"), "");
  EXPECT_EQ(platform::HttpsUrlHost("not a url"), "");
  EXPECT_EQ(platform::HttpsUrlHost(""), "");
}

}  // namespace
