// Long reads of a large file split into parts that run side by side: each part reads and
// works through its own bytes on a core of its own, which is what pays (a block handed
// from one thread to another costs its trip between the cores' caches).
#pragma once

#include <cstddef>
#include <functional>
#include <thread>

namespace console {

// How many parts a pass over bytes is worth splitting into: one below a few megabytes,
// else up to most (for a plain read, four: the kernel's copy from the page cache stops
// gaining beyond that), and no more than the processors there are.
std::size_t parts_for(std::size_t bytes, std::size_t most = 4);

// A thread for work, made with every signal blocked, so that a handler always runs on the
// thread that asks after signals; not joinable when no thread could be made.
std::thread thread_without_signals(std::function<void()> work);

// Runs part(k) for every k below count, part(0) on the calling thread and each other on
// a thread of its own, and returns when all have returned. The other threads block every
// signal, so that a handler always runs on the calling thread, which alone asks after
// signals (and may end the run while the others still read: they touch only their own
// state). Where no thread can be started, the parts run one after another here.
void run_in_parts(std::size_t count, const std::function<void(std::size_t)>& part);

}  // namespace console
