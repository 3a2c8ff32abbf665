// The state tables of the byte readers (the ANSI driver, the key decoder): for each
// state, rows of byte ranges that together answer for every byte, in order, each with
// what to do and the state that follows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

namespace console {

template <class Action, class State>
struct Transition {
  std::uint8_t first;
  std::uint8_t last;
  Action action;
  State next;
};

// A table must answer for every byte, in order, or a byte could fall through.
template <class Row>
constexpr bool covers_every_byte(std::span<const Row> table) {
  int next = 0;
  for (const Row& row : table) {
    if (row.first != next || row.last < row.first) return false;
    next = row.last + 1;
  }
  return next == 0x100;
}

template <class Row>
const Row& row_for(std::span<const Row> table, std::uint8_t byte) {
  return *std::ranges::find_if(table, [byte](const Row& row) { return byte <= row.last; });
}

}  // namespace console
