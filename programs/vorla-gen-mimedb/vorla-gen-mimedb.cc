// vorla-gen-mimedb [filename]: compiles the MIME-magic rules file (the
// argument, or the "mime-magic" configuration file) into "<filename>.dat",
// the parsed records one after another.
//
// The output is written to a temporary file beside it and renamed over the
// old one at the end, so a reader never sees half a file and a failed run
// leaves the old compiled rules in place; the old one's permissions and a
// symbolic link to it are kept.

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "vorla-ending-signals.h"
#include "vorla-files.h"
#include "vorla-lib.h"
#include "vorla-links.h"
#include "vorla-magic.h"

namespace {

// The temporary file while it exists: an interrupt, a termination or a
// hang-up removes it before the signal ends the program.
const char *volatile temporary = nullptr;

void remove_temporary(int sig) {
  if (const char *path = temporary) unlink(path);
  vorla::EndingSignalsCaught::end_by(sig);
}

void usage(FILE *stream, const char *program) {
  fprintf(stream, "Usage: %s [filename]\n", program);
}

// Writes the records through a temporary file renamed to path at the end.
// Returns 0, or the message format of the step that failed.
const char *write_records(const char *path, const VorlaMagicEntry *entries, int count) {
  // The new file takes the old one's place as writing over it would: at
  // the end of a symbolic link, with the old file's permissions (a shared
  // compiled file stays readable by the users that read it). A new file
  // gets the permissions a newly created file would have.
  // A link another user put in a shared folder (as /tmp) is not followed:
  // it could name any file of this user's.
  std::string planted;
  if (vorla::leads_through_planted_link(path, &planted))
    return "%s: Can not create the output file %s\n";
  // A link that names no file yet stays too: the file is made where it
  // points, as creating it through the link would.
  std::string end;
  int err = 0;
  if (!vorla::resolve_links(path, &end, &err, &planted)) end = path;
  struct stat st;
  bool replaces = stat(end.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  gchar *target = g_strdup(end.c_str());
  mode_t mask = umask(0);
  umask(mask);
  mode_t mode = replaces ? st.st_mode & 0777 : 0666 & ~mask;

  gchar *tmp = g_strconcat(target, ".XXXXXX", NULL);
  vorla::EndingSignalsCaught caught(remove_temporary);
  // Held back until the file is known by its name.
  sigset_t ending = vorla::EndingSignalsCaught::set(), before;
  sigprocmask(SIG_BLOCK, &ending, &before);
  int fd = g_mkstemp(tmp);
  if (fd < 0 && errno == ENAMETOOLONG) {
    // A compiled file of the longest name a folder takes has no room for
    // the suffix: a short hidden name in the same folder stands in.
    gchar *folder = g_path_get_dirname(target);
    g_free(tmp);
    tmp = g_build_filename(folder, ".XXXXXX", NULL);
    g_free(folder);
    fd = g_mkstemp(tmp);
  }
  if (fd >= 0) temporary = tmp;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (fd < 0) {
    g_free(tmp);
    g_free(target);
    return "%s: Can not create the output file %s\n";
  }
  fchmod(fd, mode);
  FILE *out = fdopen(fd, "wb");
  const char *failure = NULL;
  if (!out) {
    close(fd);
    failure = "%s: Can not create the output file %s\n";
  } else {
    size_t written = fwrite(entries, VORLA_MAGIC_RECORD_SIZE, size_t(count), out);
    if (written < size_t(count) || fflush(out) != 0 || fsync(fileno(out)) != 0)
      failure = "%s: Error while writing the contents of %s\n";
    if (fclose(out) != 0 && !failure) failure = "%s: Error while writing the contents of %s\n";
    if (!failure && rename(tmp, target) != 0) failure = "%s: Can not create the output file %s\n";
  }
  if (failure) unlink(tmp);
  temporary = nullptr;
  g_free(tmp);
  g_free(target);
  return failure;
}

}  // namespace

int main(int argc, char **argv) {
  const char *program = argv[0];
  vorla_lib_init_flag = TRUE;
  vorla_lib_init("vorla-gen-mimedb", "1.0.7");

  gchar *input = NULL;
  if (argc > 1) {
    if (argv[1][0] == '-') {
      usage(stderr, program);
      return 1;
    }
    if (vorla_file_exists(argv[1])) input = g_strdup(argv[1]);
  } else {
    input = vorla_config_file("mime-magic");
  }
  if (!input) {
    printf("Input file does not exist (or unspecified)...\n");
    usage(stdout, program);
    return 1;
  }

  int count = 0;
  VorlaMagicEntry *entries = vorla_magic_parse(input, &count);
  if (count == 0) {
    fprintf(stderr, "%s: Error parsing the %s file\n", program, input);
    g_free(input);
    return 1;
  }

  gchar *output = g_strconcat(input, ".dat", NULL);
  const char *failure = write_records(output, entries, count);
  if (failure) fprintf(stderr, failure, program, output);
  g_free(output);
  g_free(entries);
  g_free(input);
  return failure ? 1 : 0;
}
