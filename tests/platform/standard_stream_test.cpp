// Writes to the program's standard output and error never wait on a pipe that nobody reads:
// what does not fit is left out, in whole pieces, and once the reader takes some in, writes go
// through again. A write that leaves something out tells why.
#include <gtest/gtest.h>

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/full_pipe.h"
#include "platform/standard_stream.h"

namespace {

TEST(StandardStream, AFullPipeIsNotWaitedOn) {
  const std::string text(100000, 'x');  // more than a pipe holds
  for (const int stand_in : {2, -1}) {  // the program's stderr, and a descriptor of the pipe's own
    SCOPED_TRACE(stand_in);
    FullPipe pipe;
    const int fd = stand_in >= 0 ? stand_in : pipe.Fd();
    if (stand_in >= 0) pipe.StandIn(stand_in);
    const int full_first = platform::WriteStandardStream(fd, text.data(), text.size());
    const int full_again = platform::WriteStandardStream(fd, "again\n", 6);
    pipe.Restore();
    EXPECT_EQ(full_first, EAGAIN);
    EXPECT_EQ(full_again, EAGAIN);
    EXPECT_EQ(pipe.Drain(), "");
    // Emptied, the pipe takes what fits of a long text, in whole pieces from its start.
    if (stand_in >= 0) pipe.StandIn(stand_in);
    const int long_text = platform::WriteStandardStream(fd, text.data(), text.size());
    pipe.Restore();
    const std::string taken = pipe.Drain();
    EXPECT_EQ(long_text, EAGAIN);
    EXPECT_FALSE(taken.empty());
    EXPECT_EQ(taken.size() % PIPE_BUF, 0u);
    EXPECT_EQ(taken, text.substr(0, taken.size()));
    // With room, every write goes out whole.
    if (stand_in >= 0) pipe.StandIn(stand_in);
    const int line = platform::WriteStandardStream(fd, "line\n", 5);
    const int empty = platform::WriteStandardStream(fd, "", 0);
    pipe.Restore();
    EXPECT_EQ(line, 0);
    EXPECT_EQ(empty, 0);
    EXPECT_EQ(pipe.Drain(), "line\n");
    EXPECT_FALSE(pipe.Stop()) << "a write waited on the full pipe";
  }
}

// A pipe whose reader has gone answers EPIPE, not EAGAIN as a full one does, at once and for
// every write after (the game ignores SIGPIPE, as this test does while it writes).
TEST(StandardStream, AClosedPipeIsToldFromAFullOne) {
  struct sigaction ignore {}, saved{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &saved), 0);
  for (const int stand_in : {2, -1}) {
    SCOPED_TRACE(stand_in);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);  // the reader has gone
    const int saved_fd = stand_in >= 0 ? ::dup(stand_in) : -1;
    if (stand_in >= 0) ::dup2(fds[1], stand_in);
    const int fd = stand_in >= 0 ? stand_in : fds[1];
    const int first = platform::WriteStandardStream(fd, "line\n", 5);
    const int again = platform::WriteStandardStream(fd, std::string(100000, 'x').data(), 100000);
    if (stand_in >= 0) {
      ::dup2(saved_fd, stand_in);
      ::close(saved_fd);
    }
    ::close(fds[1]);
    EXPECT_EQ(first, EPIPE);
    EXPECT_EQ(again, EPIPE);
  }
  ::sigaction(SIGPIPE, &saved, nullptr);
}

}  // namespace
