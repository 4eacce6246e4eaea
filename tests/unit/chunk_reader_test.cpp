#include "check/chunk_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "check/line_messages.h"
#include "check/line_scanner.h"
#include "check/shared_chunks.h"
#include "files/files.h"
#include "runtime/background.h"

namespace {

using Found = std::tuple<std::uint64_t, std::string, std::int64_t, int, std::string>;

constexpr std::size_t kChunk = check::ChunkReader::kChunkSize;

std::string MessageLine(std::mt19937& random, int severity) {
  return "Dec 13 04:05:06 " + std::to_string(random() % 1000) + " SYSLOG test message pc-" +
         std::to_string(random() % 50) + " at 13/12/26 04:05:" + std::to_string(10 + random() % 50) + ".123" +
         " severity=" + std::to_string(severity) + ", Facility=0 [kern.emerg]";
}

// A log of ordinary lines and messages, with what stands at each chunk's
// offset chosen in turn: a line end just before it, a line end on it, a
// message across it; and, at the last, a line longer than a chunk reaches
// past it, so that what follows is read as before.
std::string MakeLog(unsigned seed) {
  std::mt19937 random(seed);
  std::string log;
  for (std::size_t boundary = 1; boundary <= 4; ++boundary) {
    const std::size_t at = boundary * kChunk;
    while (log.size() + 400 < at) {
      if (random() % 40 == 0) {
        log += MessageLine(random, static_cast<int>(random() % 8)) + (random() % 2 == 0 ? "\n" : "\r\n");
      } else {
        log += std::string(10 + random() % 200, static_cast<char>('a' + random() % 26)) + "\n";
      }
    }
    switch (boundary) {
      case 1:  // a line end right before the offset
        log += std::string(at - 1 - log.size(), 'x') + "\n";
        break;
      case 2:  // a line end on it
        log += std::string(at - log.size(), 'y') + "\n";
        break;
      case 3:  // a message across it
        log += std::string(at - 40 - log.size(), 'z') + "\n";
        log += MessageLine(random, 5) + "\n";
        break;
      default:  // a line that no chunk can end in
        log += std::string(2 * check::ChunkReader::kOverhang, 'w') + MessageLine(random, 6) + "\n";
        break;
    }
  }
  for (int i = 0; i < 300; ++i) log += MessageLine(random, i % 8) + "\nfiller\n";
  return log;
}

void Add(std::vector<Found>& found, std::uint64_t line, const check::Sighting& sighting) {
  found.emplace_back(line, sighting.sender, sighting.sent_at.Milliseconds(), sighting.severity,
                     sighting.classification.shown);
}

// What the scanner alone finds, from offset on, after line_ends line ends.
void ScanOn(const std::string& log, std::size_t offset, std::uint64_t line_ends, std::vector<Found>& found) {
  check::LineScanner scanner([&found](std::uint64_t line, std::string_view text) {
    check::FindMessages(text, [&](const check::Sighting& sighting) { Add(found, line, sighting); });
  });
  scanner.Restart(line_ends);
  for (std::size_t at = offset; at < log.size();) {
    char* space = scanner.Space();
    const std::size_t size = std::min(scanner.SpaceSize(), log.size() - at);
    log.copy(space, size, at);
    scanner.Filled(size);
    at += size;
  }
  scanner.Finish();
}

TEST(ChunkReader, FindsEveryMessageOnTheLineTheScannerAloneFindsItOn) {
  for (const unsigned seed : {1U, 2U, 3U}) {
    SCOPED_TRACE(seed);
    const std::string log = MakeLog(seed);
    const std::string path = testing::TempDir() + "chunked.log";
    std::ofstream(path, std::ios::binary) << log;

    std::vector<Found> alone;
    ScanOn(log, 0, 0, alone);

    // Chunk after chunk as far as they can be cut, the rest as before.
    std::vector<Found> chunked;
    files::InputFile file(path, false);
    check::ChunkReader reader(file);
    check::Chunk chunk;
    std::uint64_t offset = 0;
    std::uint64_t taken = 0;
    std::uint64_t line_ends = 0;
    std::size_t chunks = 0;
    for (; offset + kChunk + check::ChunkReader::kOverhang <= log.size(); offset += kChunk) {
      reader.Read(offset, offset == 0, chunk);
      if (!chunk.whole) break;
      ASSERT_EQ(chunk.begins, taken);
      for (const check::ChunkMessage& message : chunk.messages)
        Add(chunked, line_ends + message.line, message.sighting);
      taken = chunk.ends;
      line_ends += chunk.line_ends;
      ++chunks;
    }
    EXPECT_EQ(chunks, 3U);  // the fourth ends inside the long line
    ScanOn(log, taken, line_ends, chunked);

    EXPECT_GT(alone.size(), 300U);
    EXPECT_EQ(chunked, alone);
    static_cast<void>(std::remove(path.c_str()));
  }
}

}  // namespace

namespace {

TEST(Background, HandsOnWhatTheCallDidAndWhatItRaised) {
#ifdef SYSLOGTEST_EMULATOR_WITHOUT_THREADS
  GTEST_SKIP() << "the emulator cannot start a thread in this program";
#endif
  runtime::Background background;
  for (int round = 0; round < 3; ++round) {  // the same thread, call after call
    int value = 0;
    background.Begin([&value, round] { value = round + 1; });
    background.Finish();
    EXPECT_EQ(value, round + 1);
  }
  background.Begin([] { throw files::FileError("Input/output error"); });
  try {
    background.Finish();
    ADD_FAILURE() << "nothing raised";
  } catch (const files::FileError& error) {
    EXPECT_STREQ(error.what(), "Input/output error");
  }
  // Waited for, and what it raised dropped.
  background.Begin([] { throw files::FileError("dropped"); });
  background.Wait();
  background.Begin([] {});
  EXPECT_NO_THROW(background.Finish());
}

}  // namespace

namespace {

// What a chunk holds, to compare chunks read on either thread.
using ChunkSeen = std::tuple<bool, std::uint64_t, std::uint64_t, std::uint64_t, std::vector<Found>>;

ChunkSeen Seen(const check::Chunk& chunk) {
  std::vector<Found> messages;
  for (const check::ChunkMessage& message : chunk.messages) Add(messages, message.line, message.sighting);
  return {chunk.whole, chunk.begins, chunk.ends, chunk.line_ends, messages};
}

// Twenty chunks or so of ordinary lines and messages: more than are
// scanned ahead, so every place a chunk is held in is used many times.
std::string ManyChunks() {
  std::mt19937 random(7);
  std::string log;
  while (log.size() < 20 * kChunk) {
    log += random() % 8 == 0 ? MessageLine(random, static_cast<int>(random() % 8))
                             : std::string(10 + random() % 300, static_cast<char>('a' + random() % 26));
    log += "\n";
  }
  return log;
}

TEST(SharedChunks, HandsOnEveryChunkOnceInTheOrderOfTheFileWhicheverThreadScannedIt) {
#ifdef SYSLOGTEST_EMULATOR_WITHOUT_THREADS
  GTEST_SKIP() << "the emulator cannot start a thread in this program";
#endif
  const std::string log = ManyChunks();
  const std::string path = testing::TempDir() + "shared.log";
  std::ofstream(path, std::ios::binary) << log;
  files::InputFile file(path, false);

  // One after the other on this thread, from the second chunk on.
  check::ChunkReader alone(file);
  std::vector<ChunkSeen> expected;
  check::Chunk chunk;
  std::uint64_t count = 0;
  for (; (count + 2) * kChunk + check::ChunkReader::kOverhang <= log.size(); ++count) {
    alone.Read((count + 1) * kChunk, false, chunk);
    expected.push_back(Seen(chunk));
  }
  ASSERT_GT(count, 2 * check::SharedChunks::kAhead);

  runtime::Background helper;
  check::ChunkReader reader(file);
  // A caller that takes its chunks at once, one that is slower than the
  // helper (which then fills every place ahead), and one that stops
  // halfway, leaving the helper's chunks untaken.
  for (const int round : {0, 1, 2}) {
    SCOPED_TRACE(round);
    std::vector<ChunkSeen> taken;
    {
      check::SharedChunks shared(file, kChunk, count, reader, helper);
      while (const check::Chunk* next = shared.Next()) {
        taken.push_back(Seen(*next));
        if (round == 1) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (round == 2 && taken.size() == count / 2) break;
      }
    }
    ASSERT_EQ(taken.size(), round == 2 ? count / 2 : count);
    for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_TRUE(taken[i] == expected[i]) << "chunk " << i;
  }
  static_cast<void>(std::remove(path.c_str()));
}

}  // namespace
