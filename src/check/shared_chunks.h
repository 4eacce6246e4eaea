// The chunks of a large plain file after its first, scanned on two
// threads, each taking the next chunk not taken yet: so the thread that
// keeps the messages, in the order of the file, scans fewer chunks while
// the other scans on, and neither waits for the other's work.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>

#include "check/chunk_reader.h"
#include "files/files.h"
#include "runtime/background.h"

namespace check {

class SharedChunks {
 public:
  // How many chunks may be scanned ahead of the one the caller takes next:
  // what bounds the messages held at once.
  static constexpr std::size_t kAhead = 4;

  // count chunks of file, from offset on, each kChunkSize after the one
  // before; reader is the caller's, helper the other thread.
  SharedChunks(files::InputFile& file, std::uint64_t offset, std::uint64_t count, ChunkReader& reader,
               runtime::Background& helper);
  // Stops the helper from taking more, and waits for what it took.
  ~SharedChunks();
  SharedChunks(const SharedChunks&) = delete;
  SharedChunks& operator=(const SharedChunks&) = delete;

  // The next chunk in the order of the file, until the next call; nullptr
  // past the last. Raises what scanning it raised.
  const Chunk* Next();

 private:
  struct Slot {
    std::atomic<bool> scanned{false};
    Chunk chunk;
    std::exception_ptr error;
  };

  // The next chunk not taken yet, if one is left that may be scanned
  // ahead; the count where none is.
  std::uint64_t Claim();
  // Reads and scans chunk index into its slot; what it raises is raised
  // when the caller takes it.
  void Scan(ChunkReader& reader, std::uint64_t index);
  void StartHelper();

  std::uint64_t offset_;
  std::uint64_t count_;
  ChunkReader& reader_;
  ChunkReader helper_reader_;
  runtime::Background& helper_;
  std::array<Slot, kAhead> slots_;
  std::atomic<std::uint64_t> next_{0};  // the next chunk to be taken to scan
  std::atomic<std::uint64_t> kept_{0};  // the next chunk the caller takes
  std::atomic<bool> helper_busy_{false};
  bool helper_begun_ = false;  // and not waited for yet
  bool taken_ = false;         // the caller holds the chunk at kept_
  std::atomic<bool> stop_{false};
};

}  // namespace check
