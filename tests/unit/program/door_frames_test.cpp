// The door's frames over a real run of the menus, an article and a search: after every
// key the caller's terminal, fed only the frames, shows the screen the program drew, in
// the ANSI-BBS and in the browser profile.
#include <gtest/gtest.h>

#include "console/input/keys.h"
#include "console/render/frame_renderer.h"
#include "console/render/profiles.h"
#include "program/menu_loop.h"
#include "services/menu_bar.h"
#include "services/run_flags.h"
#include "services/stars.h"
#include "support/far_terminal.h"
#include "support/headless.h"
#include "support/screen_log.h"

namespace {

namespace keys = console::keys;

// Both members are built before the constructor body runs, so the log can be installed and the two
// sample files copied there. The resets come before any drawing, because the menu state, star
// table and run flags live outside the fixture and would carry over from an earlier test.
class DoorFrames : public testing_support::HeadlessTest {
 protected:
  DoorFrames() {
    console::install_backend(&log);
    services::reset_menu_state();
    services::reset_star_table();
    services::reset_run_flags();
    testing_support::write_file("KESTRIAD.DAT",
                                testing_support::read_file(KESTRIAD_SAMPLE_DIR "/KESTRIAD.DAT"));
    testing_support::write_file("bbs.dat",
                                testing_support::read_file(KESTRIAD_SAMPLE_DIR "/bbs.dat"));
  }
  ~DoorFrames() override {
    services::reset_menu_state();
    services::reset_star_table();
    services::reset_run_flags();
  }
  testing_support::ScratchDirectory scratch;
  testing_support::ScreenLog log;
};

TEST_F(DoorFrames, TheCallerSeesEveryScreenTheProgramWaitedOn) {
  // The constructor only resets the star table, so it is filled here before the loop starts.
  services::make_star_table();
  for (std::uint16_t key : {keys::down,   keys::down,  keys::up,   keys::enter, keys::page_down,
                            keys::escape, keys::right, keys::down, keys::right, keys::left,
                            keys::left,   keys::down,  keys::down, keys::down,  keys::down,
                            keys::enter,  keys::up,    keys::up,   keys::enter, keys::enter}) {
    log.press(key);
  }
  // The loop does not return by itself here: once the twenty keys are used up, the next wait for a
  // key throws ScriptEnded.
  EXPECT_THROW(program::menu_loop(), console::ScriptEnded);
  // The log keeps a screen for each key delivered. The one on show when the script ran out is
  // added by hand, so it is compared too.
  log.at_key.push_back(console::screen());
  for (const console::render::TerminalProfile& profile :
       {console::render::ansi_bbs_profile(), console::render::browser_profile()}) {
    // One renderer and one terminal serve all screens of a profile, in order, since a frame may
    // rely on what earlier frames left on the caller's side.
    console::render::FrameRenderer renderer(profile);
    testing_support::FarTerminal caller(profile.glyphs);
    for (std::size_t i = 0; i < log.at_key.size(); ++i) {
      SCOPED_TRACE(i);
      caller.apply(renderer.frame(log.at_key[i]));
      testing_support::expect_shows(caller, log.at_key[i], profile);
      // HasFailure also counts earlier failures of this test. Stopping here keeps one wrong frame
      // from being reported again for each later screen.
      if (HasFailure()) return;
    }
  }
}

}  // namespace
