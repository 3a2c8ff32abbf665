// The door backend: shows the screen model to a BBS caller as ANSI-BBS over the
// connection the BBS handed over (a telnet socket, a serial line, or standard input and
// output), or to a browser tab through the web front, and reads the caller's keys from
// it through the key decoder. The end of the
// connection ends the run at once, as a hang-up does; so do the caller's time running
// out and a caller idle too long, after a one-line notice. A frame that finds the
// connection still carrying earlier bytes is not sent but kept for when the line is
// free, so a slow line shows the latest screen instead of a queue of old ones. A caller
// who takes nothing for as long as the idle limit is gone, whether a write waits or a
// frame does, and keys typed meanwhile do not count as the caller being there. Closing
// clears what the door drew and leaves the colours reset, for the BBS to take over.
#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/backends/polled_backend.h"
#include "console/render/frame_renderer.h"
#include "door/telnet.h"

namespace door {

// A network may split an escape sequence, so a lone ESC waits longer than locally.
constexpr int door_escape_delay_ms = 300;

struct DoorConnection {
  int input = -1;
  int output = -1;
  bool telnet = false;  // speak enough telnet on it
  // No BBS before the door has asked the caller's telnet for character mode.
  bool ask_character_mode = false;
  // A browser tab's connection from the web front: each read holds whole keys (one
  // message of the tab's WebSocket), so a lone ESC is the Escape key at once; and the
  // screen goes in the browser's profile.
  bool browser = false;
};

// The run's own standard input and output as the caller's connection, a browser tab's
// when browser is true. Behind inetd or a socket server they may be the caller's telnet
// connection; a local socket or a pipe is not: a front end of this machine speaks plain
// bytes over those.
[[nodiscard]] DoorConnection standard_connection(bool browser);

struct DoorLimits {
  std::optional<std::uint64_t> idle_ms;  // no key for this long ends the run
  std::optional<std::uint64_t> time_ms;  // the caller's time left on the BBS
};

class DoorBackend : public console::PolledBackend {
 public:
  DoorBackend(DoorConnection connection, DoorLimits limits);
  ~DoorBackend() override;
  DoorBackend(const DoorBackend&) = delete;
  DoorBackend& operator=(const DoorBackend&) = delete;

  void present(const console::Screen& screen) override;
  void heed_signals() override;
  void bell() override;
  std::time_t now() override;
  // A status other than 0 (a fatal data-file error) leaves the last screen's text on
  // standard error for the sysop; the caller's screen is cleared either way.
  [[noreturn]] void leave(int status, const console::Screen& screen) override;

  // Sends one line of text to the caller (on a cleared screen, when the door drew
  // anything) and ends with this status: for a door that cannot serve this caller.
  [[noreturn]] void refuse(std::string_view line, int status);

 private:
  int longest_block_ms() const override;
  void pump(int timeout_ms) override;
  int wait_ms(int timeout_ms) const;
  void send(std::string_view bytes);
  bool output_queued() const;
  bool line_busy();
  bool line_stalled(std::uint64_t now) const;
  void send_pending_frame();
  void check_limits();
  void restore_modes();
  void finish_sending();
  [[noreturn]] void leave_for_signal(int signal);

  DoorConnection connection_;
  DoorLimits limits_;
  console::render::FrameRenderer renderer_;
  TelnetFilter input_;
  unsigned long queue_request_ = 0;           // the ioctl that tells the bytes still on their way
  const console::Screen* pending_ = nullptr;  // a frame not sent yet, the line being busy
  bool gone_ = false;  // the connection took no more: nothing is sent after that
  std::uint64_t started_ms_ = 0;
  std::uint64_t last_key_ms_ = 0;
  std::uint64_t line_free_ms_ = 0;  // when the line was last seen carrying nothing
  bool modes_saved_ = false;
  termios saved_modes_{};
};

}  // namespace door
