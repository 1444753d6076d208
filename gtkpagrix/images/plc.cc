// The progressive loading contexts: one per image whose bytes the
// application delivers piece by piece. A context pulls bytes through the
// read procedure into its input buffer, the image kind's init recognises
// the format from the first bytes and installs the format's decoder
// object, and every step runs one decoder procedure over what has arrived
// and shows the rows it added. The contexts of a widget form a ring that
// the cycler runs one step at a time; a timeout of the widget's current
// delay drives the cycler while contexts remain, and goes with them.
//
// Until a decoder's init has read the whole header, each attempt starts
// again at the first byte of the stream, so the buffer keeps every byte
// from the start until then; after that, a delivery drops the bytes
// already consumed.
//
// The application's read and end procedures may kill the loads, set a new
// document or destroy the widget. The cycler and the kill hold the widget
// over their work, so a destroy waits until it is over; a context whose
// step or removal is under way is only marked ended by a kill meanwhile,
// and the step or removal in hand removes it when it is over.

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "gtk-pagrix.h"
#include "pagrix-private.h"
#include "images-private.h"
#include "pagrix-debug.h"
#include "pagrix-images.h"
#include "pagrix-plc.h"

namespace {

constexpr guint32 kBufferSize = 2048;
// The header a decoder's init re-reads is kept whole up to this size;
// a longer one aborts the context rather than grow without bound.
constexpr guint32 kMaxKeptBytes = guint32(16) << 20;
// Buffer resizes one request may ask for in a row.
constexpr int kMaxResizes = 16;
int resize_depth = 0;

// A context whose step or removal is under way, innermost first.
struct InUse;
InUse *in_use = nullptr;

struct InUse {
  explicit InUse(PLC *p) : plc(p), outer(in_use) { in_use = this; }
  ~InUse() { in_use = outer; }
  InUse(const InUse &) = delete;
  InUse &operator=(const InUse &) = delete;

  PLC *const plc;
  InUse *const outer;
  bool ended = false;  // a kill reached it meanwhile
};

// The contexts a kill under way has still to end, innermost kill first;
// a context freed meanwhile leaves every list.
struct Doomed;
Doomed *doomed = nullptr;

struct Doomed {
  Doomed() : outer(doomed) { doomed = this; }
  ~Doomed() { doomed = outer; }
  Doomed(const Doomed &) = delete;
  Doomed &operator=(const Doomed &) = delete;

  std::vector<PLC *> plcs;
  Doomed *const outer;
};

void forget_doomed(const PLC *plc) {
  for (Doomed *d = doomed; d; d = d->outer)
    d->plcs.erase(std::remove(d->plcs.begin(), d->plcs.end(), plc), d->plcs.end());
}

InUse *use_of(const PLC *plc) {
  for (InUse *u = in_use; u; u = u->outer)
    if (u->plc == plc) return u;
  return nullptr;
}

// Whether the load was ended while an application procedure ran: killed,
// its image freed, or its widget destroyed.
bool ended_meanwhile(PLC *plc, int status_before) {
  InUse *use = use_of(plc);
  GtkPagrix *html = plc->object->widget;
  return (use && use->ended) || (status_before != PLC_ABORT && plc->status == PLC_ABORT) ||
         (html && PagrixDestroyed(html));
}

void warn(PLC *plc, const char *func, const char *fmt, const char *url) {
  __PagrixWarning(pagrix_plc_widget(plc), __FILE__, __LINE__, func, fmt, url);
}

// Grows a buffer to hold at least wanted bytes, at least doubling it (up
// to the bound of a kept header): a header kept whole while it arrives in
// small pieces is then copied a bounded number of times per byte, not once
// per piece.
void grow(guint8 **block, guint32 *size, guint32 wanted) {
  if (wanted <= *size) return;
  guint32 doubled = *size < kMaxKeptBytes / 2 ? *size * 2 : kMaxKeptBytes;
  if (wanted < doubled) wanted = doubled;
  *block = static_cast<guint8 *>(__wzl_realloc(*block, wanted, __FILE__, __LINE__));
  *size = wanted;
}

/* ---------------------------------------------------- the kinds */

void any_nothing(PLC *) {}
void doc_done(PLC *plc) { plc->initialized = 1; }

void install_image_kind(PLC *plc) {
  plc->object->kind = plcImage;
  plc->init = _PLC_IMG_Init;
  plc->transfer = _PLC_IMG_Transfer;
  plc->finalize = _PLC_IMG_Finalize;
}

PLC *new_context(GtkPagrix *html, gpointer private_data, const char *url) {
  auto *plc = static_cast<PLC *>(__wzl_calloc(1, sizeof(PLC), __FILE__, __LINE__));
  plc->url = __wzl_strdup(url ? url : "<unknown image>", __FILE__, __LINE__);
  plc->buffer = static_cast<guint8 *>(__wzl_malloc(kBufferSize, __FILE__, __LINE__));
  plc->buffer_size = kBufferSize;
  plc->request_buffer = static_cast<guint8 *>(__wzl_malloc(kBufferSize, __FILE__, __LINE__));
  plc->request_size = kBufferSize;
  plc->max_request = kBufferSize;
  plc->object = static_cast<PLCObject *>(__wzl_calloc(1, sizeof(PLCObject), __FILE__, __LINE__));
  plc->object->widget = html;
  plc->object->transparent_index = -1;
  plc->status = PLC_ACTIVE;
  plc->data_status = 1;
  plc->private_data = private_data;
  plc->self = plc;
  return plc;
}

void free_context(PLC *plc) {
  forget_doomed(plc);
  free(plc->url);
  free(plc->object);
  free(plc->buffer);
  free(plc->request_buffer);
  free(plc);
}

/* --------------------------------------------------- the ring */

gboolean cycler_timeout(gpointer data);

void schedule(GtkPagrix *html) {
  if (html->plc_suspended || !html->plc_ring || html->plc_timer) return;
  int delay = html->plc_current_delay > 0 ? html->plc_current_delay : 1;
  html->plc_timer = int(g_timeout_add(guint(delay), cycler_timeout, html));
}

gboolean cycler_timeout(gpointer data) {
  auto *html = static_cast<GtkPagrix *>(data);
  html->plc_timer = 0;
  _PagrixPLCCycler(html);  // arms the next timeout while contexts remain
  return FALSE;
}

void remove_timer(GtkPagrix *html) {
  if (!html->plc_timer) return;
  g_source_remove(guint(html->plc_timer));
  html->plc_timer = 0;
}

void call_end(PLC *plc, GtkPagrix *html, bool last) {
  PagrixProgressiveEndProc end = last ? html->progressive_end_proc : plc->end_proc;
  if (!end) {
    if (!last)
      __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PLCEndData",
                      "Potential memory leak detected: no PagrixNprogressiveEndProc function "
                      "present!");
    return;
  }
  if (last) {
    end(nullptr, nullptr, 2, 1);
    return;
  }
  PagrixProgressStream stream = {plc->received, 0, 0, plc->user_data};
  gpointer data = plc->object->kind != plcImage && plc->object->kind != plcAny &&
                          plc->object->kind != plcDocument
                      ? plc->private_data
                      : nullptr;
  end(&stream, data, 0, plc->status == PLC_COMPLETE ? 1 : 0);
}

void _PLCRemove(GtkPagrix *html, PLC *plc) {
  if (InUse *use = use_of(plc)) {
    use->ended = true;
    plc->status = PLC_ABORT;
    return;
  }
  {
    InUse use(plc);
    if (!plc->object_done && plc->finalize) plc->finalize(plc);
    call_end(plc, html, false);
    if (plc->object_destructor) plc->object_destructor(plc);
    plc->object_destructor = nullptr;
  }
  bool emptied = false;
  if (plc->next == plc) {
    html->plc_ring = nullptr;
    emptied = true;
  } else {
    plc->prev->next = plc->next;
    plc->next->prev = plc->prev;
    if (html->plc_ring == plc) html->plc_ring = plc->prev;
  }
  free_context(plc);
  html->num_plcs--;
  if (emptied) {
    _PagrixKillPLCCycler(html);
    call_end(nullptr, html, true);
  }
  if (html->num_plcs == 0 && html->plc_ring)
    __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PLCRemove",
                    "Internal PLC Error: ringbuffer != NULL but num_plcs == 0.");
}

void run_head(GtkPagrix *html, PLC *plc) {
  // A procedure of the context's own step ran the cycler: the step in
  // hand goes on when it returns.
  if (use_of(plc)) {
    html->plc_ring = plc->prev;
    return;
  }
  // An ended load is removed without another step.
  if (plc->status != PLC_ABORT && plc->status != PLC_COMPLETE) {
    InUse use(plc);
    _PLCRun(plc);
    if (use.ended) plc->status = PLC_ABORT;
  }
  if (plc->status == PLC_ABORT || plc->status == PLC_COMPLETE)
    _PLCRemove(html, plc);
  else
    html->plc_ring = plc->prev;
}

void adjust_delay(GtkPagrix *html) {
  if (!html->plc_ring) {
    html->plc_current_delay = html->plc_delay;
    return;
  }
  int active = 0;
  PLC *p = html->plc_ring;
  for (int i = 0; i < html->num_plcs; i++, p = p->prev)
    if (p->status == PLC_ACTIVE) active++;
  html->plc_current_delay = pagrix_plc_next_delay(html->plc_current_delay, active, html->num_plcs,
                                                  html->plc_min_delay, html->plc_max_delay);
}

// The first of the kill's contexts whose step or removal is not under
// way, or NULL; such contexts are marked ended and left to the work in
// hand.
PLC *first_idle(Doomed *kill) {
  while (!kill->plcs.empty()) {
    PLC *plc = kill->plcs.front();
    InUse *use = use_of(plc);
    if (!use) return plc;
    use->ended = true;
    plc->status = PLC_ABORT;
    kill->plcs.erase(kill->plcs.begin());
  }
  return nullptr;
}

// Whether a load not ended is in the ring: one of a document set while a
// kill ran.
bool live_load(GtkPagrix *html) {
  PLC *plc = html->plc_ring;
  for (int i = 0; plc && i < html->num_plcs; i++, plc = plc->prev)
    if (plc->status != PLC_ABORT && plc->status != PLC_COMPLETE) return true;
  return false;
}

// The kill's list: the contexts in the ring, from the head on.
void list_ring(Doomed *kill, GtkPagrix *html) {
  PLC *p = html->plc_ring;
  for (int i = 0; p && i < html->num_plcs; i++, p = p->prev) kill->plcs.push_back(p);
}

// Ends the loads in the ring, from the head on: also those a document set
// meanwhile brings (the document goes, and its loads with it), or only the
// ones there now (the application stopped the loads, and its procedures
// may set a document whose loads go on). A context in use stays, marked
// ended, for the work in hand to remove.
void kill_loads(GtkPagrix *html, bool present_only) {
  if (html->plc_timer) {
    html->plc_suspended = 1;
    remove_timer(html);
  }
  html->plc_current_delay = html->plc_delay;
  PagrixHold hold(html);
  Doomed kill;
  list_ring(&kill, html);
  for (;;) {
    PLC *plc = first_idle(&kill);
    if (!plc && !present_only) {
      list_ring(&kill, html);
      plc = first_idle(&kill);
    }
    if (!plc) break;
    plc->status = PLC_ABORT;
    _PLCRemove(html, plc);
  }
  if (present_only && live_load(html)) return;
  html->plc_suspended = 1;
  if (html->plc_ring) return;
  html->num_plcs = 0;
  // Also when every load had finished already: the next load makes it anew.
  if (html->plc_gc) {
    g_object_unref(html->plc_gc);
    html->plc_gc = nullptr;
  }
}

bool check_parent(GtkWidget *widget, const char *func) {
  if (widget && GTK_IS_PAGRIX(widget)) return true;
  __PagrixBadParent(widget, __FILE__, __LINE__, func);
  return false;
}

}  // namespace

/* ------------------------------------------------------ data requests */

void _PLCRewind(PLC *plc) {
  plc->unread = plc->buffered;
  plc->read_pos = plc->buffer;
}

guint8 _PLCDataRequest(PLC *plc) {
  // Bytes the buffer keeps: all of them while the decoder's header may be
  // read again from the start, else only the unread ones.
  bool keep_all = !plc->object_ready;
  guint32 consumed = plc->read_pos ? guint32(plc->read_pos - plc->buffer) : 0;
  guint32 kept = keep_all ? plc->buffered : plc->unread;
  if (plc->max_request == 0 || plc->max_request < plc->min_request)
    plc->max_request = guint32(plc->request_size);
  // The application writes up to max_bytes into the request buffer, and a
  // read the buffer cannot hold would be asked for without end: both
  // buffers grow for it.
  if (plc->min_request > guint32(plc->request_size)) {
    guint32 size = guint32(plc->request_size);
    grow(&plc->request_buffer, &size, plc->min_request);
    plc->request_size = gint32(size);
  }
  if (plc->max_request > guint32(plc->request_size)) plc->max_request = guint32(plc->request_size);
  if (kept + plc->min_request > plc->buffer_size || kept >= plc->buffer_size) {
    guint32 wanted = kept + (plc->min_request ? plc->min_request : guint32(plc->request_size));
    if (wanted > kMaxKeptBytes) {
      warn(plc, "_PLCDataRequest", "%s: image header too large, loading aborted.", plc->url);
      plc->status = PLC_ABORT;
      plc->data_status = -2;
      return 0;
    }
    guint32 pos = consumed;
    grow(&plc->buffer, &plc->buffer_size, wanted);
    plc->read_pos = plc->buffer + pos;
  }
  if (kept + plc->max_request > plc->buffer_size) plc->max_request = plc->buffer_size - kept;
  if (plc->max_request != 0 && plc->min_request >= plc->max_request) plc->min_request = 0;

  PagrixProgressStream stream = {plc->received, plc->min_request, plc->max_request, plc->user_data};
  int status_before = plc->status;
  int n = plc->read_proc ? plc->read_proc(&stream, plc->request_buffer) : 0;
  GtkWidget *widget = pagrix_plc_widget(plc);
  // Whatever it delivered, the load that was ended meanwhile reads no more.
  if (ended_meanwhile(plc, status_before)) {
    plc->status = PLC_ABORT;
    plc->data_status = -2;
    return 0;
  }
  if (n > 0) {
    if (guint32(n) < plc->min_request)
      __PagrixWarning(widget, __FILE__, __LINE__, "_PLCDataRequest",
                      "Improperly served PLC get_data() request:\n    Received %i bytes while %i "
                      "is minimally required.",
                      n, int(plc->min_request));
    if (guint32(n) > plc->max_request) {
      __PagrixWarning(widget, __FILE__, __LINE__, "_PLCDataRequest",
                      "Improperly served PLC get_data() request:\n    Received %i bytes while %i "
                      "is maximally allowed. Excess  data ignored.",
                      n, int(plc->max_request));
      n = int(plc->max_request);
    }
    plc->status = PLC_ACTIVE;
    plc->received += guint32(n);
    if (keep_all) {
      memcpy(plc->buffer + plc->buffered, plc->request_buffer, size_t(n));
      plc->buffered += guint32(n);
      plc->unread += guint32(n);
      plc->read_pos = plc->buffer + consumed;
    } else {
      if (plc->unread && plc->read_pos != plc->buffer)
        memmove(plc->buffer, plc->read_pos, plc->unread);
      memcpy(plc->buffer + plc->unread, plc->request_buffer, size_t(n));
      plc->buffered = plc->unread + guint32(n);
      plc->unread = plc->buffered;
      plc->read_pos = plc->buffer;
    }
    return 1;
  }
  if (n == PAGRIX_PLC_RESIZE) {
    if (stream.max_bytes == 0) {
      __PagrixWarning(widget, __FILE__, __LINE__, "_PLCDataRequest",
                      "You are using a darn stupid application:  It requested me to crash\n    "
                      "myself by resizing my PLC buffers to zero!\n    Go complain to the stupid "
                      "devil that wrote it.");
      return 0;
    }
    // An application answering -3 without end is stopped here.
    if (resize_depth >= kMaxResizes) {
      plc->status = PLC_ABORT;
      plc->data_status = -2;
      return 0;
    }
    guint32 size = stream.max_bytes;
    plc->request_buffer =
        static_cast<guint8 *>(__wzl_realloc(plc->request_buffer, size, __FILE__, __LINE__));
    plc->request_size = gint32(size);
    plc->max_request = size;
    // The unread bytes are asked for again; a header still to be read
    // again from the start keeps the bytes before them.
    plc->received -= plc->unread;
    plc->unread = 0;
    plc->buffered = keep_all ? consumed : 0;
    plc->buffer_size = size > plc->buffered ? size : plc->buffered;
    plc->buffer =
        static_cast<guint8 *>(__wzl_realloc(plc->buffer, plc->buffer_size, __FILE__, __LINE__));
    plc->read_pos = keep_all ? plc->buffer + consumed : nullptr;
    resize_depth++;
    guint8 got = _PLCDataRequest(plc);
    resize_depth--;
    return got;
  }
  if (n == PAGRIX_PLC_NO_DATA) {
    plc->status = PLC_SUSPEND;
    plc->data_status = -1;
  } else if (n == PAGRIX_PLC_END) {
    plc->status = PLC_COMPLETE;
    plc->data_status = 0;
  } else {
    plc->status = PLC_ABORT;
    plc->data_status = -2;
  }
  return 0;
}

guint32 _PLCReadOK(PLC *plc, guint8 *dest, guint32 length) {
  while (length > plc->unread) {
    plc->min_request = length - plc->unread;
    plc->max_request = kBufferSize;
    if (!_PLCDataRequest(plc)) return 0;
  }
  if (!plc->read_pos) plc->read_pos = plc->buffer;
  memcpy(dest, plc->read_pos, length);
  plc->read_pos += length;
  plc->unread -= length;
  return length;
}

guint32 _PLCGetDataBlock(PLC *plc, guint8 *dest) {
  guint8 count;
  if (!_PLCReadOK(plc, &count, 1) || count == 0) return 0;
  return _PLCReadOK(plc, dest, count);
}

/* ------------------------------------------------------------- steps */

void _PLCRun(PLC *plc) {
  if (!plc->initialized) {
    plc->init(plc);
    return;
  }
  GtkPagrix *html = plc->object->widget;
  if (html && html->plc_suspended) return;
  if (!plc->object_ready) {
    if (plc->object_init) plc->object_init(plc);
    return;
  }
  PLCProc proc = plc->current_proc >= 0 && plc->current_proc < 3
                     ? plc->object_procs[plc->current_proc]
                     : nullptr;
  if (!proc) {
    plc->status = PLC_ABORT;
    return;
  }
  proc(plc);
  if ((plc->status == PLC_ACTIVE || plc->status == PLC_COMPLETE) && plc->transfer)
    plc->transfer(plc);
  if (plc->object_done) {
    if (plc->finalize) plc->finalize(plc);
    // A display that failed in this step keeps the load aborted: the
    // image is not there, however far the decoder got.
    if (plc->status != PLC_ABORT) plc->status = PLC_COMPLETE;
  }
}

int pagrix_plc_next_delay(int current, int active, int count, int min, int max) {
  if (count <= 0) return current;
  int p = int(100.0 * double(active) / double(count));
  int next = current + (50 - p) * current / 100;
  if (next < min) next = min;
  if (next > max) next = max;
  return next;
}

/* ---------------------------------------------------------- contexts */

PLC *pagrix_plc_new(GtkPagrix *html, gpointer private_data, const char *url,
                    PagrixProgressiveReadProc read_proc, PagrixProgressiveEndProc end_proc) {
  PLC *plc = new_context(html, private_data, url);
  plc->read_proc = read_proc;
  plc->end_proc = end_proc;
  install_image_kind(plc);
  return plc;
}

void pagrix_plc_free(PLC *plc) {
  if (!plc) return;
  if (!plc->object_done && plc->finalize) plc->finalize(plc);
  if (plc->object_destructor) plc->object_destructor(plc);
  free_context(plc);
}

PLC *_PagrixPLCCreate(GtkPagrix *html, gpointer private_data, const char *url, guint8 kind) {
  PLC *plc = new_context(html, private_data, url);
  if (!html->plc_gc) {
    html->plc_gc = gdk_gc_new(pagrix_image_drawable(html));
    gdk_gc_set_function(html->plc_gc, GDK_COPY);
  }
  plc->read_proc = html->progressive_read_proc;
  plc->end_proc = html->progressive_end_proc;
  if (kind == 0) {
    install_image_kind(plc);
  } else if (kind == 1) {
    plc->object->kind = plcDocument;
    plc->init = any_nothing;
    plc->transfer = doc_done;
    plc->finalize = doc_done;
  } else {
    plc->object->kind = plcAny;
    plc->init = any_nothing;
    plc->transfer = any_nothing;
    plc->finalize = any_nothing;
  }
  if (!html->plc_ring) {
    html->plc_ring = plc;
    plc->next = plc->prev = plc;
  } else {
    PLC *head = html->plc_ring;
    plc->prev = head->prev;
    plc->next = head;
    head->prev->next = plc;
    head->prev = plc;
  }
  html->num_plcs++;
  return plc;
}

/* ------------------------------------------------------------ cycler */

int _PagrixPLCCycler(GtkPagrix *html) {
  if (!html->plc_ring || html->plc_suspended) return 0;
  PagrixHold hold(html);
  // The widget holds no pointer grab of its own; a grab there is (an open
  // menu, a scrollbar drag) belongs to another widget and stays.
  remove_timer(html);
  PLC *plc = html->plc_ring;
  switch (plc->status) {
    case PLC_ACTIVE: run_head(html, plc); break;
    case PLC_SUSPEND: {
      plc->status = PLC_ACTIVE;
      html->plc_ring = plc->prev;
      PLC *last = plc;
      bool ran = false;
      for (int i = 0; i < html->num_plcs - 1 && !ran; i++) {
        PLC *p = html->plc_ring;
        last = p;
        if (p->status == PLC_ACTIVE) {
          run_head(html, p);
          ran = true;
        } else {
          // A load that ended meanwhile (its image replaced or freed)
          // stays ended, for its removal.
          if (p->status != PLC_ABORT && p->status != PLC_COMPLETE) p->status = PLC_ACTIVE;
          html->plc_ring = p->prev;
        }
      }
      if (!ran) {
        // The context just made active (the last one examined) runs.
        html->plc_ring = last;
        run_head(html, last);
      }
      break;
    }
    case PLC_ABORT:
    case PLC_COMPLETE: _PLCRemove(html, plc); break;
    default:
      __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PagrixPLCCycler",
                      "Unknown PLC status %d", plc->status);
      plc->status = PLC_ABORT;
      html->plc_ring = plc->prev;
      break;
  }
  if (PagrixDestroyed(html)) return 0;
  if (!html->plc_ring) {
    html->plc_current_delay = html->plc_delay;
    return 0;
  }
  adjust_delay(html);
  schedule(html);
  return 1;
}

void _PagrixKillPLCCycler(GtkPagrix *html) { kill_loads(html, false); }

/* ------------------------------------------------------------ public */

void PagrixImageProgressiveSuspend(GtkWidget *widget) {
  if (!check_parent(widget, "PagrixImageProgressiveSuspend")) return;
  GtkPagrix *html = GTK_PAGRIX(widget);
  if (!html->plc_ring) return;
  PLC *p = html->plc_ring;
  for (int i = 0; i < html->num_plcs; i++, p = p->next)
    if (p->status == PLC_ACTIVE) p->status = PLC_SUSPEND;
  remove_timer(html);
  html->plc_suspended = 1;
}

void PagrixImageProgressiveContinue(GtkWidget *widget) {
  if (!check_parent(widget, "PagrixImageProgressiveContinue")) return;
  GtkPagrix *html = GTK_PAGRIX(widget);
  if (!html->plc_ring) return;
  PLC *p = html->plc_ring;
  for (int i = 0; i < html->num_plcs; i++, p = p->next)
    if (p->status == PLC_SUSPEND) p->status = PLC_ACTIVE;
  html->plc_suspended = 0;
  _PagrixPLCCycler(html);
}

void PagrixImageProgressiveKill(GtkWidget *widget) {
  if (!check_parent(widget, "PagrixImageProgressiveKill")) return;
  GtkPagrix *html = GTK_PAGRIX(widget);
  if (!html->plc_ring) return;
  html->plc_suspended = 1;
  kill_loads(html, true);
}

/* ------------------------------------------------------ the image kind */

void _PLC_IMG_Init(PLC *plc) {
  // The format is told from the first ten bytes (fewer when the data
  // ends before them), gathered over as many steps as they take.
  while (plc->buffered < 10) {
    plc->min_request = 10 - plc->buffered;
    plc->max_request = kBufferSize;
    if (_PLCDataRequest(plc)) continue;
    if (plc->data_status != 0) return;
    if (plc->buffered == 0) {
      plc->status = PLC_ABORT;
      return;
    }
    break;
  }
  static const guint8 png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  static const guint8 jpeg[3] = {0xFF, 0xD8, 0xFF};
  const guint8 *b = plc->buffer;
  guint32 n = plc->buffered;
  auto is = [&](const void *magic, guint32 len) { return n >= len && memcmp(b, magic, len) == 0; };
  PLCObject *obj = plc->object;
  guint8 kind = 0, type = 0;
  if (is("GIF87a", 6) || is("GIF89a", 6)) {
    kind = plcGIF, type = PagrixIMAGE_TYPE_GIF;
    plc->object_init = _PLC_GIF_Init;
    plc->object_procs[0] = _PLC_GIF_ScanlineProc;
    plc->object_destructor = _PLC_GIF_Destructor;
  } else if (is("GZF87a", 6) || is("GZF89a", 6)) {
    kind = plcGZF, type = PagrixIMAGE_TYPE_GZF;
    plc->object_init = _PLC_GZF_Init;
    plc->object_procs[0] = _PLC_GZF_ScanlineProc;
    plc->object_destructor = _PLC_GZF_Destructor;
  } else if (is(jpeg, 3)) {
    kind = plcJPEG, type = PagrixIMAGE_TYPE_JPEG;
    plc->object_init = _PLC_JPEG_Init;
    plc->object_procs[0] = _PLC_JPEG_ScanlineProc;
    plc->object_destructor = _PLC_JPEG_Destructor;
  } else if (is(png, 8)) {
    kind = 0;
  } else if (is("/* XPM */", 9)) {
    // XPM text is not loaded progressively: its decoder object refuses it.
    kind = plcXPM, type = PagrixIMAGE_TYPE_XPM;
    plc->object_init = _PLC_XPM_Init;
    plc->object_procs[0] = _PLC_XPM_ScanlineProc;
    plc->object_destructor = _PLC_XPM_Destructor;
  } else if (is("#define", 7) || is("/*", 2)) {
    kind = plcXBM, type = PagrixIMAGE_TYPE_XBM;
    plc->object_init = _PLC_XBM_Init;
    plc->object_procs[0] = _PLC_XBM_ScanlineProc;
    plc->object_destructor = _PLC_XBM_Destructor;
  }
  if (!kind) {
    warn(plc, "_PLC_IMG_Init", "%s: unsupported by PLC/unknown image type!", plc->url);
    plc->status = PLC_ABORT;
    return;
  }
  obj->info = static_cast<PagrixImageInfo *>(plc->private_data);
  obj->kind = kind;
  if (obj->info) obj->info->type = type;
  plc->initialized = 1;
}
