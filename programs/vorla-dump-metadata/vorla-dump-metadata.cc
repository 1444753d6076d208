// vorla-dump-metadata [database]: lists the records of the metadata
// database (.vorla/metadata.db in the home folder, as the core library
// finds it, unless exactly one argument names another) on standard output.
//
// Keys and list values are runs of NUL-terminated strings; every string is
// printed bounded by the length of its record, so a record without its
// final NUL, or with fewer strings than a line shows, prints what it has
// and nothing beyond it.
//
// The library trusts the pages of the file: a damaged page can make it
// copy past its buffers or recurse without end. The records are therefore
// read in a child process, and one that the library brings down is a read
// error of the database; the records printed before stay printed.

#include <errno.h>
#include <glib.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string_view>

#include "db185.h"
#include "home-folder.h"
#include "vorla-ending-signals.h"

namespace {

// Walks a run of NUL-terminated strings within its length.
class Strings {
 public:
  Strings(const char *data, size_t length) : rest_(data, length) {}
  bool done() const { return rest_.empty(); }
  // The next string, or an empty one past the end.
  std::string_view next() {
    size_t nul = rest_.find('\0');
    std::string_view s = rest_.substr(0, nul);
    rest_ = nul == std::string_view::npos ? std::string_view() : rest_.substr(nul + 1);
    return s;
  }

 private:
  std::string_view rest_;
};

int width(std::string_view s) { return int(MIN(s.size(), size_t(G_MAXINT))); }

bool is_list_key(std::string_view first) {
  return first.size() > 4 && first.substr(first.size() - 4) == "list";
}

void print_record(const db185::Record &r) {
  Strings key(r.key, r.key_length);
  std::string_view first = key.next();
  printf("%.*s ", width(first), first.data());
  if (is_list_key(first)) {
    std::string_view second = key.next();
    printf(" %.*s\n", width(second), second.data());
    Strings value(r.value, r.value_length);
    while (!value.done()) {
      std::string_view item = value.next();
      printf("    %.*s\n", width(item), item.data());
    }
    printf("\n");
  } else {
    std::string_view second = key.next();
    std::string_view third = key.next();
    printf("%.*s %.*s  (value not printed)\n", width(second), second.data(), width(third),
           third.data());
  }
}

// A listing that did not reach its reader (a full disk, say) is a
// failure: 1 with the system's error text, 0 otherwise.
int output_error = 0;  // of the first flush that failed

void flush_output() {
  if (fflush(stdout) != 0 && !output_error) output_error = errno;
}

int finish_output() {
  flush_output();
  if (!output_error && ferror(stdout)) output_error = EIO;
  if (!output_error) return 0;
  fprintf(stderr, "Error writing output: %s\n", g_strerror(output_error));
  return 1;
}

// A signal by which the library's own faults end the process.
bool is_fault(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGABRT || signal == SIGFPE ||
         signal == SIGILL;
}

// The reading child, to which a signal that ends the lister from outside
// is passed on: the child ends by it, and the lister after it.
volatile pid_t reader = 0;

void pass_on(int sig) {
  if (reader > 0) kill(reader, sig);
}

// Lists the database: the exit status.
int list(const char *path) {
  std::unique_ptr<db185::HashFile> db(db185::HashFile::open(path, false));
  if (!db) {
    fprintf(stderr, "Couldn't open `%s' for reading: %s\n", path, g_strerror(errno));
    return 1;
  }
  db185::Record record;
  for (bool first = true;; first = false) {
    // What is printed is out before the library reads on.
    flush_output();
    switch (db->step(first, &record)) {
      case db185::Step::kRecord: print_record(record); break;
      case db185::Step::kEnd: return finish_output();
      case db185::Step::kError: {
        // The cursor's error, not that of flushing what was printed.
        int error = errno;
        flush_output();
        fprintf(stderr, "Error reading database: %s\n", g_strerror(error));
        return 1;
      }
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  gchar *path = argc == 2
                    ? g_strdup(argv[1])
                    : g_strconcat(vorla::home_folder().c_str(), "/.vorla/", "metadata.db", NULL);
  fflush(stdout);
  // The reader's status is the answer: a SIGCHLD ignored by whoever
  // started this program would have the system reap the reader and leave
  // no status to wait for.
  signal(SIGCHLD, SIG_DFL);
  // Held back until the child is known, so that none ends this process
  // and leaves the child reading on.
  sigset_t ending = vorla::EndingSignalsCaught::set(), before;
  sigprocmask(SIG_BLOCK, &ending, &before);
  pid_t child = fork();
  // The child reads; with no process to spare, this one does.
  if (child <= 0) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
    int status = list(path);
    g_free(path);
    return status;
  }
  g_free(path);
  int status = 0;
  {
    reader = child;
    vorla::EndingSignalsCaught caught(pass_on);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    reader = 0;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  if (!is_fault(signal)) {
    // Ended from outside (a closed pipe, an interrupt): so does the lister.
    if (signal) kill(getpid(), signal);
    return 1;
  }
  fprintf(stderr, "Error reading database: %s\n", g_strerror(EINVAL));
  return 1;
}
