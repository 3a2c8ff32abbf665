// The terminal backend: shows the screen model in a real terminal through ncursesw and
// reads the keyboard as raw bytes through the key decoder. It takes the terminal over
// at the first present (so a run that never waits, like the help screen, leaves only
// its rows behind), and gives it back exactly as it found it on every way out.
#pragma once

#include <termios.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "console/backends/polled_backend.h"
#include "console/render/frame_renderer.h"
#include "console/screen/palette.h"
#include "console/screen/screen_text.h"

namespace console {

class TerminalBackend : public PolledBackend {
 public:
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  void present(const Screen& screen) override;
  void heed_signals() override;
  void bell() override;
  std::time_t now() override;
  [[noreturn]] void leave(int status, const Screen& screen) override;

  // Ends full-screen mode and puts the terminal's modes back; harmless when already done.
  void release_terminal();

 private:
  void start();
  void init_colours();
  // Writes bytes to the terminal; one that takes no more is gone, as after a hang-up.
  void send(std::string_view bytes);
  void draw(const Screen& screen);
  void draw_notice();
  void resize();
  int longest_block_ms() const override;
  void pump(int timeout_ms) override;
  void handle_events();
  void write_last_screen(const Screen& screen);
  [[noreturn]] void leave_for_signal(int signal);

  GlyphSet glyph_set_;
  palette::ColourDepth depth_ = palette::ColourDepth::none;
  bool started_ = false;
  int tty_ = -1;
  std::FILE* tty_file_ = nullptr;
  termios saved_modes_{};
  const Screen* last_screen_ = nullptr;
  std::optional<render::FrameRenderer> frame_;
  std::string hide_cursor_;
  bool notice_shown_ = false;
};

}  // namespace console
