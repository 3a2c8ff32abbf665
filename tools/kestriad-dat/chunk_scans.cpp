// Chunks handed out a few ahead of the caller, so that memory stays bounded, and a chunk
// cut short scanned on to its end before the next.
#include "chunk_scans.h"

#include <algorithm>
#include <utility>

namespace kestriad_dat::surveying {

ChunkScans::ChunkScans(int fd, off_t size, off_t chunk_bytes, std::size_t workers)
    : fd_(fd),
      chunk_bytes_(std::max<off_t>(chunk_bytes, 1)),
      chunks_(
          static_cast<std::size_t>(std::max<off_t>(1, (size + chunk_bytes_ - 1) / chunk_bytes_))),
      slots_(2 * workers + 2),
      ready_(2 * workers + 2, false) {}

ChunkScan ChunkScans::scan(std::size_t chunk, std::vector<char>& block) const {
  const off_t from = static_cast<off_t>(chunk) * chunk_bytes_;
  return scan_chunk(fd_, from, from + chunk_bytes_, chunk + 1 == chunks_, block);
}

const ChunkScan* ChunkScans::next() {
  std::unique_lock lock(mutex_);
  std::optional<std::uint64_t> resume_at;
  if (handed_ != nullptr) resume_at = handed_->resume_at;
  if (taken_ > 0) {
    // The slot of the chunk taken last is free again, for one worker.
    ready_[(taken_ - 1) % slots_.size()] = false;
    slot_freed_.notify_one();
  }
  if (resume_at) {
    // The chunk taken last was cut short: the rest of it, scanned here, comes first.
    lock.unlock();
    const std::size_t chunk = taken_ - 1;
    continued_ =
        scan_chunk(fd_, static_cast<off_t>(*resume_at),
                   static_cast<off_t>(chunk + 1) * chunk_bytes_, chunk + 1 == chunks_, own_block_);
    handed_ = &continued_;
    return handed_;
  }
  if (taken_ == chunks_) return nullptr;
  const std::size_t slot = taken_ % slots_.size();
  if (claimed_ == taken_) {
    // No worker has begun it (there may be none): the caller scans it.
    ++claimed_;
    lock.unlock();
    slots_[slot] = scan(taken_, own_block_);
    lock.lock();
  } else {
    scanned_.wait(lock, [&] { return ready_[slot]; });
  }
  ++taken_;
  handed_ = &slots_[slot];
  return handed_;
}

void ChunkScans::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  slot_freed_.notify_all();
}

void ChunkScans::work() {
  std::vector<char> block;
  ChunkScan scanned, taken_before;
  std::unique_lock lock(mutex_);
  for (;;) {
    // A chunk is begun only a few ahead of the caller, in a slot it no longer reads.
    slot_freed_.wait(lock, [&] {
      return stopped_ || claimed_ == chunks_ || claimed_ + 1 < taken_ + slots_.size();
    });
    if (stopped_ || claimed_ == chunks_) return;
    const std::size_t chunk = claimed_++;
    lock.unlock();
    taken_before = ChunkScan();  // what the slot held, let go of outside the lock
    scanned = scan(chunk, block);
    lock.lock();
    std::swap(slots_[chunk % slots_.size()], scanned);
    taken_before = std::move(scanned);
    ready_[chunk % slots_.size()] = true;
    if (chunk == taken_) scanned_.notify_one();
  }
}

}  // namespace kestriad_dat::surveying
