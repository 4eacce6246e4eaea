#include "check/shared_chunks.h"

namespace check {

SharedChunks::SharedChunks(files::InputFile& file, std::uint64_t offset, std::uint64_t count,
                           ChunkReader& reader, runtime::Background& helper)
    : offset_(offset), count_(count), reader_(reader), helper_reader_(file), helper_(helper) {}

SharedChunks::~SharedChunks() {
  stop_.store(true);
  if (helper_begun_) helper_.Wait();
}

std::uint64_t SharedChunks::Claim() {
  std::uint64_t index = next_.load();
  do {
    // A slot is free once the caller has let go of the chunk kAhead before.
    if (stop_.load() || index >= count_ || index >= kept_.load() + kAhead) return count_;
  } while (!next_.compare_exchange_weak(index, index + 1));
  return index;
}

void SharedChunks::Scan(ChunkReader& reader, std::uint64_t index) {
  Slot& slot = slots_[index % kAhead];
  try {
    reader.Read(offset_ + index * ChunkReader::kChunkSize, false, slot.chunk);
  } catch (...) {
    slot.error = std::current_exception();
  }
  slot.scanned.store(true);
}

void SharedChunks::StartHelper() {
  if (helper_begun_) {
    if (helper_busy_.load()) return;
    helper_.Wait();  // it is ending
    helper_begun_ = false;
  }
  const std::uint64_t next = next_.load();
  if (stop_.load() || next >= count_ || next >= kept_.load() + kAhead) return;  // nothing to take
  helper_busy_.store(true);
  helper_begun_ = true;
  helper_.Begin([this] {
    for (std::uint64_t index = Claim(); index < count_; index = Claim()) Scan(helper_reader_, index);
    helper_busy_.store(false);
  });
}

const Chunk* SharedChunks::Next() {
  if (taken_) {
    Slot& done = slots_[kept_.load() % kAhead];
    done.scanned.store(false);
    done.error = nullptr;
    taken_ = false;
    kept_.fetch_add(1);
  }
  const std::uint64_t wanted = kept_.load();
  if (wanted >= count_) return nullptr;
  Slot& slot = slots_[wanted % kAhead];
  for (;;) {
    StartHelper();
    if (slot.scanned.load()) break;
    // Scans here what the helper has not taken; where it has taken all
    // that may be, the one wanted is its own: waited for.
    if (const std::uint64_t index = Claim(); index < count_) {
      Scan(reader_, index);
    } else if (helper_begun_) {
      helper_.Wait();
      helper_begun_ = false;
    }
  }
  taken_ = true;
  if (slot.error) std::rethrow_exception(slot.error);
  return &slot.chunk;
}

}  // namespace check
