// printf-style formatting for the console and the text files: %d, %i, %c, %s and %%,
// with '-' (left alignment), '0' (zero fill), a width and a precision. Arguments are
// checked against their conversion: a mismatch or a missing argument prints nothing.
#pragma once

#include <array>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace console {

using FormatArg = std::variant<long long, std::string_view>;

// A fixed text field (a char array) is read only up to its first zero byte and never
// past its end, so a field without its terminator cannot run into its neighbours.
template <std::size_t N>
std::string_view field_text(const char (&field)[N]) {
  const void* end = std::memchr(field, 0, N);
  return {field, end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : N};
}

template <class T>
FormatArg to_format_arg(const T& value) {
  if constexpr (std::is_array_v<T>) {
    return field_text(value);
  } else if constexpr (std::is_integral_v<T>) {
    return static_cast<long long>(value);
  } else if constexpr (std::is_convertible_v<const T&, const char*>) {
    const char* text = value;
    return std::string_view(text ? text : "");
  } else {
    return std::string_view(value);
  }
}

std::string format_args(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string format(std::string_view format_text, const Args&... args) {
  const std::array<FormatArg, sizeof...(Args)> list{to_format_arg(args)...};
  return format_args(format_text, list);
}

}  // namespace console
