// The sample run: the installed sample data, copied into a folder of the user's own.
#pragma once

#include <string>

#include "console/base/status.h"

namespace program {

// $XDG_STATE_HOME/kestriad/sample, or ~/.local/state/kestriad/sample; "" when neither
// setting can name it.
std::string sample_work_folder();

// Fills the sample work folder with fresh copies of the sample data and makes it the
// current directory.
console::Status enter_sample_folder();

}  // namespace program
