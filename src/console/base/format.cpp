// The one formatter behind print_text, the standard-output path and the text files.
#include "console/base/format.h"

#include <cstdlib>

namespace console {
namespace {

// A precision of -1 means none was given, which differs from an explicit 0: "%.0s" prints no text,
// and "%.0d" prints no digits for a zero.
struct Directive {
  bool left = false;
  bool zero = false;
  int width = 0;
  int precision = -1;
};

// Left alignment wins over zero fill, and a body wider than the width goes out whole. Zeros go
// between the minus sign and the digits: -42 in width 6 becomes -00042.
void pad_into(std::string& out, std::string_view body, const Directive& directive, bool numeric) {
  const int fill = directive.width > static_cast<int>(body.size())
                       ? directive.width - static_cast<int>(body.size())
                       : 0;
  if (directive.left) {
    out += body;
    out.append(fill, ' ');
  } else if (directive.zero && numeric) {
    std::size_t sign = (!body.empty() && body[0] == '-') ? 1 : 0;
    out += body.substr(0, sign);
    out.append(fill, '0');
    out += body.substr(sign);
  } else {
    out.append(fill, ' ');
    out += body;
  }
}

std::string decimal(long long value, int precision) {
  // Negated as unsigned, because the lowest long long has no positive counterpart and negating it
  // directly would overflow.
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (precision == 0 && value == 0) digits.clear();
  if (precision > static_cast<int>(digits.size())) {
    digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
  }
  return value < 0 ? "-" + digits : digits;
}

// Widths come from the format, which is always the program's own text; the bound only
// keeps a slip from asking for an absurd amount of padding.
int read_number(std::string_view format, std::size_t& i) {
  int value = 0;
  while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
    // From 1000 on, further digits are skipped but still consumed, so "12345" reads as 1234 and
    // parsing goes on after the whole number. No digits at all give 0.
    if (value < 1000) value = value * 10 + (format[i] - '0');
    ++i;
  }
  return value;
}

}  // namespace

std::string format_args(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  std::size_t next_arg = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    const std::size_t start = i++;
    Directive directive;
    // Flags may come in any order or repeat; a leading 0 is taken here, so it never counts as part
    // of the width.
    for (; i < format.size() && (format[i] == '-' || format[i] == '0'); ++i) {
      (format[i] == '-' ? directive.left : directive.zero) = true;
    }
    directive.width = read_number(format, i);
    if (i < format.size() && format[i] == '.') {
      ++i;
      directive.precision = read_number(format, i);
    }
    if (i >= format.size()) {
      out += format.substr(start);
      break;
    }
    const char conversion = format[i];
    if (conversion == '%') {
      out += '%';
      continue;
    }
    if (conversion != 'd' && conversion != 'i' && conversion != 'c' && conversion != 's') {
      // An unknown conversion is copied as it stands and uses up no argument, so "%ld" comes out
      // literally.
      out += format.substr(start, i - start + 1);
      continue;
    }
    if (next_arg >= args.size()) continue;
    // The argument is used up even when its type does not match, which keeps later directives
    // paired with their own.
    const FormatArg& arg = args[next_arg++];
    if (conversion == 's') {
      if (const auto* text = std::get_if<std::string_view>(&arg)) {
        std::string_view body = *text;
        // The cut counts bytes and comes before padding: "%5.2s" of "abc" gives three spaces and
        // "ab".
        if (directive.precision >= 0 &&
            body.size() > static_cast<std::size_t>(directive.precision)) {
          body = body.substr(0, static_cast<std::size_t>(directive.precision));
        }
        pad_into(out, body, directive, false);
      }
    } else if (const auto* number = std::get_if<long long>(&arg)) {
      if (conversion == 'c') {
        const char c = static_cast<char>(static_cast<unsigned char>(*number));
        pad_into(out, std::string_view(&c, 1), directive, false);
      } else {
        // A precision switches zero fill off, as in C: "%05.3d" of 7 gives two spaces and "007".
        if (directive.precision >= 0) directive.zero = false;
        pad_into(out, decimal(*number, directive.precision), directive, true);
      }
    }
  }
  return out;
}

}  // namespace console
