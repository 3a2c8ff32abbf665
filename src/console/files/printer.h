// The printer "prn". KESTRIAD_PRINTER says where it goes: unset or empty, to the spooler
// `lp` (its own messages discarded); "|command", to that command; any other value, a
// file that printouts are appended to, as they would pile up on paper.
#pragma once

#include "console/files/text_file.h"

namespace console {

// A text stream to the printer; not open when the printer cannot be reached. A printout
// for the spooler or a command goes to it whole when the stream closes, and the program
// does not wait for it to be printed.
TextWriter open_printer();

// At the end of the run: waits up to most_ms for printer commands still at work, then
// leaves them to finish on their own.
void let_printouts_go(int most_ms);

// A door's printer is the sysop's, not the caller's: with this on, only a
// KESTRIAD_PRINTER setting reaches a printer, and without one nothing is printed.
void set_printer_only_when_set(bool on);

}  // namespace console
