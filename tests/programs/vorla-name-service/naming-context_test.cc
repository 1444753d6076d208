// The naming contexts and binding iterators over the wire: this process is
// the client of a naming server in another process; the objects it binds
// are generic factories served by further processes, killed to make a
// bound server go away. omniORB's nameclt takes our root context as its
// naming service.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "naming-names.h"
#include "orb-peers.h"
#include "orbitgtk.h"
#include "test-support.h"

using vorla_test::Child;
using vorla_test::list_all;
using vorla_test::parse_name;

namespace {

using NamingContext = CosNaming::NamingContext;

#define VORLA_NAMING_SERVER \
  VORLA_BINARY_DIR "/tests/programs/vorla-name-service/vorla-test-naming-server"

// One ORB serves the whole test process: the static is initialized on the first call, and later
// calls return the same pointer.
CORBA::ORB_ptr client_orb() {
  static CORBA::ORB_ptr orb = [] {
    // Calls made at the same time each get a connection of their own, in
    // the order they are made: the ORB's default of five per server would
    // hold the later ones back.
    char name[] = "naming-context-test", option[] = "-ORBmaxGIOPConnectionPerServer",
         value[] = "16";
    char *argv[] = {name, option, value, nullptr};
    int argc = 3;
    CORBA::Environment ev;
    return vorlorb_CORBA_init(&argc, argv, VORLORB_INIT_NO_FILE_COOKIE, &ev);
  }();
  return orb;
}

// A process serving one object, killed on demand.
class ObjectServer {
 public:
  // The peer prints its object's reference as a line of output, and reading it also waits until
  // the object is served. If no line comes, object_ stays nil.
  ObjectServer() : child_({VORLA_ORB_PEER, "serve", "--no-cookie"}) {
    std::string ior;
    if (child_.read_line(&ior)) object_ = client_orb()->string_to_object(ior.c_str());
  }
  // The reference stays owned by this ObjectServer; callers must neither release it nor use it
  // after the server object is gone.
  CORBA::Object_ptr object() const { return object_; }
  // Waiting for the exit matters: the calls that follow must meet a process that is gone, not one
  // still about to die.
  void kill() {
    child_.signal(SIGKILL);
    child_.wait_exit();
  }
  void signal(int sig) { child_.signal(sig); }

 private:
  Child child_;
  CORBA::Object_var object_;
};

// The outcome of a call in a few words: "ok", the exception, and for
// NotFound its reason and rest of name.
template <typename F>
std::string outcome(F call) {
  // NotFound is caught before its base class CORBA::Exception; in the other order its reason and
  // rest of name would be lost.
  try {
    call();
    return "ok";
  } catch (const NamingContext::NotFound &e) {
    // Indexed by the value of e.why, so the order must be that of the NotFoundReason enumeration.
    static const char *reasons[] = {"missing_node", "not_context", "not_object"};
    // Resolving X/Y where X is an object gives "NotFound not_context X./Y."; the dots stand before
    // the empty kinds.
    return std::string("NotFound ") + reasons[e.why] + " " + vorla_test::name_text(e.rest_of_name);
  } catch (const CORBA::Exception &e) {
    return e._name();
  }
}

// Each test gets a naming server process of its own with an empty root context, so bindings do not
// carry over from one test to the next. Tests that need server options drop this server and call
// start_server again.
class Naming : public ::testing::Test {
 protected:
  void SetUp() override { start_server({}); }
  // Returns void because the ASSERT macros leave a function with a plain return.
  void start_server(const std::vector<std::string> &options) {
    std::vector<std::string> argv = {VORLA_NAMING_SERVER};
    argv.insert(argv.end(), options.begin(), options.end());
    server_ = std::make_unique<Child>(argv);
    std::string ior;
    // The server prints its root context's reference as its first line; waiting for it also keeps
    // the test from calling before the server is up.
    ASSERT_TRUE(server_->read_line(&ior)) << server_->stderr_text();
    ior_ = ior;
    // The temporary Object_var releases the reference that string_to_object returns once _narrow
    // has made its own.
    root_ = NamingContext::_narrow(CORBA::Object_var(client_orb()->string_to_object(ior.c_str())));
    ASSERT_FALSE(CORBA::is_nil(root_));
  }
  // An empty name lists the root itself. Another name is resolved first, and that call can itself
  // change the bindings, as resolve drops a binding whose server is gone.
  std::string list(const char *name = "") {
    if (!*name) return list_all(root_);
    CORBA::Object_var obj = root_->resolve(parse_name(name));
    return list_all(CosNaming::NamingContext_var(NamingContext::_narrow(obj)));
  }
  // Binds the root context of another naming server as name.
  void bind_root_of(Child *server, const char *name) {
    // This consumes the line with the reference, so it works once for each server and only if
    // nobody has read that line before.
    std::string ior;
    ASSERT_TRUE(server->read_line(&ior));
    root_->bind_context(parse_name(name),
                        CosNaming::NamingContext_var(NamingContext::_narrow(
                            CORBA::Object_var(client_orb()->string_to_object(ior.c_str())))));
  }
  // One call of a client and its expected outcome.
  struct QueuedCall {
    // The thread that makes the call is the one that writes got; the test reads it only after
    // joining that thread.
    std::function<void()> call;
    const char *outcome;
    std::string got = "";
  };
  // Makes the calls, each from a thread of its own and each after the one
  // before has reached the daemon, while the daemon waits for a naming
  // server that was stopped; then lets it go on and checks their outcomes.
  void queue_while_the_daemon_waits(std::vector<QueuedCall> *calls) {
    // This server is bound in the root as "far" and the binding is left there, so a test that
    // lists the root afterwards must expect "far. context" too.
    Child far({VORLA_NAMING_SERVER});
    ASSERT_NO_FATAL_FAILURE(bind_root_of(&far, "far"));
    far.signal(SIGSTOP);
    std::vector<std::thread> threads;
    // This is the call that keeps the daemon busy: it has to pass the name x on to the stopped
    // server. Its own outcome is not checked.
    threads.emplace_back(
        [&] { outcome([&] { CORBA::Object_var o = root_->resolve(parse_name("far/x")); }); });
    for (auto &c : *calls) {
      // The pause is what sets the order in which the calls arrive; nothing else synchronizes the
      // threads with the daemon. The first pause lets the blocking resolve get there before the
      // first queued call.
      g_usleep(150 * 1000);
      threads.emplace_back([&c] { c.got = outcome(c.call); });
    }
    // The last call needs the same time to arrive before the daemon is released. With six calls
    // the far server stays stopped for about 7 x 150 ms, a little over a second, which has to
    // remain below the daemon's call timeout.
    g_usleep(150 * 1000);
    far.signal(SIGCONT);
    // All threads are joined before got is read and before the locals that the calls capture by
    // reference go out of scope.
    for (auto &t : threads) t.join();
    for (const auto &c : *calls) EXPECT_EQ(c.got, c.outcome) << "call " << &c - calls->data();
  }
  // Compares with _is_equivalent because the reference that comes back is a different local object
  // from the expected one, even when both denote the same remote object.
  bool resolves_to(const char *name, CORBA::Object_ptr expected) {
    CORBA::Object_var got = root_->resolve(parse_name(name));
    return got->_is_equivalent(expected);
  }

  // Members are destroyed in reverse order, so root_ is released before the Child of its server is
  // destroyed.
  std::unique_ptr<Child> server_;
  std::string ior_;
  CosNaming::NamingContext_var root_;
};

TEST_F(Naming, OneComponentOperationsFollowTheBindingsState) {
  // The reference of dead was read before its process is killed, so it can still be bound like
  // another; only a call to it fails.
  ObjectServer live, other, dead;
  dead.kill();
  CosNaming::NamingContext_var context = root_->new_context();
  enum State { kUnbound, kLive, kDead };
  // What the name is bound to afterwards: nothing, the first live object,
  // the new object, or a context.
  enum After { kNone, kFirst, kNew, kContext };
  // Seven operations over three states make 21 rows. A binding to a dead object counts as unbound
  // for the bind and resolve operations, while unbind still finds it and answers ok.
  struct {
    const char *op;
    State state;
    const char *outcome;
    After after;
  } rows[] = {
      {"bind", kUnbound, "ok", kNew},
      {"bind", kLive, "AlreadyBound", kFirst},
      {"bind", kDead, "ok", kNew},
      {"rebind", kUnbound, "ok", kNew},
      {"rebind", kLive, "ok", kNew},
      {"rebind", kDead, "ok", kNew},
      {"bind_context", kUnbound, "ok", kContext},
      {"bind_context", kLive, "AlreadyBound", kFirst},
      {"bind_context", kDead, "ok", kContext},
      {"rebind_context", kUnbound, "ok", kContext},
      {"rebind_context", kLive, "ok", kContext},
      {"rebind_context", kDead, "ok", kContext},
      {"resolve", kUnbound, "NotFound missing_node n.k", kNone},
      {"resolve", kLive, "ok", kFirst},
      {"resolve", kDead, "NotFound missing_node n.k", kNone},
      {"unbind", kUnbound, "NotFound missing_node n.k", kNone},
      {"unbind", kLive, "ok", kNone},
      {"unbind", kDead, "ok", kNone},
      {"bind_new_context", kUnbound, "ok", kContext},
      {"bind_new_context", kLive, "AlreadyBound", kFirst},
      {"bind_new_context", kDead, "ok", kContext},
  };
  const CosNaming::Name n = parse_name("n.k");
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string(r.op) + " over state " + std::to_string(r.state));
    try {
      // Clears what the previous row left under n.k. Where nothing is left, as before the first
      // row, NotFound is expected and ignored.
      root_->unbind(n);
    } catch (const NamingContext::NotFound &) {
    }
    // A plain bind is enough to set up the state, since the name was just unbound.
    if (r.state != kUnbound) root_->bind(n, r.state == kLive ? live.object() : dead.object());
    std::string op = r.op;
    CORBA::Object_var resolved;
    // At most one of the comparisons holds, so each row makes a single call; a misspelt operation
    // would make none and come out as "ok".
    EXPECT_EQ(outcome([&] {
                if (op == "bind") root_->bind(n, other.object());
                if (op == "rebind") root_->rebind(n, other.object());
                if (op == "bind_context") root_->bind_context(n, context);
                if (op == "rebind_context") root_->rebind_context(n, context);
                if (op == "resolve") resolved = root_->resolve(n);
                if (op == "unbind") root_->unbind(n);
                if (op == "bind_new_context")
                  CosNaming::NamingContext_var made = root_->bind_new_context(n);
              }),
              r.outcome);
    if (op == "resolve" && r.state == kLive) {
      EXPECT_TRUE(resolved->_is_equivalent(live.object()));
    }
    switch (r.after) {
      // The listing does not test the objects, so an empty one shows that the binding was really
      // removed. For resolve over a dead object this means resolve itself removed it.
      case kNone: EXPECT_EQ(list(), "") << "the binding stays"; break;
      // The listing alone would look the same for the first and the new object, so the name is
      // also resolved to tell them apart.
      case kFirst:
        EXPECT_EQ(list(), "n.k object\n");
        EXPECT_TRUE(resolves_to("n.k", live.object()));
        break;
      case kNew:
        EXPECT_EQ(list(), "n.k object\n");
        EXPECT_TRUE(resolves_to("n.k", other.object()));
        break;
      case kContext: EXPECT_EQ(list(), "n.k context\n"); break;
    }
  }
}

TEST_F(Naming, KindIsKeptButNotCompared) {
  ObjectServer first, second;
  root_->bind(parse_name("a.x"), first.object());
  EXPECT_EQ(outcome([&] { root_->bind(parse_name("a.y"), second.object()); }), "AlreadyBound");
  // Asking for a.y finds the object bound as a.x: only the id decides. The listing then shows the
  // kind given at the first bind.
  EXPECT_TRUE(resolves_to("a.y", first.object()));
  EXPECT_EQ(list(), "a.x object\n");
}

TEST_F(Naming, EmptyNameIsNotFoundEverywhere) {
  ObjectServer object;
  const CosNaming::Name empty;
  CosNaming::NamingContext_var context = root_->new_context();
  // The space at the end belongs there: outcome puts it before the rest of name, which is empty
  // here.
  const char *expected = "NotFound missing_node ";
  EXPECT_EQ(outcome([&] { root_->bind(empty, object.object()); }), expected);
  EXPECT_EQ(outcome([&] { root_->rebind(empty, object.object()); }), expected);
  EXPECT_EQ(outcome([&] { root_->bind_context(empty, context); }), expected);
  EXPECT_EQ(outcome([&] { root_->rebind_context(empty, context); }), expected);
  EXPECT_EQ(outcome([&] { CORBA::Object_var o = root_->resolve(empty); }), expected);
  EXPECT_EQ(outcome([&] { root_->unbind(empty); }), expected);
  EXPECT_EQ(outcome([&] { CosNaming::NamingContext_var c = root_->bind_new_context(empty); }),
            expected);
}

TEST_F(Naming, CompoundNamesGoThroughSubContexts) {
  ObjectServer object;
  // Each level must exist before a name can go through it, so the contexts are made from the top
  // down.
  CosNaming::NamingContext_var vorla = root_->bind_new_context(parse_name("VORLA.subcontext"));
  CosNaming::NamingContext_var servers =
      root_->bind_new_context(parse_name("VORLA.subcontext/Servers.subcontext"));
  root_->bind(parse_name("VORLA.subcontext/Servers.subcontext/app.server"), object.object());
  EXPECT_TRUE(resolves_to("VORLA.subcontext/Servers.subcontext", servers));
  EXPECT_TRUE(resolves_to("VORLA.subcontext/Servers.subcontext/app.server", object.object()));
  EXPECT_EQ(list("VORLA.subcontext"), "Servers.subcontext context\n");

  // bind_context through the first level makes a context binding there,
  // which a name of three components reaches through.
  CosNaming::NamingContext_var loose = root_->new_context();
  root_->bind_context(parse_name("VORLA.subcontext/more.c"), loose);
  // Binding through the loose reference and resolving through the root must meet in the same
  // context, since bind_context stores a reference and not a copy.
  loose->bind(parse_name("leaf.o"), object.object());
  EXPECT_EQ(list("VORLA.subcontext"), "Servers.subcontext context\nmore.c context\n");
  EXPECT_TRUE(resolves_to("VORLA.subcontext/more.c/leaf.o", object.object()));

  root_->bind(parse_name("X"), object.object());
  // The rest of name starts with the component that failed, X, and not with the one after it.
  EXPECT_EQ(outcome([&] { CORBA::Object_var o = root_->resolve(parse_name("X/Y")); }),
            "NotFound not_context X./Y.");
  EXPECT_EQ(outcome([&] { CORBA::Object_var o = root_->resolve(parse_name("Q/Y")); }),
            "NotFound missing_node Q./Y.");
  // A failure further down names what is left at that level.
  EXPECT_EQ(
      outcome([&] { CORBA::Object_var o = root_->resolve(parse_name("VORLA.subcontext/none/x")); }),
      "NotFound missing_node none./x.");
  // Only the last component is unbound; the context that held it stays and lists as empty.
  root_->unbind(parse_name("VORLA.subcontext/Servers.subcontext/app.server"));
  EXPECT_EQ(list("VORLA.subcontext/Servers.subcontext"), "");
}

TEST_F(Naming, ContextBoundInItselfTakesAVeryLongName) {
  // A client may send a name of as many components as a request holds:
  // walking it down the contexts of the server must not exhaust its stack.
  ObjectServer object;
  // The root is bound in itself, so a name may repeat "loop" as often as it likes and still end in
  // the root, where "leaf" is bound.
  root_->bind_context(parse_name("loop"), root_);
  root_->bind(parse_name("leaf"), object.object());
  const CORBA::ULong depth = 100000;
  CosNaming::Name name;
  name.length(depth + 1);
  // The name takes ownership of each duplicated string and frees it; the kinds keep their default,
  // the empty string.
  for (CORBA::ULong i = 0; i < depth; ++i) name[i].id = CORBA::string_dup("loop");
  name[depth].id = CORBA::string_dup("leaf");
  CORBA::Object_var found;
  EXPECT_EQ(outcome([&] { found = root_->resolve(name); }), "ok");
  // EXPECT_EQ does not stop the test, so a failed resolve would leave found nil here.
  if (!CORBA::is_nil(found)) {
    EXPECT_TRUE(found->_is_equivalent(object.object()));
  }
  // Assigning again frees the old "leaf". The failure must report the last component alone, as the
  // 100000 before it were used up on the way.
  name[depth].id = CORBA::string_dup("none");
  EXPECT_EQ(outcome([&] { CORBA::Object_var o = root_->resolve(name); }),
            "NotFound missing_node none.");
  // The listing also proves that the server survived both long names.
  EXPECT_EQ(list(), "leaf. object\nloop. context\n");
}

TEST_F(Naming, SubContextInAnotherProcessIsReachedThroughIt) {
  Child far({VORLA_NAMING_SERVER});
  std::string far_ior;
  ASSERT_TRUE(far.read_line(&far_ior));
  CosNaming::NamingContext_var far_root =
      NamingContext::_narrow(CORBA::Object_var(client_orb()->string_to_object(far_ior.c_str())));
  ObjectServer object;
  root_->bind_context(parse_name("far"), far_root);
  // Both calls go to the root, which has to pass the remaining components on to the other server.
  root_->bind_new_context(parse_name("far/inner"));
  root_->bind(parse_name("far/inner/leaf"), object.object());
  // Asked directly, the far server lists the new context, so it was made there and not in the
  // first process.
  EXPECT_EQ(list_all(far_root), "inner. context\n");
  EXPECT_TRUE(resolves_to("far/inner/leaf", object.object()));
  // The NotFound raised in the far process comes back to the client with its rest of name intact.
  EXPECT_EQ(outcome([&] { CORBA::Object_var o = root_->resolve(parse_name("far/inner/none")); }),
            "NotFound missing_node none.");
}

TEST_F(Naming, ServersThatDoNotAnswerHoldTheServiceOnlySoLong) {
  ObjectServer object;
  Child far({VORLA_NAMING_SERVER});
  // An ASSERT that fails in the helper only leaves the helper; this wrapper makes it end the test
  // as well.
  ASSERT_NO_FATAL_FAILURE(bind_root_of(&far, "far"));
  root_->bind(parse_name("stopped"), object.object());
  far.signal(SIGSTOP);
  object.signal(SIGSTOP);
  // A stopped server still takes connections: it is alive, at once.
  gint64 t0 = g_get_monotonic_time();
  // Compare with a killed server, over whose binding the same bind succeeds.
  EXPECT_EQ(outcome([&] { root_->bind(parse_name("stopped"), object.object()); }), "AlreadyBound");
  EXPECT_LT(g_get_monotonic_time() - t0, G_USEC_PER_SEC);
  // A name passed on to a context that does not answer fails after the
  // daemon's call timeout, and the service goes on.
  t0 = g_get_monotonic_time();
  EXPECT_EQ(outcome([&] { CORBA::Object_var o = root_->resolve(parse_name("far/x")); }), "TIMEOUT");
  // The bound of 8 seconds leaves room above the daemon's own timeout but catches a call that
  // would hang.
  EXPECT_LT(g_get_monotonic_time() - t0, 8 * G_USEC_PER_SEC);
  // Neither binding was dropped: a server that does not answer in time is not taken for one that
  // is gone.
  EXPECT_EQ(list(), "far. context\nstopped. object\n");
  far.signal(SIGCONT);
  object.signal(SIGCONT);
}

TEST_F(Naming, ResolveDropsTheBindingOfAGoneServer) {
  ObjectServer object;
  root_->bind(parse_name("gone.server"), object.object());
  ASSERT_EQ(list(), "gone.server object\n");
  // Found alive first: the server is known, with a connection to it.
  EXPECT_TRUE(resolves_to("gone.server", object.object()));
  // The daemon may still hold its connection from the resolve above, so it has to notice that the
  // process behind a known connection has died.
  object.kill();
  // The listing does not test the objects.
  EXPECT_EQ(list(), "gone.server object\n");
  EXPECT_EQ(outcome([&] { CORBA::Object_var o = root_->resolve(parse_name("gone.server")); }),
            "NotFound missing_node gone.server");
  // Compared with the listing before the resolve, this shows that the failed resolve removed the
  // binding.
  EXPECT_EQ(list(), "");
}

TEST_F(Naming, ListGivesAtMostHowManyAndTheRestThroughAnIterator) {
  ObjectServer object;
  for (const char *id : {"a", "b", "c"}) root_->bind(parse_name(id), object.object());
  // With three bindings, an iterator is made only when something is left over: asking for exactly
  // 3 gives a nil one, and asking for 0 gives an empty list with everything in the iterator.
  struct {
    CORBA::ULong how_many;
    CORBA::ULong in_list;
    bool iterator;
  } rows[] = {{0, 0, true}, {1, 1, true}, {2, 2, true}, {3, 3, false}, {10, 3, false}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.how_many);
    CosNaming::BindingList_var list;
    CosNaming::BindingIterator_var it;
    root_->list(r.how_many, list.out(), it.out());
    EXPECT_EQ(list->length(), r.in_list);
    EXPECT_EQ(!CORBA::is_nil(it), r.iterator);
    CORBA::ULong total = list->length();
    if (!CORBA::is_nil(it)) {
      CosNaming::BindingList_var more;
      // Asks for more than can be left. For how_many 1 the list has one binding and this call
      // gives the other two, so the total is 3.
      EXPECT_TRUE(it->next_n(10, more.out()));
      total += more->length();
      it->destroy();
    }
    EXPECT_EQ(total, 3u);
  }
  EXPECT_EQ(list_all(root_, 0), "a. object\nb. object\nc. object\n");
}

TEST_F(Naming, IteratorDeliversOneOrManyThenAnswersFalse) {
  ObjectServer object;
  CosNaming::NamingContext_var sub = root_->bind_new_context(parse_name("sub.c"));
  root_->bind(parse_name("obj.o"), object.object());
  root_->bind(parse_name("third.t"), object.object());
  CosNaming::BindingList_var list;
  CosNaming::BindingIterator_var it;
  // One of the three bindings comes in the list, which leaves exactly two for next_one before it
  // answers false.
  root_->list(1, list.out(), it.out());
  ASSERT_EQ(list->length(), 1u);
  std::vector<std::string> seen = {vorla_test::binding_text(list[0])};
  CosNaming::Binding_var one;
  EXPECT_TRUE(it->next_one(one.out()));
  seen.push_back(vorla_test::binding_text(one));
  EXPECT_TRUE(it->next_one(one.out()));
  seen.push_back(vorla_test::binding_text(one));
  EXPECT_FALSE(it->next_one(one.out()));
  // Sorted because the test does not depend on the order in which bindings are delivered.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"obj.o object", "sub.c context", "third.t object"}));

  root_->list(1, list.out(), it.out());
  CosNaming::BindingList_var many;
  // Asking for none answers false although two bindings are left, and uses none of them up: the
  // next call still delivers both.
  EXPECT_FALSE(it->next_n(0, many.out()));
  EXPECT_EQ(many->length(), 0u);
  EXPECT_TRUE(it->next_n(5, many.out()));
  EXPECT_EQ(many->length(), 2u);
  // The end is reported by an empty list and false, and the iterator still exists; only after
  // destroy does a call raise OBJECT_NOT_EXIST.
  EXPECT_FALSE(it->next_n(5, many.out()));
  EXPECT_EQ(many->length(), 0u);
  it->destroy();
  EXPECT_EQ(outcome([&] { it->next_n(1, many.out()); }), "OBJECT_NOT_EXIST");
}

TEST_F(Naming, IteratorStillDeliversWhatWasUnbound) {
  ObjectServer object;
  root_->bind(parse_name("first.f"), object.object());
  root_->bind_new_context(parse_name("second.s"));
  CosNaming::BindingList_var list;
  CosNaming::BindingIterator_var it;
  // With 0 both bindings go to the iterator, so all that it delivers later was fixed before the
  // two unbinds.
  root_->list(0, list.out(), it.out());
  root_->unbind(parse_name("first.f"));
  root_->unbind(parse_name("second.s"));
  EXPECT_EQ(list_all(root_), "");
  CosNaming::BindingList_var rest;
  EXPECT_TRUE(it->next_n(10, rest.out()));
  std::vector<std::string> seen;
  for (CORBA::ULong i = 0; i < rest->length(); ++i)
    seen.push_back(vorla_test::binding_text(rest[i]));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"first.f object", "second.s context"}));
  it->destroy();
}

TEST_F(Naming, DestroyedContextTakesItsBindingsAlong) {
  ObjectServer object;
  CosNaming::NamingContext_var sub = root_->bind_new_context(parse_name("sub"));
  sub->bind(parse_name("inside"), object.object());
  // The context still holds a binding at this point; that does not keep it from being destroyed.
  sub->destroy();
  EXPECT_EQ(outcome([&] { list_all(sub); }), "OBJECT_NOT_EXIST");
  // The binding that names it is left, and a new bind over the gone context
  // succeeds.
  EXPECT_EQ(list(), "sub. context\n");
  // A destroyed context is treated like an object of a dead server: the bind replaces it instead
  // of raising AlreadyBound.
  EXPECT_EQ(
      outcome([&] { CosNaming::NamingContext_var c = root_->bind_new_context(parse_name("sub")); }),
      "ok");
}

// Calls that reached the daemon while it was busy wait their turn; those
// behind a destroy of their object find it gone, as later calls do, and
// neither a bind into a context going away nor the end of a listing is
// answered as if it had succeeded.
TEST_F(Naming, CallsQueuedBehindADestroyFindTheContextGone) {
  // The order of the rows is the order of arrival: the first destroy wins, and the two calls
  // behind it were sent while the context still existed.
  CosNaming::NamingContext_var sub = root_->bind_new_context(parse_name("sub"));
  std::vector<QueuedCall> calls = {
      {[&] { sub->destroy(); }, "ok"},
      {[&] { sub->bind(parse_name("x"), root_); }, "OBJECT_NOT_EXIST"},
      {[&] { sub->destroy(); }, "OBJECT_NOT_EXIST"},
  };
  queue_while_the_daemon_waits(&calls);
  // The binding "sub" outlives its context, and "far" comes from the helper.
  EXPECT_EQ(list(), "far. context\nsub. context\n");
}

TEST_F(Naming, CallsQueuedBehindAnIteratorsDestroyFindItGone) {
  // The server from SetUp is dropped first, then one with a bound of two iterators takes its
  // place.
  server_.reset();
  start_server({"--max-iterators", "2"});
  // The root serves as a handy object to bind. Three names make sure that list(1) leaves something
  // over, as otherwise no iterator would be made.
  for (const char *name : {"a", "b", "c"}) root_->bind(parse_name(name), root_);
  CosNaming::BindingIterator_var oldest, destroyed, third, fourth;
  CosNaming::BindingList_var list;
  root_->list(1, list.out(), oldest.out());
  root_->list(1, list.out(), destroyed.out());
  CosNaming::Binding_var b;
  CosNaming::BindingList_var more;
  // The count runs 2, then 1 after the destroy, 2 with third, and fourth would make 3, so oldest
  // is reclaimed before the last row calls it.
  std::vector<QueuedCall> calls = {
      {[&] { destroyed->destroy(); }, "ok"},
      {[&] { destroyed->next_n(5, more.out()); }, "OBJECT_NOT_EXIST"},
      {[&] { destroyed->destroy(); }, "OBJECT_NOT_EXIST"},
      // Two more iterators, beyond the bound: the oldest goes.
      {[&] { root_->list(1, CosNaming::BindingList_var().out(), third.out()); }, "ok"},
      {[&] { root_->list(1, CosNaming::BindingList_var().out(), fourth.out()); }, "ok"},
      {[&] { oldest->next_one(b.out()); }, "OBJECT_NOT_EXIST"},
  };
  queue_while_the_daemon_waits(&calls);
}

TEST_F(Naming, IteratorsBeyondTheBoundAreReclaimedOldestFirst) {
  server_.reset();
  start_server({"--max-iterators", "2"});
  ObjectServer object;
  root_->bind(parse_name("a"), object.object());
  root_->bind(parse_name("b"), object.object());
  // Two bindings and list(1) leave one binding in each iterator, enough for a single next_one that
  // answers true.
  CosNaming::BindingIterator_var its[3];
  for (auto &it : its) {
    CosNaming::BindingList_var list;
    root_->list(1, list.out(), it.out());
  }
  CosNaming::Binding_var b;
  // Making the third iterator exceeded the bound of 2, so the first one went, while the two
  // younger ones still deliver.
  EXPECT_EQ(outcome([&] { its[0]->next_one(b.out()); }), "OBJECT_NOT_EXIST");
  EXPECT_TRUE(its[1]->next_one(b.out()));
  EXPECT_TRUE(its[2]->next_one(b.out()));
}

TEST_F(Naming, IdleIteratorsAreReclaimed) {
  server_.reset();
  start_server({"--iterator-idle-ms", "400"});
  ObjectServer object;
  // Seven bindings, because busy delivers six in the loop and must not run out.
  for (const char *id : {"a", "b", "c", "d", "e", "f", "g"})
    root_->bind(parse_name(id), object.object());
  CosNaming::BindingIterator_var idle, busy;
  CosNaming::BindingList_var list;
  root_->list(0, list.out(), idle.out());
  root_->list(0, list.out(), busy.out());
  CosNaming::Binding_var b;
  // Each pause of 150 ms is well below the limit of 400 ms, so every call renews busy in time.
  // Together they last at least 900 ms, during which idle is not called once.
  for (int i = 0; i < 6; ++i) {
    g_usleep(150 * 1000);
    EXPECT_TRUE(busy->next_one(b.out()));
  }
  EXPECT_EQ(outcome([&] { idle->next_one(b.out()); }), "OBJECT_NOT_EXIST");
}

TEST_F(Naming, NameCltUsesOurContextAsItsNamingService) {
  ObjectServer object;
  CORBA::String_var object_ior = client_orb()->object_to_string(object.object());
  auto nameclt = [&](std::vector<std::string> args) {
    // The reference from start_server is handed over explicitly, so nameclt needs no naming
    // service configured on the machine.
    args.insert(args.begin(), {"nameclt", "-ior", ior_});
    return vorla_test::run(args);
  };
  auto r = nameclt({"bind_new_context", "apps.dir"});
  EXPECT_TRUE(vorla_test::exited_with(r.status, 0)) << r.out << r.err;
  r = nameclt({"bind", "apps.dir/one.server", static_cast<const char *>(object_ior)});
  EXPECT_TRUE(vorla_test::exited_with(r.status, 0)) << r.out << r.err;
  // What nameclt bound is read back through our own client, so both have to agree on how the name
  // and kind are split.
  EXPECT_EQ(list("apps.dir"), "one.server object\n");
  r = nameclt({"list", "apps.dir"});
  EXPECT_NE(r.out.find("one.server"), std::string::npos) << r.out << r.err;
  r = nameclt({"resolve", "apps.dir/one.server"});
  EXPECT_EQ(r.out.substr(0, 4), "IOR:") << r.out << r.err;
  // Only the first line of the output is the reference; the newline must not go into
  // string_to_object.
  CORBA::Object_var resolved =
      client_orb()->string_to_object(r.out.substr(0, r.out.find('\n')).c_str());
  EXPECT_TRUE(resolved->_is_equivalent(object.object()));
  r = nameclt({"unbind", "apps.dir/one.server"});
  EXPECT_TRUE(vorla_test::exited_with(r.status, 0)) << r.out << r.err;
  EXPECT_EQ(list("apps.dir"), "");
}

}  // namespace
