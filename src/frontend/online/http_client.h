// The client the online services share: GET by address, POST of a form either URL-encoded or
// as multipart/form-data with file parts, and the reply handed out by Read. Every request goes
// over HTTPS to a host of the client's policy (see platform/net/https_client.h); each call
// blocks its thread, and each thread makes its own client.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/https_client.h"

// A file part: when `size` is 0, `source` names a game file whose contents are sent (sent
// under `fileName`, or its base name when that is empty); otherwise `data` points to `size`
// bytes in memory (sent under `fileName`, or the part's name when that is empty).
struct HttpFormFile {
  std::string name;
  std::string source;
  const void* data = nullptr;
  std::size_t size = 0;
  std::string fileName;
};

struct HttpForm {
  std::vector<std::pair<std::string, std::string>> fields;
  std::vector<HttpFormFile> files;  // sent before the text fields
};

class HttpClient {
 public:
  explicit HttpClient(platform::HttpsPolicy policy) : policy_(std::move(policy)) {}

  // A flag that ends a request under way once it is set (another thread may set it).
  void SetCancel(const std::atomic<bool>* cancel) { policy_.cancel = cancel; }

  // A header line ("Name: value") sent with every later request.
  void AddHeader(std::string line) { headers_.push_back(std::move(line)); }

  bool Get(const std::string& url);
  bool PostForm(const std::string& url, const HttpForm& form);
  // HEAD of the address: true when it was answered; ContentLength() then tells the size.
  bool Head(const std::string& url);
  // GET whose reply goes to `sink` piece by piece instead of Reply(); a false from the sink
  // ends the transfer as failed.
  bool Download(const std::string& url, std::function<bool(std::string_view)> sink);

  // Copies at most `size` bytes of the reply not yet read into `buffer`, their number into
  // *count. With no buffer or a size of 0, *count receives the bytes still unread. False when
  // no request succeeded.
  bool Read(void* buffer, std::size_t size, std::size_t* count);
  // The whole reply of the last successful request.
  const std::string& Reply() const { return reply_.body; }

  // Why the last request failed, and its HTTP status (0 when none came).
  const std::string& Error() const { return reply_.error; }
  long Status() const { return reply_.status; }
  // The last reply's Content-Length, -1 when it had none.
  long long ContentLength() const { return reply_.contentLength; }

 private:
  bool Send(platform::HttpsRequest request);

  platform::HttpsPolicy policy_;
  std::vector<std::string> headers_;
  platform::HttpsReply reply_;
  std::size_t readOffset_ = 0;
};

// The URL-encoded body of a form's text fields: "name=value" pairs joined by '&'.
std::string UrlEncodedForm(const std::vector<std::pair<std::string, std::string>>& fields);
