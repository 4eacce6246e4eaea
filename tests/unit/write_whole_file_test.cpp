// The new file that WriteWholeFile fills is created exclusively: a name
// someone made in the meantime, a file or a link, is never written through,
// and the next name is tried. The names come from here, not the clock, so
// that the test can take them first.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/files.h"
#include "files/temporary_name.h"

namespace {

std::vector<std::string> g_names;
std::size_t g_next = 0;

void PlantNames(std::vector<std::string> names) {
  g_names = std::move(names);
  g_next = 0;
}

// An empty folder of the test's own, below the current one.
std::string FreshFolder(const std::string& name) {
  std::filesystem::remove_all(name);
  std::filesystem::create_directory(name);
  return name;
}

}  // namespace

namespace files {

std::string TemporaryName() { return g_next < g_names.size() ? g_names[g_next++] : ".syslogtest-spare000"; }

}  // namespace files

namespace {

std::string Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

TEST(WriteWholeFile, NeverWritesThroughANameTakenMeanwhile) {
  const std::string folder = FreshFolder("write-whole-file");
  PlantNames({".syslogtest-taken001", ".syslogtest-free0001"});
  const std::string taken = files::JoinPath(folder, ".syslogtest-taken001");
  Write(taken, "someone else's");
  const std::string output = files::JoinPath(folder, "copy");
  files::WriteWholeFile(output, "ours", 0644);
  EXPECT_EQ(Read(output), "ours");
  EXPECT_EQ(Read(taken), "someone else's");
}

TEST(WriteWholeFile, GivesUpWhenEveryNameIsTakenAndWritesNothing) {
  const std::string folder = FreshFolder("write-whole-file-all-taken");
  std::vector<std::string> names;
  for (unsigned i = 0; i < files::kTemporaryNameAttempts; ++i) {
    names.push_back(".syslogtest-all" + std::to_string(10000 + i));
    Write(files::JoinPath(folder, names.back()), "someone else's");
  }
  PlantNames(names);
  const std::string output = files::JoinPath(folder, "copy");
  EXPECT_THROW(files::WriteWholeFile(output, "ours", 0644), files::FileError);
  EXPECT_FALSE(files::StatusAt(output, false).has_value());
  for (const std::string& name : names) EXPECT_EQ(Read(files::JoinPath(folder, name)), "someone else's");
}

}  // namespace
