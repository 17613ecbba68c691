#pragma once
// The blocks of one file, read once and handed to several consumers on threads of their own. The
// reader fills the slots in turn; a slot is filled again only once every consumer has given back
// the block in it, so the memory is that of the slots whatever the file's length, and a consumer
// that falls behind holds the reader back rather than the blocks piling up.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "lumoq/large_buffer.hpp"

namespace lumoq {

struct FileBlock {
  std::uint64_t offset = 0;  // of the block's first byte in the file
  std::span<const unsigned char> bytes;
};

class BlockRing {
 public:
  BlockRing(std::size_t slots, std::size_t slot_bytes, std::size_t consumers);
  BlockRing(const BlockRing&) = delete;
  BlockRing& operator=(const BlockRing&) = delete;

  // The reader's side: the next slot, once every consumer has given it back; then its first
  // `size` bytes as the block at `offset`; and at the end, no more blocks.
  std::span<unsigned char> slot_to_fill();
  void publish(std::uint64_t offset, std::size_t size);
  void close();

  // A consumer's side: the next block, once it is there, giving back the one before; nothing
  // once the reader has closed the ring and every block has been taken.
  std::optional<FileBlock> next(std::size_t consumer);
  // The consumer takes no more blocks (it ends early, or fails), and holds none back.
  void leave(std::size_t consumer);

 private:
  std::uint64_t slowest() const;  // the fewest blocks any consumer has given back

  struct FreeLarge {
    void operator()(unsigned char* block) const { detail::free_large(block); }
  };

  std::size_t slot_bytes_;
  // Not cleared first: every byte a consumer sees has been read into it. Fresh pages cost their
  // first touch, so that falls to the reads, spread over the file, rather than to the start.
  std::unique_ptr<unsigned char[], FreeLarge> storage_;
  std::mutex mutex_;
  std::condition_variable published_;  // a block came, or the ring closed
  std::condition_variable freed_;      // a consumer gave a block back, or left
  std::vector<FileBlock> blocks_;      // one per slot
  std::vector<std::uint64_t> done_;    // per consumer: blocks given back
  std::vector<bool> holding_;          // per consumer: it holds block done_
  std::uint64_t count_ = 0;            // blocks published
  bool closed_ = false;
};

}  // namespace lumoq
