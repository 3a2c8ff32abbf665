// The first and the last screens of a run.
#pragma once

namespace program {

void show_intro();
void show_closing();

}  // namespace program
