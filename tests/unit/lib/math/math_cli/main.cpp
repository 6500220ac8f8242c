// The line tool of the math libraries (MathCli.h): every member of every
// library listed below, called by name.
#include <algorithm>
#include <iostream>
#include <map>

#include "MathCli.h"

namespace {

// One line per library; its cli_<lib>.cpp defines the list.
const struct {
  const char* library;
  mathcli::MemberList (*members)();
} kLibraries[] = {
    {"Mfx", mathcli::MfxMembers},
    {"Bfx", mathcli::BfxMembers},
    {"Mfl", mathcli::MflMembers},
    {"Ifx", mathcli::IfxMembers},
    {"Ifl", mathcli::IflMembers},
    {"Efx", mathcli::EfxMembers},
};

}  // namespace

int main() {
  std::map<std::string, mathcli::Member, std::less<>> members;
  for (const auto& lib : kLibraries) {
    for (auto& m : lib.members()) {
      const std::string name = m.name;
      if (!members.emplace(name, std::move(m)).second) {
        std::cerr << "math_cli: " << name << " listed twice\n";
        return 2;
      }
    }
  }
  std::ios::sync_with_stdio(false);
  std::string line;
  mathcli::Words args;
  while (std::getline(std::cin, line)) {
    std::string_view name;
    args.clear();
    for (size_t i = 0; i < line.size();) {
      const size_t start = line.find_first_not_of(" \t\r", i);
      if (start == std::string::npos) break;
      const size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
      const std::string_view w(line.data() + start, end - start);
      if (name.empty()) {
        name = w;
      } else {
        args.push_back(w);
      }
      i = end;
    }
    const auto it = members.find(name);
    if (name == "list") {
      // every member name, for the tests that check the tool covers a library
      std::string all;
      for (const auto& [n, m] : members) all += (all.empty() ? "" : " ") + n;
      std::cout << all << '\n';
    } else if (it == members.end()) {
      std::cout << "ERR unknown " << name << '\n';
    } else if (args.size() != it->second.arity) {
      std::cout << "ERR " << it->second.arity << " arguments\n";
    } else {
      std::cout << it->second.call(args) << '\n';
    }
    // a caller that waits for each answer gets it at once; a batch is not
    // flushed line by line
    if (std::cin.rdbuf()->in_avail() <= 0) std::cout.flush();
  }
  return 0;
}
