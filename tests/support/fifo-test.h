// A FIFO that nobody writes to, for the readers of files that must not
// wait on one.
#ifndef VORLA_FIFO_TEST_H
#define VORLA_FIFO_TEST_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

namespace vorla_test {

// Makes a FIFO at path and runs look(path) on it: true when look came back
// within the seconds given. Otherwise the FIFO is opened for writing, which
// lets a reader waiting on it go, and the result is false. The FIFO is
// removed afterwards.
template <typename Look>
bool returns_on_a_silent_fifo(const std::string &path, Look look, int seconds = 5) {
  if (mkfifo(path.c_str(), 0600) != 0) return false;
  auto done = std::async(std::launch::async, [&] { look(path.c_str()); });
  const bool in_time = done.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready;
  if (!in_time) close(open(path.c_str(), O_WRONLY | O_NONBLOCK));
  done.get();
  unlink(path.c_str());
  return in_time;
}

}  // namespace vorla_test

#endif
