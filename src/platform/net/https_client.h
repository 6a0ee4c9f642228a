// One HTTPS request to a server the caller allows, carried out by libcurl: the peer's
// certificate and host name are always verified, no other scheme is spoken and redirects are
// not followed; the whole reply is read under a size cap and a time limit. A failed request
// says why in `error`. Requests may run on any thread (each makes its own handle). libcurl is
// opened by the first request (or address read), not at start-up; a machine without it fails
// every request with an `error` that names the missing library.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// A file part of a multipart body: sent under `fileName`, as application/octet-stream.
struct HttpsFilePart {
  std::string name;
  std::string fileName;
  std::string_view data;
};

struct HttpsRequest {
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  bool post = false;
  // A POST without file parts sends `fields` URL-encoded by the caller in `body`; with file
  // parts it sends multipart/form-data: the file parts first, then `fields` in order.
  std::string body;
  std::vector<HttpsFilePart> files;
  std::vector<std::pair<std::string, std::string>> fields;
  // HEAD: only the status and the headers are asked for.
  bool head = false;
  // When set, the reply's bytes go here piece by piece instead of into the reply's body (the
  // size cap still counts them); returning false ends the transfer as failed.
  std::function<bool(std::string_view)> sink;
};

struct HttpsPolicy {
  std::vector<std::string> allowedHosts;  // host names or addresses, compared without case
  std::string caFile;                     // a PEM bundle trusted instead of the system's; empty = system
  long connectTimeoutMs = 10000;
  long timeoutMs = 30000;                 // the whole request, reply included
  std::size_t maxReplyBytes = 4096;       // a longer reply fails the request
  const std::atomic<bool>* cancel = nullptr;  // when set to true, the request ends at once
};

struct HttpsReply {
  bool ok = false;   // sent, answered with a 2xx status and read to the end
  long status = 0;   // the HTTP status, 0 when none was received
  std::string body;
  std::string error;
  long long contentLength = -1;  // the Content-Length header's value, -1 when none came
};

// The host of an https URL (lower case), or empty when the URL is not https, names a user or
// password, or cannot be parsed.
std::string HttpsUrlHost(const std::string& url);

HttpsReply HttpsTransfer(const HttpsRequest& request, const HttpsPolicy& policy);

}  // namespace platform
