// How a tool ends when SIGINT, SIGTERM, SIGHUP or SIGQUIT asks it to: the signal is
// caught as a flag (the platform's own handler, which does nothing else), the tool's
// long work asks after it between blocks, and at the first ask after it came every file
// the tool made and had not put in place is removed, every folder it was building is
// removed whole, and the process ends as the signal itself would have (a shell sees
// 128 + the signal). What was already in place stays as it was.
#pragma once

#include <string>

namespace tools {

// Called first thing in main. The platform's file readers ask after the signal too
// from then on, as they do in the program.
void catch_leaving_signals();

// Ends the run here when a leaving signal came; else does nothing.
void heed_leaving_signal();

// A folder the tool makes and fills before putting it in place: removed whole if the
// run ends by a signal before forget_made_folder says it is in place (or gone).
void note_made_folder(const std::string& path);
void forget_made_folder(const std::string& path);

// Called once the run's output is in place: the run is done whatever comes, so a
// leaving signal that came since the last ask, or comes later, no longer ends it; the
// rest of the run (its warnings about what it wrote) is finished and its status stands.
void output_in_place();

// The tool's status at the end of main, unless a signal came meanwhile: then the run
// ends by the signal, after the same clean-up.
int end_run(int status);

}  // namespace tools
