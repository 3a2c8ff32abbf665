// The printer "prn". KESTRIAD_PRINTER says where it goes: unset or empty, piped to the
// spooler `lp` (its own messages discarded); "|command", piped to that command; any
// other value, a file that printouts are appended to, as they would pile up on paper.
#pragma once

#include "console/files/text_file.h"

namespace console {

// A text stream to the printer; not open when the printer cannot be reached.
TextWriter open_printer();

// A door's printer is the sysop's, not the caller's: with this on, only a
// KESTRIAD_PRINTER setting reaches a printer, and without one nothing is printed.
void set_printer_only_when_set(bool on);

}  // namespace console
