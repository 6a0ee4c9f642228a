// Real-world files from public test suites (X models, pictures, sounds), kept beside the
// checkout in shared/corpus, never in it. Tests that read them skip when it is not there.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::string CorpusPath(const std::string& relative) { return std::string(VOSTREL_CORPUS_DIR) + "/" + relative; }

inline std::vector<std::uint8_t> ReadCorpusFile(const std::string& relative) {
  std::ifstream in(CorpusPath(relative), std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#define SKIP_WITHOUT_CORPUS(folder)                                                              \
  if (!std::filesystem::is_directory(CorpusPath(folder)))                                       \
  GTEST_SKIP() << "the corpus of real-world files is not at " << CorpusPath(folder)
