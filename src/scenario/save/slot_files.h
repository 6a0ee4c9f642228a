// File steps of the save-slot operations. Copies read the source without following a
// symbolic link and replace the target through an exclusively created temporary file, so a
// link planted at a slot's name is replaced, never written through. Error codes follow the
// window system's numbers the menus know: 2 file not found, 3 no name, 32 busy.
#pragma once

#include <functional>
#include <string>

namespace save {

constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kSharingViolation = 32;

// Copies source over target (tried up to 10 times, 50 ms apart, while the file is busy).
// 0 or an error code (-1 for an unknown error).
int CopyFileRetry(const char* target, const char* source);
// Deletes a file; a missing file counts as deleted. 0 or an error code.
int DeleteFileRetry(const char* path);
// CopyFileRetry; a missing source makes the target missing too.
bool CopyOrClear(const char* target, const char* source);

// Test hook: called before every copy and delete with the target's path; returning true
// makes that step fail with an input-output error. Empty to switch off.
void SetSlotFileFault(std::function<bool(const std::string& target)> fault);

}  // namespace save
