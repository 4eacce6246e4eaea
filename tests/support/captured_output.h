// What a piece of code writes to standard output and standard error, byte
// for byte, captured into one file (a text-mode capture would hide the
// carriage returns).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

// What file holds from its start, byte for byte; closes it.
inline std::string ReadAndClose(std::FILE* file) {
  std::string written;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) written += static_cast<char>(c);
  std::fclose(file);
  return written;
}

// Runs run with each descriptor in fds pointing into one temporary file, and
// returns what the file then holds, in the order it was written.
template <typename F>
std::string CapturedOutput(std::initializer_list<int> fds, F run) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::FILE* file = std::tmpfile();
  if (file == nullptr) {
    ADD_FAILURE() << "no temporary file";
    return {};
  }
  std::vector<int> saved;
  for (const int fd : fds) {
    saved.push_back(dup(fd));
    if (saved.back() < 0 || dup2(fileno(file), fd) < 0) ADD_FAILURE() << "cannot redirect descriptor " << fd;
  }
  run();
  std::fflush(stdout);
  std::fflush(stderr);
  auto kept = saved.begin();
  for (const int fd : fds) {
    if (*kept >= 0) {
      if (dup2(*kept, fd) < 0) ADD_FAILURE() << "cannot restore descriptor " << fd;
      close(*kept);
    }
    ++kept;
  }
  return ReadAndClose(file);
}
