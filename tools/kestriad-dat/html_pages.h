// kestriad-dat html: the article file as pages for a web browser, each section as the
// program shows it.
#pragma once

#include <string>

#include "console/base/status.h"

namespace kestriad_dat {

// Writes index.html (the article index and a list of the sections) and a page per
// section key of the data file at path into folder, made when it is missing. A folder
// that is something else (a file, a link) is refused before anything is written. The
// value says whether the file passes the program's checksum: the pages are written
// either way, but the program would refuse to start with a file that does not.
console::Expected<bool> write_html_pages(const std::string& path, const std::string& folder);

}  // namespace kestriad_dat
