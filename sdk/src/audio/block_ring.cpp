/*
 * Coordinates one reader and several consumers over a fixed set of slots under one mutex. The
 * reader waits in slot_to_fill until the slowest consumer is less than a full ring behind, fills
 * slot count_ modulo the slot count, and publish records the block and wakes the consumers. Each
 * consumer's next first gives back its previous block by advancing its entry in done_, then waits
 * for the block that entry names. leave sets a consumer's entry to kLeft, so it never holds the
 * reader back.
 */
#include "audio/block_ring.hpp"

#include <algorithm>
#include <limits>
#include <new>

namespace lumoq {

namespace {
// The done_ value of a consumer that left: as the largest value, min_element passes over it unless
// every consumer left.
constexpr std::uint64_t kLeft = std::numeric_limits<std::uint64_t>::max();
}

BlockRing::BlockRing(std::size_t slots, std::size_t slot_bytes, std::size_t consumers)
    : slot_bytes_(slot_bytes),
      storage_(static_cast<unsigned char*>(detail::allocate_large(slots * slot_bytes))),
      blocks_(slots),
      done_(consumers, 0),
      holding_(consumers, false) {
  if (!storage_) throw std::bad_alloc();
}

std::uint64_t BlockRing::slowest() const { return *std::min_element(done_.begin(), done_.end()); }

std::span<unsigned char> BlockRing::slot_to_fill() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Example: with 4 slots, count_ 6 and the slowest consumer at 2, the reader waits until that
  // consumer reaches 3. Once every consumer has left, it no longer waits.
  freed_.wait(lock, [&] { return slowest() == kLeft || count_ - slowest() < blocks_.size(); });
  // Only publish changes count_, so a single reader fills the slot that its next publish records.
  const std::size_t slot = count_ % blocks_.size();
  return std::span(storage_.get() + slot * slot_bytes_, slot_bytes_);
}

void BlockRing::publish(std::uint64_t offset, std::size_t size) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t slot = count_ % blocks_.size();
    blocks_[slot] = {offset,
                     std::span<const unsigned char>(storage_.get() + slot * slot_bytes_, size)};
    ++count_;
  }
  published_.notify_all();
}

void BlockRing::close() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
  }
  published_.notify_all();
}

std::optional<FileBlock> BlockRing::next(std::size_t consumer) {
  std::unique_lock<std::mutex> lock(mutex_);
  std::uint64_t& done = done_[consumer];
  if (done == kLeft) return std::nullopt;
  if (holding_[consumer]) {
    // Giving back the held block here means each consumer holds at most one block at a time.
    ++done;
    holding_[consumer] = false;
    freed_.notify_one();
  }
  published_.wait(lock, [&] { return closed_ || count_ > done; });
  // Closed and every block taken: nothing is returned, and the consumer holds no block.
  if (count_ <= done) return std::nullopt;
  holding_[consumer] = true;
  return blocks_[done % blocks_.size()];
}

void BlockRing::leave(std::size_t consumer) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    done_[consumer] = kLeft;
    holding_[consumer] = false;
  }
  freed_.notify_one();
}

}  // namespace lumoq
