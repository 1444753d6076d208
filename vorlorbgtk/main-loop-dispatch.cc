#include "main-loop-dispatch.h"

#include <glib.h>
#include <linux/futex.h>
#include <omniORB4/CORBA.h>
#include <omniORB4/callDescriptor.h>
#include <pthread.h>
#include <sched.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <exception>
#include <mutex>

namespace vorlorb {

namespace {

// A hand-over between threads that sleep costs two wake-ups, which on a
// loaded machine take longer than the call itself. The waiting thread
// watches for the answer this long before it sleeps, and the main loop,
// having served a call, watches as long for the next one before it goes
// back to poll: calls that come in a stream are served without either
// thread sleeping, and an idle process spins at most this long.
constexpr gint64 kWatchMicroseconds = 200;

// Before yielding, the watch spins this many times without leaving the
// processor (about ten microseconds): an answer that comes that soon is seen at
// once instead of after a system call.
constexpr int kPauseSpins = 300;

// The longest time the main loop serves calls before it goes round.
constexpr gint64 kServeSliceMicroseconds = 4000;

// After serving, the main loop stays awake this long (going round without
// sleeping), so the next call of a stream, or the rest of a stream cut by
// the slice, finds it awake.
constexpr gint64 kAwakeMicroseconds = 1000;

// The states of a call, in the word its waiting thread sleeps on.
enum : int { kCallPending = 0, kCallAnswered = 1, kCallWaiterAsleep = 2 };

// One call waiting for the main loop, on the stack of the thread that waits.
struct PendingCall {
  omniCallDescriptor *descriptor;
  omniServant *servant;
  std::exception_ptr error;
  PendingCall *next = nullptr;
  std::atomic<int> state{kCallPending};
};
static_assert(sizeof(std::atomic<int>) == sizeof(int), "the state is a futex word");

// The calls between the ORB's threads and the main loop's source, oldest
// first.
struct CallQueue {
  std::mutex lock;
  PendingCall *first = nullptr;      // under the lock
  PendingCall *last = nullptr;       // under the lock
  std::atomic<bool> waiting{false};  // first is set, readable without the lock
  // The main loop is watching waiting: a thread that queues a call meanwhile
  // need not wake the main context.
  std::atomic<bool> watching{false};
  // Until then the main loop goes round without sleeping in poll: a call
  // that comes meanwhile needs no wake-up (main loop only).
  gint64 awake_until = 0;
};

struct CallSource {
  GSource source;
  CallQueue *queue;
};

pthread_t main_thread;
bool installed = false;
CallQueue *queue = nullptr;

void futex_wait(std::atomic<int> *word, int value) {
  syscall(SYS_futex, reinterpret_cast<int *>(word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
}

void futex_wake(std::atomic<int> *word) {
  syscall(SYS_futex, reinterpret_cast<int *>(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// Tells the processor that this is a spin: it slows the loop a little and
// leaves more of the core to a sibling thread.
inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Watches for ready() for kWatchMicroseconds; true when it came. After the
// first kPauseSpins looks it yields the processor between looks: on a busy
// machine the thread it waits for may need this very processor.
template <typename Ready>
bool watch(Ready ready) {
  for (int i = 0; i < kPauseSpins; ++i) {
    if (ready()) return true;
    cpu_relax();
  }
  gint64 end = g_get_monotonic_time() + kWatchMicroseconds;
  do {
    for (int i = 0; i < 16; ++i) {
      if (ready()) return true;
      sched_yield();
    }
  } while (g_get_monotonic_time() < end);
  return ready();
}

void enqueue(CallQueue *q, PendingCall *call) {
  std::lock_guard<std::mutex> guard(q->lock);
  if (q->last)
    q->last->next = call;
  else
    q->first = call;
  q->last = call;
  q->waiting.store(true, std::memory_order_seq_cst);
}

PendingCall *take_call(CallQueue *q) {
  std::lock_guard<std::mutex> guard(q->lock);
  PendingCall *call = q->first;
  if (call) {
    q->first = call->next;
    if (!q->first) q->last = nullptr;
    q->waiting.store(q->first != nullptr, std::memory_order_relaxed);
  }
  return call;
}

// The main loop's watch between calls. A thread that queues a call sets
// waiting, then looks at watching; the main loop clears watching, then
// looks at waiting: either the main loop sees the call or the thread wakes
// the main context. Watching is set only while this watch runs and while
// the loop stays awake after serving (awake_until set): a call served
// after the watch may run a nested loop that sleeps, and must be woken.
bool watch_for_call(CallQueue *q) {
  q->watching.store(true, std::memory_order_seq_cst);
  bool seen = watch([q] { return q->waiting.load(std::memory_order_acquire); });
  q->watching.store(false, std::memory_order_seq_cst);
  return seen || q->waiting.load(std::memory_order_seq_cst);
}

void answer(PendingCall *call) {
  // The record may be gone as soon as the state says answered; the wake-up
  // only needs the word's address, and a stray wake-up is harmless.
  std::atomic<int> *state = &call->state;
  if (state->exchange(kCallAnswered, std::memory_order_acq_rel) == kCallWaiterAsleep)
    futex_wake(state);
}

void wait_for_answer(PendingCall *call) {
  if (watch([call] { return call->state.load(std::memory_order_acquire) == kCallAnswered; }))
    return;
  int expected = kCallPending;
  if (!call->state.compare_exchange_strong(expected, kCallWaiterAsleep, std::memory_order_acq_rel))
    return;  // answered meanwhile
  do {
    futex_wait(&call->state, kCallWaiterAsleep);
  } while (call->state.load(std::memory_order_acquire) != kCallAnswered);
}

gboolean call_source_prepare(GSource *source, gint *timeout) {
  CallQueue *q = reinterpret_cast<CallSource *>(source)->queue;
  *timeout = -1;
  if (q->waiting.load(std::memory_order_acquire)) return TRUE;
  if (!q->awake_until) return FALSE;
  if (g_get_monotonic_time() < q->awake_until) {
    *timeout = 0;
    return FALSE;
  }
  q->awake_until = 0;
  q->watching.store(false, std::memory_order_seq_cst);
  return q->waiting.load(std::memory_order_seq_cst);
}

gboolean call_source_check(GSource *source) {
  return reinterpret_cast<CallSource *>(source)->queue->waiting.load(std::memory_order_acquire);
}

// Runs the waiting calls one at a time; a call that runs a nested loop lets
// the calls behind it run in that loop.
//
// Calls that keep coming are served for at most kServeSliceMicroseconds at
// a time: the loop then goes round, so its other sources (the display's
// events, timers) are not starved by a client that calls without pause.
gboolean call_source_dispatch(GSource *source, GSourceFunc, gpointer) {
  CallQueue *q = reinterpret_cast<CallSource *>(source)->queue;
  gint64 slice_end = g_get_monotonic_time() + kServeSliceMicroseconds;
  for (;;) {
    PendingCall *call = take_call(q);
    if (!call) {
      if (!watch_for_call(q)) break;
      continue;
    }
    try {
      call->descriptor->interceptedCall(call->servant);
    } catch (...) {
      call->error = std::current_exception();
    }
    answer(call);
    if (g_get_monotonic_time() >= slice_end) break;
  }
  q->watching.store(true, std::memory_order_seq_cst);
  q->awake_until = g_get_monotonic_time() + kAwakeMicroseconds;
  return G_SOURCE_CONTINUE;
}

GSourceFuncs call_source_funcs = {
    call_source_prepare, call_source_check, call_source_dispatch, nullptr, nullptr, nullptr};

// The ORB's own operations (_is_a, _non_existent, _interface,
// _implementation) and locate requests (no operation) are not servant code:
// they are answered at once, in the thread that read them. Other names that
// begin with an underscore are the servant's: an attribute is read and
// written through "_get_" and "_set_" operations.
bool is_orb_operation(const omniCallDescriptor *descriptor) {
  const char *op = descriptor->op();
  if (op == nullptr) return true;
  for (const char *own : {"_is_a", "_non_existent", "_interface", "_implementation"})
    if (strcmp(op, own) == 0) return true;
  return false;
}

void dispatch_in_main_loop(omniCallDescriptor *descriptor, omniServant *servant) {
  if (in_main_loop_thread() || is_orb_operation(descriptor)) {
    descriptor->interceptedCall(servant);
    return;
  }
  PendingCall call;
  call.descriptor = descriptor;
  call.servant = servant;
  enqueue(queue, &call);
  if (!queue->watching.load(std::memory_order_seq_cst)) g_main_context_wakeup(nullptr);
  wait_for_answer(&call);
  if (call.error) std::rethrow_exception(call.error);
}

}  // namespace

void main_loop_dispatch_install() {
  if (installed) return;
  installed = true;
  main_thread = pthread_self();
  queue = new CallQueue;  // lives as long as the process: the ORB's threads use it
  GSource *source = g_source_new(&call_source_funcs, sizeof(CallSource));
  reinterpret_cast<CallSource *>(source)->queue = queue;
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_can_recurse(source, TRUE);
  g_source_attach(source, nullptr);
  g_source_unref(source);
  omniCallDescriptor::addInterceptor(dispatch_in_main_loop);
}

bool in_main_loop_thread() { return installed && pthread_equal(pthread_self(), main_thread); }

}  // namespace vorlorb
