// What the door says, in the words a browser terminal reads: the door speaks ANSI-BBS in
// code page 437, xterm.js reads UTF-8. Controls and escape sequences pass as they are;
// every other byte becomes the Unicode glyph that the console shows for it.
#pragma once

#include <string>
#include <string_view>

namespace web {

std::string door_bytes_as_utf8(std::string_view bytes);

}  // namespace web
