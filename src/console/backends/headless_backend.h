// The headless backend: scripted keys, a virtual clock and a fixed time of day, so that
// tests drive whole screens in-process and fast, and read any cell back from the model.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

#include "console/backends/backend.h"

namespace console {

// Thrown by leave(): the run ended with this status (the process itself goes on).
struct ProgramExit {
  int status;
};

// Thrown when the program waits for a key and the script has none left.
struct ScriptEnded {};

class HeadlessBackend : public Backend {
 public:
  // 1996-03-14 09:05:00 UTC unless a test sets another time.
  static constexpr std::time_t default_start_time = 826794300;

  void press(std::uint16_t key) { press_after(0, key); }
  // The key arrives delay_ms after the previous scripted key (or after now).
  void press_after(std::uint64_t delay_ms, std::uint16_t key);
  // Each character as the key that types it.
  void type(std::string_view text);

  // Called when the program waits and no key is left; it may press more keys. When it
  // presses none (or none is set), the wait throws ScriptEnded.
  std::function<void()> on_idle;

  void set_time(std::time_t seconds) { start_time_ = seconds; }
  std::uint64_t now_ms() const { return now_ms_; }
  int bells() const { return bells_; }
  int presents() const { return presents_; }
  // How many times the program asked whether a key was there.
  int key_waits() const { return key_waits_; }
  std::size_t keys_left() const { return keys_.size(); }

  // A signal as the terminal would have caught it: the next heed_signals ends the run
  // with 128 + signal. on_signal_check runs at every heed_signals, before the test.
  int pending_signal = 0;
  std::function<void()> on_signal_check;
  int signal_checks() const { return signal_checks_; }

  void present(const Screen& screen) override;
  bool key_ready(int wait_ms) override;
  std::uint16_t take_key() override;
  void sleep_ms(int ms) override { now_ms_ += static_cast<std::uint64_t>(ms); }
  void heed_signals() override;
  void bell() override { ++bells_; }
  std::time_t now() override { return start_time_ + static_cast<std::time_t>(now_ms_ / 1000); }
  [[noreturn]] void leave(int status, const Screen& screen) override;

 private:
  struct ScriptedKey {
    std::uint64_t at_ms;
    std::uint16_t key;
  };
  void ensure_script();

  std::deque<ScriptedKey> keys_;
  std::uint64_t now_ms_ = 0;
  std::time_t start_time_ = default_start_time;
  int bells_ = 0;
  int presents_ = 0;
  int key_waits_ = 0;
  int signal_checks_ = 0;
};

}  // namespace console
