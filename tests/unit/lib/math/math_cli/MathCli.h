// The line tool of the math libraries: one call per line on standard input,
// "<function name> <arguments...>", answered by one line with the result, or
// "ERR <reason>". Integers are decimal; floating-point values are read as
// strtof/strtod read them (decimal or hexadecimal, "inf", "nan") and written
// exactly, in hexadecimal ("%a").
//
// Each library lists its callable functions in its own cli_<lib>.cpp, as a
// function returning a MemberList; main.cpp names that function in its table
// of libraries. A routine with an output parameter is listed through a small
// wrapper that takes the value in and returns the value written.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Std_Types.h"

namespace mathcli {

using Words = std::vector<std::string_view>;

struct Member {
  std::string name;
  size_t arity;
  // Answers the arguments (the words after the name, arity of them).
  std::function<std::string(const Words&)> call;
};
using MemberList = std::vector<Member>;

// The members of each library (one cli_<lib>.cpp each).
MemberList MfxMembers();
MemberList BfxMembers();
MemberList MflMembers();
MemberList IfxMembers();
MemberList IflMembers();
MemberList EfxMembers();

template <typename T>
std::optional<T> Parse(std::string_view word) {
  if constexpr (std::is_floating_point_v<T>) {
    const std::string w(word);
    char* end = nullptr;
    const T v = std::is_same_v<T, float> ? static_cast<T>(std::strtof(w.c_str(), &end))
                                         : static_cast<T>(std::strtod(w.c_str(), &end));
    if (w.empty() || end != w.c_str() + w.size()) return std::nullopt;
    return v;
  } else {
    T v{};
    const auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v, 10);
    if (ec != std::errc() || p != word.data() + word.size()) return std::nullopt;
    return v;
  }
}

template <typename T>
std::string Format(T v) {
  if constexpr (std::is_floating_point_v<T>) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%a", static_cast<double>(v));
    return buf;
  } else {
    return std::to_string(v);
  }
}

template <typename R, typename... P, size_t... I>
std::string Apply(R (*f)(P...), const Words& w, std::index_sequence<I...>) {
  std::tuple<std::optional<P>...> args{Parse<P>(w[I])...};
  if (!(std::get<I>(args).has_value() && ...)) return "ERR argument";
  return Format(f(*std::get<I>(args)...));
}

// A member that parses each argument as its parameter type (out of the
// type's range is refused) and answers the result.
template <typename R, typename... P>
Member Fn(std::string name, R (*f)(P...)) {
  return Member{std::move(name), sizeof...(P), [f](const Words& w) -> std::string {
                  return Apply<R, P...>(f, w, std::index_sequence_for<P...>{});
                }};
}

}  // namespace mathcli
