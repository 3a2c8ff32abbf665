// The one question long work asks every little while: has a signal asked the run to
// end? Declared at the bottom of the platform so that the file streams can ask it; the
// answer comes from whichever backend runs the program (console.cpp).
#pragma once

namespace console {

// Long work over outside data (a record scan, a typed file, a checksum) calls this every
// little while, so that a signal asking the run to end is acted on at once rather than
// at the next wait for a key.
void heed_signals();

}  // namespace console
