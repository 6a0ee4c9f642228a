/*
 * Turns each call into one HttpsRequest, sends it through platform::HttpsTransfer and keeps the
 * reply for later reading. Get, Head, Download and PostForm refuse an empty address, fill in their
 * part of the request and finish in Send, the one place that stores reply_ and rewinds
 * readOffset_. Read then hands out that stored body in pieces, so whatever was left unread is gone
 * once another request is sent.
 */
#include "frontend/online/http_client.h"

#include <algorithm>
#include <cstring>

#include "core/files/file_access.h"
#include "frontend/online/text_codec.h"
#include "platform/secure_wipe.h"

namespace {

const char* const kCommonHeaders[] = {"Accept: */*", "Accept-Language: ja-JP", "Cache-Control: no-cache"};

// Cuts after the last separator of either kind, so "data\shots/a.png" gives "a.png"; a path
// without one comes back whole.
std::string BaseName(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::string UrlEncodedForm(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    // Testing the body is enough to find the first pair, since even an empty name and value add
    // "=". The fields a=1 and b with no value give "a=1&b=".
    if (!body.empty()) body += '&';
    body += UrlEncode(name) + "=" + UrlEncode(value);
  }
  return body;
}

bool HttpClient::Send(platform::HttpsRequest request) {
  request.headers.assign(std::begin(kCommonHeaders), std::end(kCommonHeaders));
  request.headers.insert(request.headers.end(), headers_.begin(), headers_.end());
  reply_ = platform::HttpsTransfer(request, policy_);
  // Must go back to zero with each new reply: Read subtracts it from the body's size, and an old
  // offset beyond a shorter body would wrap around.
  readOffset_ = 0;
  platform::SecureWipe(request.body);  // a login's body holds the password
  return reply_.ok;
}

bool HttpClient::Get(const std::string& url) {
  if (url.empty()) return false;
  platform::HttpsRequest request;
  request.url = url;
  return Send(std::move(request));
}

bool HttpClient::Head(const std::string& url) {
  if (url.empty()) return false;
  platform::HttpsRequest request;
  request.url = url;
  request.head = true;
  return Send(std::move(request));
}

bool HttpClient::Download(const std::string& url, std::function<bool(std::string_view)> sink) {
  if (url.empty()) return false;
  platform::HttpsRequest request;
  request.url = url;
  request.sink = std::move(sink);
  return Send(std::move(request));
}

bool HttpClient::PostForm(const std::string& url, const HttpForm& form) {
  if (url.empty()) return false;
  platform::HttpsRequest request;
  request.url = url;
  request.post = true;
  if (form.files.empty()) {
    request.body = UrlEncodedForm(form.fields);
    request.headers.push_back("Content-Type: application/x-www-form-urlencoded");
    return Send(std::move(request));
  }
  std::vector<FileBuffer> loaded;  // keeps the files' bytes until the request is sent
  for (const HttpFormFile& file : form.files) {
    platform::HttpsFilePart part;
    part.name = file.name;
    // The size alone picks the source, so an empty block of memory cannot be sent as a part: it
    // would be taken for a file named by `source`.
    if (file.size == 0) {
      FileBuffer contents = LoadFileBuffer(file.source.c_str());
      if (!contents) {
        // Nothing has been sent at this point; replacing the reply keeps Error() from describing
        // an earlier request.
        reply_ = {};
        reply_.error = "cannot read " + file.source;
        return false;
      }
      part.fileName = file.fileName.empty() ? BaseName(file.source) : file.fileName;
      part.data = {reinterpret_cast<const char*>(contents.data()), contents.size()};
      // The part already points at these bytes, which relies on a moved FileBuffer keeping them at
      // the same address.
      loaded.push_back(std::move(contents));
    } else {
      part.fileName = file.fileName.empty() ? file.name : file.fileName;
      part.data = {static_cast<const char*>(file.data), file.size};
    }
    request.files.push_back(std::move(part));
  }
  request.fields = form.fields;
  return Send(std::move(request));
}

bool HttpClient::Read(void* buffer, std::size_t size, std::size_t* count) {
  *count = 0;
  if (!reply_.ok) return false;
  // Cannot go below zero, as readOffset_ only grows by what was copied. A 10-byte body read 4 at a
  // time gives 4, 4, 2, then 0, still with true: the end shows in the count, not in the result.
  const std::size_t left = reply_.body.size() - readOffset_;
  if (!buffer || size == 0) {
    *count = left;
    return true;
  }
  *count = std::min(size, left);
  std::memcpy(buffer, reply_.body.data() + readOffset_, *count);
  readOffset_ += *count;
  return true;
}
