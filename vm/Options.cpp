/*
 * Turns command-line arguments that start with "--vm-" into an Options record. parseOptions()
 * starts from the defaults and passes the arguments one by one to readOption(), which splits each
 * into name and value, checks the value and stores it just when it is well formed. A rejected
 * argument therefore leaves the default or an earlier setting in place, and of two good ones with
 * the same name the later wins.
 */
#include "Options.h"

#include <arpa/inet.h>

#include <charconv>
#include <string_view>

namespace wobovm {
namespace {

// A decimal number without sign, blanks or trailing characters, at most max.
bool parseUnsigned(std::string_view text, uint64_t max, uint64_t& out) {
  // `out` is written just on success, so a caller's number survives a failed parse.
  if (text.empty()) return false;
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check rejects trailing text: "80x" parses as 80 but stops before the x. With a max of
  // 65535, "65536" fails the last test, and a number too big for 64 bits fails through `ec`.
  if (ec != std::errc() || end != text.data() + text.size() || value > max) return false;
  out = value;
  return true;
}

// Takes a std::string because inet_pton() needs a terminating NUL, which a string_view does not
// promise. Host names are refused, as nothing is resolved here.
bool isIPv4(const std::string& text) {
  in_addr addr{};
  return inet_pton(AF_INET, text.c_str(), &addr) == 1;
}

}  // namespace

VecuArgument readOption(std::string_view arg, Options& options, std::string& expects) {
  constexpr std::string_view kPrefix = "--vm-";
  if (arg.substr(0, kPrefix.size()) != kPrefix) return VecuArgument::NotMine;

  // Splits at the first '=', so a file name may itself contain one. "--vm-port=80" gives the name
  // "--vm-port" and the value "80"; without '=' the name is the whole argument.
  const auto eq = arg.find('=');
  const std::string_view name = arg.substr(0, eq);
  // Kept apart from an empty value: "--vm-no-server" is well formed, "--vm-no-server=" is
  // malformed.
  const bool hasValue = eq != std::string_view::npos;
  const std::string_view value = hasValue ? arg.substr(eq + 1) : std::string_view();
  uint64_t number = 0;
  bool ok = false;

  if (name == "--vm-port") {
    ok = hasValue && parseUnsigned(value, 65535, number);
    // The limit passed to parseUnsigned() keeps this narrowing cast from losing bits.
    if (ok) options.port = static_cast<uint16_t>(number);
    expects = "a port number, 0 to 65535";
  } else if (name == "--vm-bind") {
    ok = hasValue && isIPv4(std::string(value));
    if (ok) options.bindAddress = std::string(value);
    expects = "an IPv4 address such as 127.0.0.1";
  } else if (name == "--vm-port-file") {
    ok = hasValue && !value.empty();
    if (ok) options.portFile = std::string(value);
    expects = "a file name";
  } else if (name == "--vm-no-server") {
    ok = !hasValue;
    if (ok) options.server = false;
    expects = "no value";
  } else if (name == "--vm-can-port") {
    ok = hasValue && parseUnsigned(value, 65535, number);
    if (ok) options.canPortNumber = static_cast<uint16_t>(number);
    expects = "a port number, 0 to 65535";
  } else if (name == "--vm-can-port-file") {
    ok = hasValue && !value.empty();
    if (ok) options.canPortFile = std::string(value);
    expects = "a file name";
  } else if (name == "--vm-no-can-port") {
    ok = !hasValue;
    if (ok) options.canPort = false;
    expects = "no value";
  } else if (name == "--vm-delivery") {
    // Needs no hasValue test: a missing value is empty and matches neither word, so `ok` stays
    // false.
    if (value == "async") {
      options.delivery = Delivery::Async;
      ok = true;
    } else if (value == "points") {
      options.delivery = Delivery::Points;
      ok = true;
    }
    expects = "async or points";
  } else if (name == "--vm-run-limit-ms") {
    ok = hasValue && parseUnsigned(value, UINT32_MAX, number);
    if (ok) options.runLimitMs = static_cast<uint32_t>(number);
    expects = "a number of milliseconds, 0 to 4294967295";
  } else if (name == "--vm-stop-grace-ms") {
    ok = hasValue && parseUnsigned(value, UINT32_MAX, number);
    if (ok) options.stopGraceMs = static_cast<uint32_t>(number);
    expects = "a number of milliseconds, 0 to 4294967295";
  } else {
    return VecuArgument::Unknown;
  }
  return ok ? VecuArgument::Known : VecuArgument::Malformed;
}

Options parseOptions(int argc, const char* const* argv, std::vector<std::string>& problems) {
  Options options;
  // A null argv yields the defaults whatever argc says.
  if (argv == nullptr) return options;
  for (int i = 0; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    const std::string_view arg = argv[i];
    std::string expects;
    switch (readOption(arg, options, expects)) {
      case VecuArgument::Unknown:
        problems.push_back("unknown option " + std::string(arg) + " ignored");
        break;
      case VecuArgument::Malformed:
        problems.push_back("malformed option " + std::string(arg) + " ignored");
        break;
      case VecuArgument::NotMine:
      case VecuArgument::Known:
        break;
    }
  }
  return options;
}

}  // namespace wobovm
