// The survey's chunks scanned ahead by threads of their own while the caller takes the
// scans in file order.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "chunk_scan.h"

namespace kestriad_dat::surveying {

// The scans of a whole file, chunk after chunk, made ahead by threads of their own
// while the caller takes them in order; a few chunks ahead at most, so that memory stays
// bounded whatever the file's size.
class ChunkScans {
 public:
  // For a file of size bytes (the last chunk reads on to wherever it ends), with room
  // for as many workers as asked. A chunk no worker has begun when the caller asks for
  // it is scanned by the caller: with no workers at all it scans each in turn.
  ChunkScans(int fd, off_t size, off_t chunk_bytes, std::size_t workers);

  // The next chunk's scan in file order, good until the next call; null after the last.
  const ChunkScan* next();
  // Ends the work: the workers stop at their next chunk. Called by the caller when it
  // is done, however it got there.
  void stop();
  // What a worker thread runs until stopped or out of chunks.
  void work();

 private:
  ChunkScan scan(std::size_t chunk, std::vector<char>& block) const;

  int fd_;
  off_t chunk_bytes_;
  std::size_t chunks_;
  std::vector<char> own_block_;
  std::mutex mutex_;
  std::condition_variable scanned_;     // the chunk the caller waits for is ready
  std::condition_variable slot_freed_;  // a worker may begin another
  std::vector<ChunkScan> slots_;        // chunk k in slot k % size
  std::vector<bool> ready_;
  std::size_t claimed_ = 0;  // chunks given to a worker so far
  std::size_t taken_ = 0;    // chunks handed to the caller so far
  bool stopped_ = false;
  const ChunkScan* handed_ = nullptr;  // what the caller was given last
  ChunkScan continued_;                // the rest of a chunk cut short
};

}  // namespace kestriad_dat::surveying
