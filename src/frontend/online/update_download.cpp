/*
 * Downloads the files of an update on a worker thread while a dialog shows the progress.
 * DownloadPage starts a Worker in OnInit; the Worker asks for the sizes, then fetches and checks
 * one file after another, publishing each step in a Shared record. OnTimer copies that record,
 * refreshes the dialog and closes it once a result is there. A cancel travels the other way
 * through the flag in Shared. The thread is joined in OnTimer or, if the dialog goes earlier, in
 * OnDestroy.
 */
#include "frontend/online/update_download.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "core/byte_size.h"
#include "core/log.h"
#include "core/text_literal.h"
#include "frontend/online/http_client.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/tabbed_dialog.h"
#include "platform/files/private_files.h"
#include "platform/net/signature.h"

using platform::ControlKind;
using platform::DialogPage;

namespace {

constexpr int kTimer = 1;
constexpr auto kTextInterval = std::chrono::milliseconds(100);

// What the worker and the dialog share.
struct Shared {
  // Guards the plain fields below. The cancel flag is atomic because the worker polls it, and the
  // HTTP policy points to it, without taking this lock.
  std::mutex lock;
  std::condition_variable wake;  // cuts the worker's last wait short on a cancel
  std::atomic<bool> cancel{false};
  // The last step of the worker (under the lock).
  std::string fileName;
  long long fileDone = 0, fileSize = 0;
  int permille = 0;
  bool fileComplete = false;
  // Counts the calls of Publish, so the dialog can tell news from a step it has already shown; 0
  // means nothing was published yet.
  unsigned step = 0;
  int result = 0;  // 0 while the worker runs, then 1 or 3
  std::string failure;  // what the player is told (CP932), empty for none
};

std::string Formatted(const char* utf8Format, const std::string& what) {
  char text[2048];
  std::snprintf(text, sizeof text, Sjis(utf8Format), what.c_str());
  return text;
}

std::string CreationFailure(const std::string& path) {
  return Formatted("%s の作成に失敗しました。\nアップデートを中断します。", path);
}

std::string DownloadFailure(const std::string& url) {
  return Formatted("%s のダウンロードでエラーが発生しました。\nアップデートを中断します。", url);
}

// Rounds down: 1234 of 5000 bytes give 246, shown as 24.6%. An update of zero bytes counts as
// complete instead of dividing by zero.
int Permille(long long done, long long total) { return total > 0 ? static_cast<int>(done * 1000 / total) : 1000; }

class Worker {
 public:
  Worker(DownloadJob job, std::shared_ptr<Shared> shared) : job_(std::move(job)), shared_(std::move(shared)) {
    // The policy points into the Shared record, so that record must live as long as a client uses
    // the policy; shared_ keeps it alive.
    job_.policy.cancel = &shared_->cancel;
  }

  // Stores the result as its last act, because OnTimer takes a non-zero value as the sign to join
  // the thread and close. The flag is read again there, so a cancel during the final wait turns 1
  // into 3. A failure also gives 3, but does not delete the files already finished.
  void Run() {
    const int result = Download() && !Cancelled() ? Linger() : 3;
    if (Cancelled()) {
      LogPrint("update: the download was cancelled");
      platform::DeleteFilesIn(job_.folder);
    }
    std::lock_guard lock(shared_->lock);
    shared_->result = Cancelled() ? 3 : result;
  }

 private:
  bool Cancelled() const { return shared_->cancel.load(); }

  bool Fail(std::string failure) {
    std::lock_guard lock(shared_->lock);
    shared_->failure = std::move(failure);
    return false;
  }

  // Callers raise doneTotal_ first: the permille is the share of the whole update, while the byte
  // counts belong to one file. total_ is final by then, since QuerySizes runs before the first
  // download.
  void Publish(const std::string& name, long long done, long long size, bool complete) {
    std::lock_guard lock(shared_->lock);
    shared_->fileName = name;
    shared_->fileDone = done;
    shared_->fileSize = size;
    shared_->permille = Permille(doneTotal_, total_);
    shared_->fileComplete = complete;
    ++shared_->step;
  }

  // Every file's size, from its Content-Length.
  bool QuerySizes(HttpClient& client) {
    for (const UpdateFile& file : job_.files) {
      if (Cancelled()) return false;
      const bool answered = client.Head(file.url);
      const long long size = client.ContentLength();
      // A cancel during the request is not a failure to tell the player about, so it is tested
      // before the answer is judged.
      if (Cancelled()) return false;
      // Comparing with what is left of the allowance keeps the sum from overflowing: with 100
      // allowed and 30 taken, a file of 71 is refused. total_ thus never passes the limit.
      if (!answered || size < 0 || size > kMaxUpdateBytes - total_) {
        LogPrint("Connect failed(%ld) : %s", client.Status(), file.url.c_str());
        LogPrint("update: %s", !answered ? client.Error().c_str()
                               : size < 0 ? "no Content-Length: the size cannot be checked"
                                          : "the update is larger than allowed");
        return Fail(DownloadFailure(file.url));
      }
      total_ += size;
      sizes_.push_back(size);
    }
    return true;
  }

  bool DownloadFile(HttpClient& client, const UpdateFile& file, long long size) {
    const std::string path = job_.folder + file.name;
    platform::NewFileWriter out;
    if (!out.Open(path)) {
      LogPrint("update: cannot create \"%s\"", path.c_str());
      return Fail(CreationFailure(path));
    }
    platform::Sha256 digest;
    long long done = 0;
    bool writeFailed = false, tooLong = false;
    const bool answered = client.Download(file.url, [&](std::string_view data) {
      if (Cancelled()) return false;
      // Tested before writing, so the file never grows beyond its announced size: with 900 of 1000
      // bytes done, a block of 101 is refused whole.
      if (static_cast<long long>(data.size()) > size - done) {
        tooLong = true;
        return false;
      }
      if (!out.Write(data)) {
        writeFailed = true;
        return false;
      }
      // Only bytes that were written enter the digest, in the order of arrival, so the file need
      // not be read again.
      digest.Update(data);
      done += static_cast<long long>(data.size());
      doneTotal_ += static_cast<long long>(data.size());
      Publish(file.name, done, size, done == size);
      return true;
    });
    // Closed before anything is judged, because a failing close means the file may be incomplete
    // and counts as a write error.
    const bool closed = out.Close();
    if (Cancelled()) return false;
    if (writeFailed || !closed) {
      LogPrint("update: cannot write \"%s\"", path.c_str());
      return Fail(CreationFailure(path));
    }
    // The length stated with the download must also equal the one from the earlier size request,
    // so a file changed on the server in between is refused.
    if (!answered || tooLong || done != size || client.ContentLength() != size) {
      LogPrint("Connect failed(%ld) : %s", client.Status(), file.url.c_str());
      LogPrint("update: %s", !answered && !tooLong ? client.Error().c_str() : "the file's size differs from its Content-Length");
      return Fail(DownloadFailure(file.url));
    }
    // Compared character by character; ReadUpdateManifest has put the expected digest in lower
    // case. A file that does not match is removed at once, the only failure here that deletes its
    // file.
    if (digest.HexDigest() != file.sha256) {
      LogPrint("update: \"%s\" does not match its SHA-256", file.name.c_str());
      ::unlink(path.c_str());
      return Fail(DownloadFailure(file.url));
    }
    // Also covers an empty file, for which no block need arrive and so no step may have been
    // published.
    Publish(file.name, size, size, true);
    LogPrint("update: downloaded \"%s\" (%s)", file.name.c_str(), FormatByteSize(size).c_str());
    return true;
  }

  bool Download() {
    HttpClient client(job_.policy);
    if (!QuerySizes(client)) return false;
    // sizes_ was filled in the order of job_.files, so both share the index. The first failure
    // ends the loop, and later files are not asked for.
    for (std::size_t i = 0; i < job_.files.size(); ++i)
      if (!DownloadFile(client, job_.files[i], sizes_[i])) return false;
    return true;
  }

  // A moment at 100% before the dialog closes; a cancel cuts it short.
  int Linger() {
    std::unique_lock lock(shared_->lock);
    // The wait releases the lock, so OnTimer can still read the record and show the full bar.
    shared_->wake.wait_for(lock, std::chrono::seconds(1), [&] { return Cancelled(); });
    return 1;
  }

  DownloadJob job_;
  std::shared_ptr<Shared> shared_;
  std::vector<long long> sizes_;
  long long total_ = 0, doneTotal_ = 0;
};

class DownloadPage : public platform::DialogPageProc {
 public:
  explicit DownloadPage(DownloadJob job) : job_(std::move(job)) {}

  std::vector<platform::ControlSpec> Layout() const override {
    return {{kDownloadText, ControlKind::kLabel, "\n", 0, 0, 3},
            {kDownloadProgress, ControlKind::kProgress, "", 1, 0, 3},
            {IDCANCEL, ControlKind::kButton, Sjis("キャンセル"), 2, 2}};
  }

  void OnInit(DialogPage& page) override {
    page.SetRange(kDownloadProgress, 0, 1000);
    page.SetTimer(kTimer);
    // Moves job_ into the worker, so the page has no job left afterwards and this can run only
    // once. The range of 1000 set above matches the permille values.
    thread_ = std::thread([worker = std::make_shared<Worker>(std::move(job_), shared_)] { worker->Run(); });
  }

  bool OnCommand(DialogPage& page, int id, int) override {
    if (id != IDCANCEL) return false;
    // Nothing is asked when a cancel is already under way or the worker has finished; the next
    // timer tick closes the dialog.
    if (shared_->cancel || Result() != 0) return true;
    if (MessageBoxA(page.Window(), Sjis("アップデートを中断しますか？"), Sjis("確認"),
                    MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
      return true;
    MessageBoxA(page.Window(), Sjis("環境設定でアップデートのチェックを行わないようにすることが出来ます。"), Sjis("お知らせ"),
                MB_OK | MB_ICONINFORMATION);
    {
      // The flag is atomic, yet it is set under the lock: otherwise it could change between
      // Linger's test and its sleep, and the wake-up would be lost.
      std::lock_guard lock(shared_->lock);
      shared_->cancel = true;
    }
    shared_->wake.notify_all();
    return true;  // the worker ends the dialog
  }

  void OnScroll(DialogPage&, int, int) override {}

  void OnTimer(DialogPage& page, int) override {
    std::string name, failure;
    long long done, size;
    int permille, result;
    bool complete;
    unsigned step;
    {
      // Everything is copied in one go, so the values belong to the same step, and the worker is
      // not held up while the controls are redrawn.
      std::lock_guard lock(shared_->lock);
      name = shared_->fileName;
      done = shared_->fileDone;
      size = shared_->fileSize;
      permille = shared_->permille;
      complete = shared_->fileComplete;
      step = shared_->step;
      result = shared_->result;
      failure = shared_->failure;
    }
    page.SetPosition(kDownloadProgress, permille);
    const auto now = std::chrono::steady_clock::now();
    // New text appears at most every 100 ms, except that a completed file is shown at once, so its
    // last step is not skipped.
    if (step != shownStep_ && (complete || now - shownAt_ >= kTextInterval)) {
      page.SetText(kDownloadText, DownloadProgressText(name, done, size, permille));
      shownStep_ = step;
      shownAt_ = now;
    }
    if (result == 0) return;
    // Stopped before the message box, whose own message loop could otherwise bring another tick
    // into this code.
    page.KillTimer(kTimer);
    Join();
    if (!failure.empty()) MessageBoxA(page.Window(), failure.c_str(), Sjis("エラー"), MB_OK | MB_ICONERROR);
    page.EndDialog(result);
  }

  void OnDestroy(DialogPage&) override {
    {
      std::lock_guard lock(shared_->lock);
      // Reached with result 0 when the dialog goes while the worker still runs. The cancel makes
      // it stop soon, so the join below does not wait for the whole download.
      if (shared_->result == 0) shared_->cancel = true;
    }
    shared_->wake.notify_all();
    Join();
  }

 private:
  int Result() {
    std::lock_guard lock(shared_->lock);
    return shared_->result;
  }
  void Join() {
    // A joined thread is no longer joinable, so OnDestroy can call this again after OnTimer.
    if (thread_.joinable()) thread_.join();
  }

  DownloadJob job_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::thread thread_;
  unsigned shownStep_ = 0;
  std::chrono::steady_clock::time_point shownAt_{};
};

}  // namespace

std::string DownloadProgressText(const std::string& name, long long done, long long size, int permille) {
  char text[1024];
  // The permille is split into whole and tenth: 246 gives "24.6%". Text beyond the buffer is cut.
  std::snprintf(text, sizeof text, Sjis("%s をダウンロードしています(%s/%s)\n%d.%01d%% 完了しました。"), name.c_str(),
                FormatByteSize(done).c_str(), FormatByteSize(size).c_str(), permille / 10, permille % 10);
  return text;
}

int RunDownloadDialog(HWND owner, const std::string& title, DownloadJob job) {
  platform::TabbedDialog dialog;
  dialog.caption = title;
  dialog.owner = owner;
  dialog.tabs = {""};
  dialog.hide_tabs = true;
  dialog.cancel_id = IDCANCEL;
  // Moves the job out, so it can serve one page only; the dialog has a single hidden tab.
  dialog.make_page = [&](int) -> std::unique_ptr<platform::DialogPageProc> {
    return std::make_unique<DownloadPage>(std::move(job));
  };
  return platform::ShowTabbedDialog(dialog);
}
