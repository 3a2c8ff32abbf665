// Headless backend: virtual time only moves when the program pauses or waits.
#include "console/backends/headless_backend.h"

#include <algorithm>

#include "console/input/keys.h"

namespace console {

// Due times never decrease along the queue: with the clock at 100 and the last key due at 250, a
// delay of 50 gives 300.
void HeadlessBackend::press_after(std::uint64_t delay_ms, std::uint16_t key) {
  const std::uint64_t base = keys_.empty() ? now_ms_ : std::max(now_ms_, keys_.back().at_ms);
  keys_.push_back({base + delay_ms, key});
}

void HeadlessBackend::type(std::string_view text) {
  for (char c : text) press(keys::for_character(c));
}

void HeadlessBackend::present(const Screen&) {
  ++presents_;
}

// Once this returns, keys_ is not empty, so callers may use front().
void HeadlessBackend::ensure_script() {
  if (keys_.empty() && on_idle) on_idle();
  if (keys_.empty()) throw ScriptEnded{};
}

bool HeadlessBackend::key_ready(int wait_ms) {
  ensure_script();
  const std::uint64_t due = keys_.front().at_ms;
  if (due > now_ms_) {
    // Jumps to the key or the end of the wait, whichever is sooner: at 100, a key due at 500 and a
    // wait of 200 give 300 and false.
    now_ms_ = wait_ms < 0 ? due : std::min(due, now_ms_ + static_cast<std::uint64_t>(wait_ms));
  }
  ++key_waits_;
  return due <= now_ms_;
}

std::uint16_t HeadlessBackend::take_key() {
  ensure_script();
  // A key already overdue must not turn the clock back.
  now_ms_ = std::max(now_ms_, keys_.front().at_ms);
  const std::uint16_t key = keys_.front().key;
  keys_.pop_front();
  return key;
}

void HeadlessBackend::heed_signals() {
  ++signal_checks_;
  if (on_signal_check) on_signal_check();
  if (pending_signal != 0) throw ProgramExit{128 + pending_signal};
}

void HeadlessBackend::leave(int status, const Screen&) {
  throw ProgramExit{status};
}

}  // namespace console
