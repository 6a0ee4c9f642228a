// The packer's commands; each returns the process exit code (0 ok, 1 failed).
#pragma once

#include <string>

int PakCreate(const std::string& folder, const std::string& archive);
int PakList(const std::string& archive);
int PakExtract(const std::string& archive, const std::string& folder);

// An absolute disk path for a command-line argument (relative to the current directory).
std::string AbsoluteArgument(const std::string& path);
