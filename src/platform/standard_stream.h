// Writes to the program's standard output and standard error that never wait on them. Either
// may be a pipe whose reader has stopped reading (a pager at its prompt, a program that
// waits for something else): a plain write blocks once its buffer is full, and the frame
// that wrote (a log line's terminal copy, a script's io.stderr:write) never comes back.
// A write here waits a moment for a full stream, and not at all while it stays full: what
// does not fit is left out. Pieces of at most PIPE_BUF bytes go out whole, so that lines of
// two threads do not mix inside a piece.
#pragma once

#include <cstddef>

namespace platform {

// `fd` is 1 or 2 (any other descriptor is written the same way, without the memory of a full
// stream). 0 when all of `size` bytes were written; else why some were left out: EAGAIN for a
// full stream, EPIPE for a pipe whose reader has gone, or the error of the failed write.
int WriteStandardStream(int fd, const char* data, std::size_t size);

}  // namespace platform
