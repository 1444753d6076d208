// Servant calls in the GLib main loop. omniORB reads its sockets in threads
// of its own and makes each call to a servant in the thread that read the
// request; this hands every such call to the thread that runs the default
// main context and waits for it there, so servant code runs only in the
// main loop (nested loops included) and never before the loop runs.
#ifndef VORLORBGTK_MAIN_LOOP_DISPATCH_H
#define VORLORBGTK_MAIN_LOOP_DISPATCH_H

namespace vorlorb {

// Makes the calling thread the main-loop thread and routes the servant calls
// of every other thread to it. Called once, before the ORB is created.
void main_loop_dispatch_install();

// True in the thread that installed the dispatch.
bool in_main_loop_thread();

}  // namespace vorlorb

#endif
