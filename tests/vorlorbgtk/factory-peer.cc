// The other process of the ORB tests: a generic-factory server, a client of
// one, or a process that only starts the ORB or exchanges the cookie with a
// display.
//
//   vorlorbgtk-test-peer serve [--no-cookie] [--exchange-first] [--hold-ms N] [--timer]
//                              [ORB options]
//     --exchange-first exchanges the cookie with the display of DISPLAY
//     before it starts the ORB without the file cookie; prints the
//     factory's reference, then "serving" when the main loop
//     runs; supports("main-thread") answers whether the call runs in the
//     main-loop thread, supports("loop-running") whether the loop had
//     started, supports("nest") runs a nested main loop until a
//     supports("release") arrives, supports("timer-ran") whether the 5 ms
//     timer that --timer adds to the main loop fired since the last such
//     call;
//     create_object("self", ["a", "b"]) returns
//     the factory, create_object("probe", []) a ThreadProbe, other kinds or
//     parameters raise CannotActivate.
//   vorlorbgtk-test-peer call [--no-cookie] [--raw-principal TEXT]
//                             [--repeat-ms N] IOR supports|create|dii-supports|probe KIND
//     --raw-principal sends exactly the bytes of TEXT ("\0" stands for a NUL)
//     as the principal, through omniORB's own principal record;
//     --repeat-ms makes supports calls back to back for N ms after a first
//     one and prints "T of N", how many of them answered true; with
//     --server-pid P the N ms are of the processor time that the main
//     thread of process P (the server's) uses meanwhile, which a loaded
//     machine does not shorten as it shortens that thread's share of the
//     wall clock (the calls stop after 30 times N ms of wall clock all the
//     same); a KIND of
//     words joined by commas makes one supports call for each in turn and
//     prints the last answer;
//     probe writes and reads the attributes of the ThreadProbe that
//     create_object(KIND, []) returns;
//     prints "true", "false", "object <type id>", "read R written W" (each
//     "true" when it ran in the main-loop thread) or
//     "exception <repository id>".
//   vorlorbgtk-test-peer init [--uid N] [ORB options]
//     starts the ORB with the file cookie and prints "started".
//   vorlorbgtk-test-peer exchange
//     starts the ORB without the file cookie, exchanges the cookie with the
//     display of DISPLAY and prints "exchanged".

#include <X11/Xlib.h>
#include <glib.h>
#include <omniORB4/CORBA.h>
#include <omniORB4/omniInternal.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "orbitgtk.h"
#include "thread-probe.hh"
#include "vorla-factory.hh"

namespace {

pthread_t main_thread;
bool loop_running = false;
bool released = false;
bool timer_ran = false;

gboolean note_timer(gpointer) {
  timer_ran = true;
  return G_SOURCE_CONTINUE;
}

bool in_main_thread() { return pthread_equal(pthread_self(), main_thread); }

// The processor time, in microseconds, that the main thread of process pid
// has used (user and system), from the kernel's record of the thread; -1
// when it cannot be read.
gint64 main_thread_cpu_microseconds(pid_t pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat";
  gchar *text = nullptr;
  if (!g_file_get_contents(path.c_str(), &text, nullptr, nullptr)) return -1;
  // The fields after the command's closing parenthesis, from the state on:
  // user time is the 12th of them, system time the 13th, in clock ticks.
  const char *rest = strrchr(text, ')');
  unsigned long long user = 0, system = 0;
  int got = rest ? sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user,
                          &system)
                 : 0;
  g_free(text);
  if (got != 2) return -1;
  return gint64((user + system) * 1000000ULL / (unsigned long long)sysconf(_SC_CLK_TCK));
}

class TestProbe : public POA_ThreadProbe {
 public:
  CORBA::Boolean read_in_main_thread() override { return in_main_thread(); }
  CORBA::Boolean written_in_main_thread() override { return written_in_main_thread_; }
  void written_in_main_thread(CORBA::Boolean) override {
    written_in_main_thread_ = in_main_thread();
  }

 private:
  bool written_in_main_thread_ = false;
};

class TestFactory : public POA_VORLA::GenericFactory {
 public:
  CORBA::Boolean supports(const char *kind) override {
    std::string k = kind;
    if (k == "main-thread") return in_main_thread();
    if (k == "loop-running") return loop_running;
    if (k == "timer-ran") {
      bool ran = timer_ran;
      timer_ran = false;
      return ran;
    }
    if (k == "release") {
      released = true;
      return true;
    }
    if (k == "nest") {
      while (!released) g_main_context_iteration(nullptr, TRUE);
      return true;
    }
    return k == "yes";
  }
  CORBA::Object_ptr create_object(const char *kind, const VORLA::stringlist &params) override {
    if (strcmp(kind, "self") == 0 && params.length() == 2 && strcmp(params[0], "a") == 0 &&
        strcmp(params[1], "b") == 0)
      return _this();
    if (strcmp(kind, "probe") == 0 && params.length() == 0) {
      if (!probe_) probe_ = new TestProbe;  // activated by its first _this()
      return probe_->_this();
    }
    throw VORLA::GenericFactory::CannotActivate();
  }

 private:
  TestProbe *probe_ = nullptr;
};

gboolean announce_loop(gpointer) {
  printf("serving\n");
  fflush(stdout);
  return G_SOURCE_REMOVE;
}

CORBA::ORB_ptr start_orb(int *argc, char **argv, int flags) {
  CORBA::Environment ev;
  CORBA::ORB_ptr orb = vorlorb_CORBA_init(argc, argv, flags, &ev);
  if (ev.exception()) {
    printf("exception %s\n", ev.exception()->_rep_id());
    exit(3);
  }
  return orb;
}

bool exchange_cookie() {
  Display *display = XOpenDisplay(nullptr);
  if (!display) return false;
  _vorla_vorlorb_cookie_setup(display, DefaultRootWindow(display));
  XCloseDisplay(display);
  return true;
}

int serve(int argc, char **argv) {
  int flags = 0, hold_ms = 0;
  bool timer = false;
  std::vector<char *> rest = {argv[0]};
  for (int i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--no-cookie") == 0)
      flags = VORLORB_INIT_NO_FILE_COOKIE;
    else if (strcmp(argv[i], "--exchange-first") == 0) {
      if (!exchange_cookie()) return 2;
      flags = VORLORB_INIT_NO_FILE_COOKIE;
    } else if (strcmp(argv[i], "--hold-ms") == 0 && i + 1 < argc)
      hold_ms = atoi(argv[++i]);
    else if (strcmp(argv[i], "--timer") == 0)
      timer = true;
    else
      rest.push_back(argv[i]);
  }
  int n = int(rest.size());
  rest.push_back(nullptr);
  CORBA::ORB_ptr orb = start_orb(&n, rest.data(), flags);
  CORBA::Object_var obj = orb->resolve_initial_references("RootPOA");
  PortableServer::POA_var poa = PortableServer::POA::_narrow(obj);
  TestFactory *factory = new TestFactory;
  PortableServer::ObjectId_var id = poa->activate_object(factory);
  factory->_remove_ref();
  CORBA::Object_var ref = poa->id_to_reference(id);
  poa->the_POAManager()->activate();
  CORBA::String_var ior = orb->object_to_string(ref);
  printf("%s\n", static_cast<const char *>(ior));
  fflush(stdout);
  if (hold_ms) g_usleep(gulong(hold_ms) * 1000);
  loop_running = true;
  g_idle_add(announce_loop, nullptr);
  if (timer) g_timeout_add(5, note_timer, nullptr);
  GMainLoop *loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  return 0;
}

int call(int argc, char **argv) {
  int flags = 0, repeat_ms = 0;
  pid_t server_pid = 0;
  const char *raw_principal = nullptr;
  std::vector<char *> rest = {argv[0]};
  std::vector<std::string> words;
  for (int i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--no-cookie") == 0)
      flags = VORLORB_INIT_NO_FILE_COOKIE;
    else if (strcmp(argv[i], "--raw-principal") == 0 && i + 1 < argc)
      raw_principal = argv[++i];
    else if (strcmp(argv[i], "--repeat-ms") == 0 && i + 1 < argc)
      repeat_ms = atoi(argv[++i]);
    else if (strcmp(argv[i], "--server-pid") == 0 && i + 1 < argc)
      server_pid = pid_t(atoi(argv[++i]));
    else if (g_str_has_prefix(argv[i], "-ORB") && i + 1 < argc) {
      rest.push_back(argv[i]);
      rest.push_back(argv[++i]);
    } else
      words.push_back(argv[i]);
  }
  if (words.size() != 3) return 2;
  int n = int(rest.size());
  rest.push_back(nullptr);
  CORBA::ORB_ptr orb = start_orb(&n, rest.data(), flags);
  if (raw_principal) {
    std::string bytes = raw_principal;
    size_t nul = bytes.find("\\0");
    if (nul != std::string::npos) bytes.replace(nul, 2, std::string(1, '\0'));
    omni::myPrincipalID.length(CORBA::ULong(bytes.size()));
    memcpy(omni::myPrincipalID.NP_data(), bytes.data(), bytes.size());
  }
  try {
    CORBA::Object_var obj = orb->string_to_object(words[0].c_str());
    VORLA::GenericFactory_var factory = VORLA::GenericFactory::_unchecked_narrow(obj);
    const std::string &op = words[1], &kind = words[2];
    if (op == "supports" && repeat_ms) {
      factory->supports(kind.c_str());
      int calls = 0, trues = 0;
      gint64 span = gint64(repeat_ms) * 1000, end = g_get_monotonic_time() + span;
      if (server_pid) {
        gint64 cpu_start = main_thread_cpu_microseconds(server_pid);
        if (cpu_start < 0) return 2;
        end = g_get_monotonic_time() + 30 * span;
        // The kernel's record is read every 16 calls, so that reading it
        // leaves no gaps in the stream.
        for (; calls % 16 || (g_get_monotonic_time() < end &&
                              main_thread_cpu_microseconds(server_pid) - cpu_start < span);
             ++calls)
          trues += factory->supports(kind.c_str());
      }
      for (; !server_pid && g_get_monotonic_time() < end; ++calls)
        trues += factory->supports(kind.c_str());
      printf("%d of %d\n", trues, calls);
    } else if (op == "supports") {
      bool answer = false;
      for (size_t start = 0, comma; start <= kind.size(); start = comma + 1) {
        comma = kind.find(',', start);
        if (comma == std::string::npos) comma = kind.size();
        answer = factory->supports(kind.substr(start, comma - start).c_str());
      }
      printf("%s\n", answer ? "true" : "false");
    } else if (op == "dii-supports") {
      // The request is made by operation name, as a foreign client would.
      CORBA::Request_var req = obj->_request("supports");
      req->add_in_arg() <<= kind.c_str();
      req->set_return_type(CORBA::_tc_boolean);
      req->invoke();
      if (req->env()->exception()) req->env()->exception()->_raise();
      CORBA::Boolean result = false;
      req->return_value() >>= CORBA::Any::to_boolean(result);
      printf("%s\n", result ? "true" : "false");
    } else if (op == "create") {
      VORLA::stringlist params;
      params.length(2);
      params[0] = CORBA::string_dup("a");
      params[1] = CORBA::string_dup("b");
      CORBA::Object_var made = factory->create_object(kind.c_str(), params);
      bool is_factory = !CORBA::is_nil(made) && made->_is_a("IDL:VORLA/GenericFactory:1.0");
      printf("object %s\n", is_factory ? "IDL:VORLA/GenericFactory:1.0" : "?");
    } else if (op == "probe") {
      CORBA::Object_var made = factory->create_object(kind.c_str(), VORLA::stringlist());
      ThreadProbe_var probe = ThreadProbe::_narrow(made);
      probe->written_in_main_thread(true);
      bool written = probe->written_in_main_thread();
      bool read = probe->read_in_main_thread();
      printf("read %s written %s\n", read ? "true" : "false", written ? "true" : "false");
    } else {
      return 2;
    }
  } catch (const CORBA::Exception &e) {
    printf("exception %s\n", e._rep_id());
  }
  fflush(stdout);
  return 0;
}

int init(int argc, char **argv) {
  std::vector<char *> rest = {argv[0]};
  for (int i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--uid") == 0 && i + 1 < argc) {
      if (setuid(uid_t(atoi(argv[++i]))) < 0) return 2;
    } else {
      rest.push_back(argv[i]);
    }
  }
  int n = int(rest.size());
  rest.push_back(nullptr);
  start_orb(&n, rest.data(), 0);
  printf("started\n");
  return 0;
}

int exchange(char **argv) {
  int n = 1;
  start_orb(&n, argv, VORLORB_INIT_NO_FILE_COOKIE);
  if (!exchange_cookie()) return 2;
  printf("exchanged\n");
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  main_thread = pthread_self();
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "serve") return serve(argc, argv);
  if (mode == "call") return call(argc, argv);
  if (mode == "init") return init(argc, argv);
  if (mode == "exchange") return exchange(argv);
  fprintf(stderr, "usage: %s serve|call|init|exchange ...\n", argv[0]);
  return 2;
}
