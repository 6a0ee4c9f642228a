// Writes to the program's standard output and error never wait on a pipe that nobody reads:
// what does not fit is left out, in whole pieces, and once the reader takes some in, writes go
// through again.
#include <gtest/gtest.h>

#include <limits.h>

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
    const bool full_first = platform::WriteStandardStream(fd, text.data(), text.size());
    const bool full_again = platform::WriteStandardStream(fd, "again\n", 6);
    pipe.Restore();
    EXPECT_FALSE(full_first);
    EXPECT_FALSE(full_again);
    EXPECT_EQ(pipe.Drain(), "");
    // Emptied, the pipe takes what fits of a long text, in whole pieces from its start.
    if (stand_in >= 0) pipe.StandIn(stand_in);
    const bool long_text = platform::WriteStandardStream(fd, text.data(), text.size());
    pipe.Restore();
    const std::string taken = pipe.Drain();
    EXPECT_FALSE(long_text);
    EXPECT_FALSE(taken.empty());
    EXPECT_EQ(taken.size() % PIPE_BUF, 0u);
    EXPECT_EQ(taken, text.substr(0, taken.size()));
    // With room, every write goes out whole.
    if (stand_in >= 0) pipe.StandIn(stand_in);
    const bool line = platform::WriteStandardStream(fd, "line\n", 5);
    const bool empty = platform::WriteStandardStream(fd, "", 0);
    pipe.Restore();
    EXPECT_TRUE(line);
    EXPECT_TRUE(empty);
    EXPECT_EQ(pipe.Drain(), "line\n");
    EXPECT_FALSE(pipe.Stop()) << "a write waited on the full pipe";
  }
}

}  // namespace
