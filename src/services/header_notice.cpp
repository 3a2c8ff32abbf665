// The header notice. Its text is spelled into the buffer a character at a time so that
// it stands in no constant string of the program.
#include "services/header_notice.h"

#include <algorithm>
#include <iterator>

namespace services {

char header_notice[header_notice_length + 1] = {};

void fill_header_notice() {
  // "Kestriad (c) 1996 Corvid Lane Software - all rights reserved." (61 characters)
  constexpr char letters[] = {'K', 'e', 's', 't', 'r', 'i', 'a', 'd', ' ', '(', 'c', ')', ' ',
                              '1', '9', '9', '6', ' ', 'C', 'o', 'r', 'v', 'i', 'd', ' ', 'L',
                              'a', 'n', 'e', ' ', 'S', 'o', 'f', 't', 'w', 'a', 'r', 'e', ' ',
                              '-', ' ', 'a', 'l', 'l', ' ', 'r', 'i', 'g', 'h', 't', 's', ' ',
                              'r', 'e', 's', 'e', 'r', 'v', 'e', 'd', '.'};
  static_assert(sizeof letters == header_notice_length);
  int i = 0;
  for (char c : letters) header_notice[i++] = c;
  header_notice[i] = '\0';
}

void reset_header_notice() {
  std::fill(std::begin(header_notice), std::end(header_notice), '\0');
}

}  // namespace services
