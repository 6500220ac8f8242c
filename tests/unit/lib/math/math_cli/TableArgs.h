// Members of the line tool whose parameters include tables: a table argument
// is one word, its elements separated by commas ("0,10,20"), and the routine
// receives a heap array of exactly that many elements, so that a read beyond
// the table reaches the sanitizers. Other parameters are parsed as in
// MathCli.h; the answer is formatted as there, or taken as it stands when
// the routine answers a string.
#pragma once

#include <memory>
#include <string>

#include "MathCli.h"

namespace mathcli {

template <typename P>
struct TableArg {
  std::optional<P> v;
  explicit TableArg(std::string_view w) : v(Parse<P>(w)) {}
  bool ok() const { return v.has_value(); }
  P get() const { return *v; }
};

template <typename T>
struct TableArg<const T*> {
  std::unique_ptr<T[]> a;
  bool good = true;
  explicit TableArg(std::string_view w) {
    std::vector<T> items;
    size_t start = 0;
    while (good) {
      const size_t comma = w.find(',', start);
      const auto item = Parse<T>(w.substr(start, comma == std::string_view::npos ? w.npos : comma - start));
      if (!item) {
        good = false;
        break;
      }
      items.push_back(*item);
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    a.reset(new T[items.size()]);
    std::copy(items.begin(), items.end(), a.get());
  }
  bool ok() const { return good; }
  const T* get() const { return a.get(); }
};

template <typename R, typename... P, size_t... I>
std::string ApplyTables(R (*f)(P...), const Words& w, std::index_sequence<I...>) {
  std::tuple<TableArg<P>...> args{TableArg<P>(w[I])...};
  if (!(std::get<I>(args).ok() && ...)) return "ERR argument";
  if constexpr (std::is_same_v<R, std::string>) {
    return f(std::get<I>(args).get()...);
  } else {
    return Format(f(std::get<I>(args).get()...));
  }
}

template <typename R, typename... P>
Member TableFn(std::string name, R (*f)(P...)) {
  return Member{std::move(name), sizeof...(P), [f](const Words& w) -> std::string {
                  return ApplyTables<R, P...>(f, w, std::index_sequence_for<P...>{});
                }};
}

}  // namespace mathcli
