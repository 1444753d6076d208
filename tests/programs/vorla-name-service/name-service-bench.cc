// The naming daemon against omniNames, in one run: the same bindings on
// both sides (a leaf object served by another process, bound at a/b/c, and
// a context of 10,000 bindings), then alternating rounds of resolving a/b/c
// and of listing the large context through a binding iterator. Each side's
// results are checked against the other's; the program fails when they
// differ. Prints the median, minimum and maximum of each ratio
// (omniNames' time over ours: above 1 means ours is faster), for the wall
// time the client waited and for the CPU time the server spent, then the
// percentiles of each side's single resolves (a round's time is their sum,
// so a few long waits weigh as much as the common case).
//
//   vorla-name-service-bench [rounds] [resolves per round]

#include <glib.h>
#include <glib/gstdio.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bench-spread.h"
#include "naming-names.h"
#include "orb-peers.h"
#include "orbitgtk.h"

using vorla_test::Child;
using vorla_test::parse_name;

namespace {

#define VORLA_DAEMON VORLA_BINARY_DIR "/programs/vorla-name-service/vorla-name-service"

constexpr int kBigContext = 10000;
constexpr CORBA::ULong kBatch = 1000;

[[noreturn]] void fail(const std::string &why) {
  fprintf(stderr, "vorla-name-service-bench: %s\n", why.c_str());
  exit(1);
}

int free_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(s, reinterpret_cast<sockaddr *>(&a), len) < 0 ||
      getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) < 0)
    fail("no free port");
  close(s);
  return ntohs(a.sin_port);
}

// CPU time of all the threads of a process so far, in seconds (the
// scheduler's own account, finer than the clock ticks of /proc/PID/stat).
double cpu_seconds(pid_t pid) {
  std::string dir = "/proc/" + std::to_string(pid) + "/task";
  double total = 0;
  GDir *tasks = g_dir_open(dir.c_str(), 0, nullptr);
  if (!tasks) return 0;
  while (const char *task = g_dir_read_name(tasks))
    total += atof(vorla_test::read_file(dir + "/" + task + "/schedstat").c_str()) / 1e9;
  g_dir_close(tasks);
  return total;
}

struct Side {
  const char *name;
  pid_t server;
  CosNaming::NamingContext_var root;
  std::vector<gint64> resolve_us;  // each resolve's wall time
};

void populate(Side &side, CORBA::Object_ptr leaf) {
  side.root->bind_new_context(parse_name("a"));
  side.root->bind_new_context(parse_name("a/b"));
  side.root->bind(parse_name("a/b/c"), leaf);
  CosNaming::NamingContext_var big = side.root->bind_new_context(parse_name("big"));
  for (int i = 0; i < kBigContext; ++i) big->bind(parse_name("n" + std::to_string(i) + ".k"), leaf);
}

// Resolves a/b/c count times; checks the answer once.
void resolve_round(Side &side, CORBA::Object_ptr leaf, int count) {
  const CosNaming::Name name = parse_name("a/b/c");
  for (int i = 0; i < count; ++i) {
    gint64 t0 = g_get_monotonic_time();
    CORBA::Object_var found = side.root->resolve(name);
    side.resolve_us.push_back(g_get_monotonic_time() - t0);
    if (i == 0 && !found->_is_equivalent(leaf))
      fail(std::string(side.name) + " resolved a/b/c to another object");
  }
}

// Lists the large context through an iterator, in batches; the sorted names.
std::vector<std::string> list_round(Side &side) {
  CORBA::Object_var obj = side.root->resolve(parse_name("big"));
  CosNaming::NamingContext_var big = CosNaming::NamingContext::_narrow(obj);
  CosNaming::BindingList_var list;
  CosNaming::BindingIterator_var it;
  big->list(kBatch, list.out(), it.out());
  std::vector<std::string> names;
  names.reserve(kBigContext);
  for (CORBA::ULong i = 0; i < list->length(); ++i)
    names.push_back(vorla_test::binding_text(list[i]));
  if (!CORBA::is_nil(it)) {
    while (it->next_n(kBatch, list.out()))
      for (CORBA::ULong i = 0; i < list->length(); ++i)
        names.push_back(vorla_test::binding_text(list[i]));
    it->destroy();
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct Timing {
  double wall;
  double server_cpu;
};

Timing timed(Side &side, const std::function<void()> &work) {
  double cpu0 = cpu_seconds(side.server);
  gint64 t0 = g_get_monotonic_time();
  work();
  gint64 t1 = g_get_monotonic_time();
  return {double(t1 - t0) / 1e6, cpu_seconds(side.server) - cpu0};
}

void report_latencies(Side &side) {
  std::vector<gint64> &t = side.resolve_us;
  std::sort(t.begin(), t.end());
  auto at = [&t](double p) { return long(t[size_t(p * double(t.size() - 1))]); };
  printf("  %-18s resolve in us: median %ld  90%% %ld  99%% %ld  99.9%% %ld  max %ld\n", side.name,
         at(0.5), at(0.9), at(0.99), at(0.999), long(t.back()));
}

}  // namespace

int main(int argc, char **argv) {
  int rounds = argc > 1 ? atoi(argv[1]) : 61;
  int resolves = argc > 2 ? atoi(argv[2]) : 500;

  vorla_test::XServer x;
  if (x.name().empty()) fail("Xvfb did not start");
  vorla_test::ScratchDir tmp;
  setenv("TMP", tmp.path().c_str(), 1);
  setenv("DISPLAY", x.name().c_str(), 1);

  std::string ior;
  Child daemon({VORLA_DAEMON}, {});
  if (!daemon.read_line(&ior)) fail("the daemon did not start: " + daemon.stderr_text());
  int port = free_port();
  std::string data_dir = tmp.path() + "/omninames";
  g_mkdir(data_dir.c_str(), 0700);
  Child omninames({"omniNames", "-start", std::to_string(port), "-always", "-datadir", data_dir,
                   "-ORBendPoint", "giop:tcp:127.0.0.1:" + std::to_string(port)});
  // The leaf object's server has the daemon's cookie, from the file the
  // daemon wrote.
  Child leaf_server({VORLA_ORB_PEER, "serve"});
  std::string leaf_ior;
  if (!leaf_server.read_line(&leaf_ior)) fail("the leaf server did not start");

  int n = 1;
  CORBA::Environment ev;
  CORBA::ORB_ptr orb = vorlorb_CORBA_init(&n, argv, VORLORB_INIT_NO_FILE_COOKIE, &ev);
  Display *display = XOpenDisplay(nullptr);
  if (!display) fail("cannot open the display");
  _vorla_vorlorb_cookie_setup(display, DefaultRootWindow(display));

  CORBA::Object_var leaf = orb->string_to_object(leaf_ior.c_str());
  Side ours = {"vorla-name-service", daemon.pid(), CosNaming::NamingContext::_nil()};
  ours.root =
      CosNaming::NamingContext::_narrow(CORBA::Object_var(orb->string_to_object(ior.c_str())));
  Side theirs = {"omniNames", omninames.pid(), CosNaming::NamingContext::_nil()};
  std::string corbaloc = "corbaloc::127.0.0.1:" + std::to_string(port) + "/NameService";
  for (int tries = 0; tries < 100 && CORBA::is_nil(theirs.root); ++tries) {
    try {
      CORBA::Object_var obj = orb->string_to_object(corbaloc.c_str());
      theirs.root = CosNaming::NamingContext::_narrow(obj);
    } catch (const CORBA::Exception &) {
      g_usleep(50 * 1000);
    }
  }
  if (CORBA::is_nil(theirs.root)) fail("omniNames did not start");

  populate(ours, leaf);
  populate(theirs, leaf);
  if (list_round(ours) != list_round(theirs)) fail("the two sides list different bindings");

  std::vector<double> resolve_wall, resolve_cpu, list_wall, list_cpu;
  double ours_resolve_total = 0, ours_list_total = 0;
  for (int r = 0; r < rounds; ++r) {
    Side *order[2] = {&ours, &theirs};
    if (r % 2) std::swap(order[0], order[1]);
    Timing res[2], lst[2];
    std::vector<std::string> listed[2];
    for (int s = 0; s < 2; ++s) {
      res[s] = timed(*order[s], [&] { resolve_round(*order[s], leaf, resolves); });
      lst[s] = timed(*order[s], [&] { listed[s] = list_round(*order[s]); });
    }
    if (listed[0] != listed[1] || int(listed[0].size()) != kBigContext)
      fail("the two sides listed different bindings");
    int o = order[0] == &ours ? 0 : 1, t = 1 - o;
    resolve_wall.push_back(res[t].wall / res[o].wall);
    resolve_cpu.push_back(res[t].server_cpu / res[o].server_cpu);
    list_wall.push_back(lst[t].wall / lst[o].wall);
    list_cpu.push_back(lst[t].server_cpu / lst[o].server_cpu);
    ours_resolve_total += res[o].wall;
    ours_list_total += lst[o].wall;
  }
  printf("%d rounds; resolve of a/b/c x %d, list of %d bindings in batches of %u\n", rounds,
         resolves, kBigContext, kBatch);
  printf("ratios omniNames / vorla-name-service (above 1: ours is faster)\n");
  vorla_test::print_spread("resolve, client wall time", resolve_wall);
  vorla_test::print_spread("resolve, server CPU time", resolve_cpu);
  vorla_test::print_spread("list, client wall time", list_wall);
  vorla_test::print_spread("list, server CPU time", list_cpu);
  report_latencies(ours);
  report_latencies(theirs);
  printf("ours: %.1f us a resolve, %.1f ms a list\n", ours_resolve_total / rounds / resolves * 1e6,
         ours_list_total / rounds * 1e3);
  XCloseDisplay(display);
  return 0;
}
