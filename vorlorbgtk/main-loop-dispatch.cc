#include "main-loop-dispatch.h"

#include <glib.h>
#include <omniORB4/CORBA.h>
#include <omniORB4/callDescriptor.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <deque>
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

// One call waiting for the main loop, on the stack of the thread that waits.
struct PendingCall {
  omniCallDescriptor *descriptor;
  omniServant *servant;
  std::exception_ptr error;
  bool done = false;
  std::atomic<bool> answered{false};  // done, readable without the lock
  std::condition_variable finished;
};

// The queue between the ORB's threads and the main loop's source.
struct CallQueue {
  std::mutex lock;
  std::deque<PendingCall *> calls;
  std::atomic<bool> waiting{false};  // calls is not empty, readable without the lock
};

struct CallSource {
  GSource source;
  CallQueue *queue;
};

pthread_t main_thread;
bool installed = false;
CallQueue *queue = nullptr;

bool queue_has_calls(CallQueue *q) {
  std::lock_guard<std::mutex> guard(q->lock);
  return !q->calls.empty();
}

gboolean call_source_prepare(GSource *source, gint *timeout) {
  *timeout = -1;
  return queue_has_calls(reinterpret_cast<CallSource *>(source)->queue);
}

gboolean call_source_check(GSource *source) {
  return queue_has_calls(reinterpret_cast<CallSource *>(source)->queue);
}

// Watches the flag for kWatchMicroseconds; true when it was raised. It
// yields the processor meanwhile: on a busy machine the thread it waits for
// may need this very processor.
bool watch(const std::atomic<bool> &flag) {
  gint64 end = g_get_monotonic_time() + kWatchMicroseconds;
  do {
    if (flag.load(std::memory_order_acquire)) return true;
    sched_yield();
  } while (g_get_monotonic_time() < end);
  return flag.load(std::memory_order_acquire);
}

// Runs the waiting calls one at a time; a call that runs a nested loop lets
// the calls behind it run in that loop.
gboolean call_source_dispatch(GSource *source, GSourceFunc, gpointer) {
  CallQueue *q = reinterpret_cast<CallSource *>(source)->queue;
  for (;;) {
    PendingCall *call;
    {
      std::unique_lock<std::mutex> guard(q->lock);
      if (q->calls.empty()) {
        guard.unlock();
        if (!watch(q->waiting)) break;
        guard.lock();
        if (q->calls.empty()) break;
      }
      call = q->calls.front();
      q->calls.pop_front();
      q->waiting.store(!q->calls.empty(), std::memory_order_release);
    }
    try {
      call->descriptor->interceptedCall(call->servant);
    } catch (...) {
      call->error = std::current_exception();
    }
    std::lock_guard<std::mutex> guard(q->lock);
    call->done = true;
    call->answered.store(true, std::memory_order_release);
    call->finished.notify_one();
  }
  return G_SOURCE_CONTINUE;
}

GSourceFuncs call_source_funcs = {
    call_source_prepare, call_source_check, call_source_dispatch, nullptr, nullptr, nullptr};

// Operations whose names begin with an underscore (_is_a, _non_existent and
// the like) and locate requests (no operation) are the ORB's own, not
// servant code: they are answered at once, in the thread that read them.
bool is_orb_operation(const omniCallDescriptor *descriptor) {
  const char *op = descriptor->op();
  return op == nullptr || op[0] == '_';
}

void dispatch_in_main_loop(omniCallDescriptor *descriptor, omniServant *servant) {
  if (in_main_loop_thread() || is_orb_operation(descriptor)) {
    descriptor->interceptedCall(servant);
    return;
  }
  PendingCall call;
  call.descriptor = descriptor;
  call.servant = servant;
  {
    std::lock_guard<std::mutex> guard(queue->lock);
    queue->calls.push_back(&call);
    queue->waiting.store(true, std::memory_order_release);
  }
  g_main_context_wakeup(nullptr);
  watch(call.answered);
  // Taken even when the answer was seen: the main loop is done with the
  // record only once it has let the lock go.
  std::unique_lock<std::mutex> guard(queue->lock);
  call.finished.wait(guard, [&call] { return call.done; });
  guard.unlock();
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
