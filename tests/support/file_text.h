// A file's bytes as a string (empty when it can't be read): what the tests
// compare outputs by.
#ifndef QUIL_TESTS_FILE_TEXT_H
#define QUIL_TESTS_FILE_TEXT_H

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string FileText(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

#endif
