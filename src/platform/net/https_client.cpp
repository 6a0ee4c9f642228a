/*
 * Sends one HTTPS request through libcurl functions that are looked up at run time and kept in a
 * shared table. A transfer loads the library, parses the address and matches its host against the
 * policy before it makes a handle. Two callbacks then share one state record with the code that
 * set them: one takes the reply's bytes under the size cap, the other watches for cancellation.
 * When the transfer ends, that record, libcurl's result and the HTTP status together decide the
 * error or success.
 */
#include "platform/net/https_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

#include "platform/loader/shared_libraries.h"

namespace platform {

namespace {

// libcurl is opened the first time an address is read or a request is made, not when the
// program starts: a run that never goes online does not load it (nor the TLS, name and
// authentication libraries it pulls in). Its headers still give the types.
#define VOSTREL_CURL_ENTRY_POINTS(X)                                                                      \
  X(curl_global_init) X(curl_easy_init) X(curl_easy_cleanup) X(curl_easy_setopt) X(curl_easy_getinfo)     \
  X(curl_easy_perform) X(curl_easy_strerror) X(curl_slist_append) X(curl_slist_free_all) X(curl_mime_init) \
  X(curl_mime_free) X(curl_mime_addpart) X(curl_mime_name) X(curl_mime_filename) X(curl_mime_type)        \
  X(curl_mime_data) X(curl_url) X(curl_url_cleanup) X(curl_url_set) X(curl_url_get) X(curl_free)

struct CurlApi {
// Each slot takes its type from libcurl's own header, so a name added to the list above gets both
// a typed slot here and a lookup in LoadCurl.
#define VOSTREL_CURL_SLOT(name) decltype(&::name) name = nullptr;
  VOSTREL_CURL_ENTRY_POINTS(VOSTREL_CURL_SLOT)
#undef VOSTREL_CURL_SLOT
};

// The pointers are null until LoadCurl has succeeded; calling through one earlier would crash.
CurlApi g_curl;

// Opens libcurl and starts it, once for the whole run (its resolver threads and global state
// stay to the end); false, with the reason in *problem, when it cannot be used.
bool LoadCurl(std::string* problem) {
  static LibrariesOnFirstUse curl("libcurl", {"libcurl.so.4"});
  const bool loaded = curl.Load([](SharedLibraries& libraries) {
    bool ok = true;
// After the first name that fails to bind, the && skips the remaining lookups.
#define VOSTREL_CURL_BIND(name) ok = ok && libraries.Bind(g_curl.name, #name);
    VOSTREL_CURL_ENTRY_POINTS(VOSTREL_CURL_BIND)
#undef VOSTREL_CURL_BIND
    if (!ok) return false;
    const CURLcode started = g_curl.curl_global_init(CURL_GLOBAL_DEFAULT);
    return started == CURLE_OK ||
           libraries.Refuse(std::string("it cannot start: ") + g_curl.curl_easy_strerror(started));
  });
  // `problem` may be null, as when HttpsUrlHost calls; the caller then learns of the failure from
  // the result alone.
  if (!loaded && problem) *problem = curl.problem();
  return loaded;
}

std::string Lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char above 127 can have.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// What the callbacks share with HttpsTransfer during one transfer. The policy and the request are
// borrowed, so both must outlive curl_easy_perform.
struct Transfer {
  const HttpsPolicy* policy;
  const HttpsRequest* request;
  std::string body;
  std::size_t received = 0;
  bool oversized = false;
  bool refused = false;  // the sink refused a piece
};

// libcurl calls this for each piece of the body and takes any result other than the piece's size
// as a failure. With a cap of 4096 and 4000 bytes received, a piece of 96 still fits, while one of
// 100 is dropped whole and ends the transfer. A sink may by then have been given earlier pieces of
// a reply that fails.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->received + n > t->policy->maxReplyBytes) {
    t->oversized = true;
    return 0;  // ends the transfer with a write error
  }
  t->received += n;
  if (t->request->sink) {
    if (t->request->sink(std::string_view(data, n))) return n;
    t->refused = true;
    return 0;
  }
  t->body.append(data, n);
  return n;
}

// A result other than 0 makes libcurl abort the transfer. A policy without a cancel flag never
// aborts here.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* t = static_cast<Transfer*>(user);
  return t->policy->cancel && t->policy->cancel->load() ? 1 : 0;
}

// One deleter for four kinds of handle: the overload is chosen by the pointer's type.
struct CurlDeleter {
  void operator()(CURL* h) const { g_curl.curl_easy_cleanup(h); }
  void operator()(curl_slist* l) const { g_curl.curl_slist_free_all(l); }
  void operator()(curl_mime* m) const { g_curl.curl_mime_free(m); }
  void operator()(CURLU* u) const { g_curl.curl_url_cleanup(u); }
};

}  // namespace

std::string HttpsUrlHost(const std::string& url) {
  // No address (no server set) needs no parser.
  if (url.empty() || !LoadCurl(nullptr)) return {};
  std::unique_ptr<CURLU, CurlDeleter> parsed(g_curl.curl_url());
  if (!parsed || g_curl.curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
  // Gives a missing part as an empty string. libcurl allocates the text, so it is copied and then
  // released with libcurl's own curl_free.
  auto part = [&](CURLUPart which) {
    char* text = nullptr;
    std::string value;
    if (g_curl.curl_url_get(parsed.get(), which, &text, 0) == CURLUE_OK && text) value = text;
    g_curl.curl_free(text);
    return value;
  };
  if (Lower(part(CURLUPART_SCHEME)) != "https") return {};
  // Text before an @ can look like a host name while the real host follows it, so an address with
  // a user or password is turned down.
  if (!part(CURLUPART_USER).empty() || !part(CURLUPART_PASSWORD).empty()) return {};
  return Lower(part(CURLUPART_HOST));
}

HttpsReply HttpsTransfer(const HttpsRequest& request, const HttpsPolicy& policy) {
  HttpsReply reply;
  if (!LoadCurl(&reply.error)) return reply;
  // libcurl's own parser supplies the name, so the host compared with the list is read by the same
  // library that will connect.
  const std::string host = HttpsUrlHost(request.url);
  if (host.empty()) {
    reply.error = "not an https address: " + request.url;
    return reply;
  }
  // The whole name must match: listing example.org does not admit a subdomain of it. An empty list
  // admits no host.
  const bool allowed = std::any_of(policy.allowedHosts.begin(), policy.allowedHosts.end(),
                                   [&](const std::string& h) { return Lower(h) == host; });
  if (!allowed) {
    reply.error = "host not allowed: " + host;
    return reply;
  }
  // Declared before the header list and the multipart body, so it is destroyed after them.
  std::unique_ptr<CURL, CurlDeleter> curl(g_curl.curl_easy_init());
  if (!curl) {
    reply.error = "no transfer handle";
    return reply;
  }
  CURL* h = curl.get();
  Transfer transfer{&policy, &request};
  // Starts empty, so a first character of 0 after the transfer means that libcurl wrote no message
  // of its own.
  char errorText[CURL_ERROR_SIZE] = {};
  g_curl.curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
  g_curl.curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  g_curl.curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  g_curl.curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  // A redirect comes back as the final answer: a 302 fails below as "HTTP status 302", and no host
  // outside the allowed list is contacted through it.
  g_curl.curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  g_curl.curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 requires the certificate to carry the name of the host being contacted.
  g_curl.curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // This sets the lowest version accepted; later TLS versions can still be negotiated.
  g_curl.curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  if (!policy.caFile.empty()) g_curl.curl_easy_setopt(h, CURLOPT_CAINFO, policy.caFile.c_str());
  // A proxy never stands between the program and a server on this machine.
  g_curl.curl_easy_setopt(h, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  // Keeps libcurl from using signals for timeouts, which would be unsafe with requests on several
  // threads.
  g_curl.curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  g_curl.curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, policy.connectTimeoutMs);
  g_curl.curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, policy.timeoutMs);
  g_curl.curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Collect);
  g_curl.curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  // The progress callback is off by default; without this line the cancel flag would never be
  // looked at.
  g_curl.curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  g_curl.curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Progress);
  g_curl.curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

  curl_slist* rawHeaders = nullptr;
  for (const std::string& line : request.headers)
    rawHeaders = g_curl.curl_slist_append(rawHeaders, line.c_str());
  // A header name with nothing after the colon removes that header. libcurl would otherwise add it
  // to some larger uploads and wait for an interim answer before sending the body.
  rawHeaders = g_curl.curl_slist_append(rawHeaders, "Expect:");
  std::unique_ptr<curl_slist, CurlDeleter> headers(rawHeaders);
  // libcurl keeps the pointer and does not copy the list, so `headers` must live until the
  // transfer is over.
  g_curl.curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

  if (request.head) g_curl.curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  std::unique_ptr<curl_mime, CurlDeleter> mime;
  if (request.post && !request.files.empty()) {
    mime.reset(g_curl.curl_mime_init(h));
    for (const HttpsFilePart& file : request.files) {
      curl_mimepart* part = g_curl.curl_mime_addpart(mime.get());
      g_curl.curl_mime_name(part, file.name.c_str());
      g_curl.curl_mime_filename(part, file.fileName.c_str());
      g_curl.curl_mime_type(part, "application/octet-stream");
      // The bytes are copied into the part, and the explicit size lets them contain zeros.
      g_curl.curl_mime_data(part, file.data.data(), file.data.size());
    }
    for (const auto& [name, value] : request.fields) {
      curl_mimepart* part = g_curl.curl_mime_addpart(mime.get());
      g_curl.curl_mime_name(part, name.c_str());
      g_curl.curl_mime_data(part, value.data(), value.size());
    }
    g_curl.curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());
  } else if (request.post) {
    // The explicit size keeps libcurl from measuring the body with strlen, which would stop at a
    // zero byte. The body itself is not copied, so the request must stay unchanged until the
    // transfer ends.
    g_curl.curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    g_curl.curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.c_str());
  }

  const CURLcode result = g_curl.curl_easy_perform(h);
  // Read even after a failed transfer, so a reply cut off by the time limit can carry status 200
  // together with an error.
  g_curl.curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_off_t length = -1;
  if (g_curl.curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
    reply.contentLength = length;
  // The two flags come first because libcurl reports either case as a plain write error, which
  // would hide the real cause.
  if (transfer.oversized) {
    reply.error = "reply longer than " + std::to_string(policy.maxReplyBytes) + " bytes";
  } else if (transfer.refused) {
    reply.error = "the reply was refused by its reader";
  } else if (result != CURLE_OK) {
    reply.error = errorText[0] ? errorText : g_curl.curl_easy_strerror(result);
  } else if (reply.status < 200 || reply.status > 299) {
    reply.error = "HTTP status " + std::to_string(reply.status);
  } else {
    // The body is handed over on success alone; a failed reply has an empty one, and so has a
    // reply that went to a sink.
    reply.ok = true;
    reply.body = std::move(transfer.body);
  }
  return reply;
}

}  // namespace platform
