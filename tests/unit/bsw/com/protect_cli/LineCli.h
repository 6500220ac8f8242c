// The line protocol of the command-line tools the oracle tests drive: one
// command per line on standard input, one answer line for each. Numbers are
// hexadecimal; byte strings are hexadecimal digits.
#pragma once

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Std_Types.h"

namespace linecli {

using Bytes = std::vector<uint8>;

// The words of one command line, taken in order; ok turns false at the first
// one that is missing or malformed.
struct Args {
  std::istringstream in;
  bool ok = true;
  const char* none;  // the word standing for no bytes at all, or nullptr

  explicit Args(const std::string& line, const char* noneWord = nullptr) : in(line), none(noneWord) {}

  std::string word() {
    std::string w;
    if (!(in >> w)) ok = false;
    return w;
  }
  unsigned long long num() {
    const std::string w = word();
    try {
      return ok ? std::stoull(w, nullptr, 16) : 0;
    } catch (...) {
      ok = false;
      return 0;
    }
  }
  Bytes bytes() {
    const std::string w = word();
    Bytes b;
    if (!ok || (none != nullptr && w == none)) return b;
    if (w.size() % 2 != 0) {
      ok = false;
      return b;
    }
    for (size_t i = 0; i < w.size(); i += 2) {
      try {
        b.push_back(static_cast<uint8>(std::stoul(w.substr(i, 2), nullptr, 16)));
      } catch (...) {
        ok = false;
      }
    }
    return b;
  }
};

inline std::string HexBytes(const Bytes& b) {
  std::string s;
  char buf[3];
  for (uint8 v : b) {
    std::snprintf(buf, sizeof buf, "%02x", v);
    s += buf;
  }
  return s;
}

inline std::string HexNum(unsigned long long v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%llx", v);
  return buf;
}

// Answers every line of standard input with run(line) until its end; each
// answer goes out at once, as the caller waits for it.
template <typename Run>
int AnswerLines(Run run) {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::cout << run(line) << std::endl;
  }
  return 0;
}

}  // namespace linecli
