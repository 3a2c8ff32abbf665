// The ANSI console driver that "ansi" loads and "ansi /u" unloads. While it is loaded,
// the standard-output path hands it every byte, and it reads escape sequences as the
// DOS driver did, into the screen model only.
#pragma once

namespace console {

void load_ansi_driver();
// Unloading also forgets a half-read sequence, the saved position, the wrap mode and
// the driver's own colours.
void unload_ansi_driver();
bool ansi_driver_loaded();

// One byte of the standard-output path, with the driver loaded.
void ansi_driver_write(char c);

// The end of a typed file: a sequence it left half read is forgotten, so that what is
// written next shows. Colours, wrap mode and the saved position stay.
void end_ansi_input();

// Unloaded, in the state a fresh load starts from (used by reset_console and tests).
void reset_ansi_driver();

}  // namespace console
