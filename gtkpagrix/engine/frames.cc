// Frames: a FRAMESET document becomes one child GtkPagrix per FRAME. The
// walk over the parser objects builds the tree of framesets, each entry
// of a set holding a frame or a nested set; the sizes are solved down the
// tree, each set sharing out its own rectangle, so the frames tile the
// widget whatever the nesting. The application makes or supplies every
// child and gives it its document through "frame".
//
// A widget's framesets live beside its frames (its sizes are solved again
// at every resize); children that a handler kept alive when their frame
// went stay managed children of the widget until it is destroyed.

#include "pagrix-frames.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gtk-pagrix.h"
#include "pagrix-debug.h"
#include "pagrix-private.h"
#include "pagrix-stringutil.h"
#include "vorla-guard.h"
#include "vorla-object-data.h"
#include "work-area-child.h"

namespace {

const int kDefaultBorder = 5, kDefaultMargin = 5;
const char *const kDataKey = "pagrix-frame-sets";

enum { SET_ROWS = 1, SET_COLUMNS = 2 };

struct FrameSet {
  int kind = 0;  // 0: neither ROWS nor COLS, no entries
  int border = kDefaultBorder;
  std::vector<int> sizes, kinds;
  int x = 0, y = 0;  // where its next entry starts, in frameset units
  int insert = 0;    // its next free entry
  int index = 0;     // the entry it holds in the enclosing set
  FrameSet *parent = nullptr;
  // What each entry holds: a frame (its index) or a nested set.
  struct Slot {
    int frame = -1;
    FrameSet *set = nullptr;
  };
  std::vector<Slot> slots;

  bool full() const { return insert >= int(sizes.size()); }
};

// What a widget keeps for its frames.
struct FrameData {
  std::vector<std::unique_ptr<FrameSet>> sets;
  FrameSet *top = nullptr;
  int made = 0;                   // records in the widget's frames array
  std::vector<GtkWidget *> kept;  // children kept alive by a handler
  int generation = 0;             // counts the sets of frames made
  int going = 0;                  // frames being destroyed, their handler told
};

FrameData *data_of(GtkPagrix *html) { return vorla::object_data<FrameData>(html, kDataKey); }

bool has_handler(GtkPagrix *html) { return html && _PagrixHasHandler(html, GTK_PAGRIX_FRAME); }

char *copy(const char *s) { return s ? __wzl_strdup(s, __FILE__, __LINE__) : nullptr; }

// The entries of a ROWS or COLS value: kind from the last character ("*"
// relative, "%" percent, otherwise pixels), value from the number it
// starts with ("*" alone is 0).
void parse_sizes(const char *text, FrameSet *set) {
  std::string s = text;
  size_t pos = 0;
  for (;;) {
    size_t comma = s.find(',', pos);
    std::string entry = s.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    size_t a = 0, b = entry.size();
    while (a < b && g_ascii_isspace(entry[a])) a++;
    while (b > a && g_ascii_isspace(entry[b - 1])) b--;
    entry = entry.substr(a, b - a);
    char last = entry.empty() ? '\0' : entry.back();
    int kind = last == '*'   ? PAGRIX_FRAME_RELATIVE
               : last == '%' ? PAGRIX_FRAME_PERCENT
                             : PAGRIX_FRAME_PIXELS;
    long value = strtol(entry.c_str(), nullptr, 10);
    set->sizes.push_back(int(CLAMP(value, 0L, 65535L)));
    set->kinds.push_back(kind);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  set->slots.resize(set->sizes.size());
}

FrameSet *new_set(FrameData *d, const char *attributes, FrameSet *parent) {
  d->sets.emplace_back(new FrameSet);
  FrameSet *set = d->sets.back().get();
  char *rows = _PagrixTagGetValue(attributes, "rows");
  char *cols = rows ? nullptr : _PagrixTagGetValue(attributes, "cols");
  if (rows) {
    set->kind = SET_ROWS;
    parse_sizes(rows, set);
  } else if (cols) {
    set->kind = SET_COLUMNS;
    parse_sizes(cols, set);
  }
  free(rows);
  free(cols);
  if (char *fb = _PagrixTagGetValue(attributes, "frameborder")) {
    set->border = g_ascii_strcasecmp(fb, "no") == 0 || fb[0] == '0' ? 0 : atoi(fb);
    free(fb);
  } else {
    set->border = _PagrixTagGetNumber(attributes, "border", kDefaultBorder);
  }
  if (parent) {
    // A nested set starts where its entry of the enclosing set does.
    set->parent = parent;
    set->x = parent->x;
    set->y = parent->y;
    set->index = parent->insert;
    parent->slots[size_t(parent->insert)].set = set;
    parent->insert++;
  }
  return set;
}

PagrixFrame *new_frame(GtkPagrix *html, FrameSet *set, const char *attributes, int number,
                       int index) {
  auto *f = static_cast<PagrixFrame *>(__wzl_calloc(1, sizeof(PagrixFrame), __FILE__, __LINE__));
  f->width_kind = f->height_kind = PAGRIX_FRAME_PIXELS;
  f->src = _PagrixTagGetValue(attributes, "src");
  f->name = _PagrixTagGetValue(attributes, "name");
  if (!f->name) {
    char name[32];
    g_snprintf(name, sizeof name, "_frame%i", number);
    f->name = copy(name);
  }
  int mw = _PagrixTagGetNumber(attributes, "marginwidth", kDefaultMargin);
  int mh = _PagrixTagGetNumber(attributes, "marginheight", kDefaultMargin);
  f->margin_width = pagrix_clamp16(mw == 0 ? html->margin_width : mw);
  f->margin_height = pagrix_clamp16(mh == 0 ? html->margin_height : mh);
  f->resize = _PagrixTagCheck(attributes, "noresize") ? 0 : 1;
  f->scrolling = PAGRIX_FRAME_SCROLL_AUTO;
  if (char *s = _PagrixTagGetValue(attributes, "scrolling")) {
    if (g_ascii_strcasecmp(s, "yes") == 0) f->scrolling = PAGRIX_FRAME_SCROLL_YES;
    if (g_ascii_strcasecmp(s, "no") == 0) f->scrolling = PAGRIX_FRAME_SCROLL_NO;
    free(s);
  }
  size_t i = size_t(set->insert);
  int size = set->sizes[i], kind = set->kinds[i];
  const FrameSet *p = set->parent;
  int outer = p ? p->sizes[size_t(set->index)] : 0;
  int outer_kind = p ? p->kinds[size_t(set->index)] : PAGRIX_FRAME_PIXELS;
  if (set->kind == SET_COLUMNS) {
    f->width_start = guint16(size);
    f->width_kind = kind;
    f->x_start = set->x;
    set->x += size;
    if (p) {
      f->height_start = guint16(outer);
      f->height_kind = outer_kind;
      f->y_start = p->y;
    }
  } else {
    f->height_start = guint16(size);
    f->height_kind = kind;
    f->y_start = set->y;
    set->y += size;
    if (p) {
      f->width_start = guint16(outer);
      f->width_kind = outer_kind;
      f->x_start = p->x;
    }
  }
  if (f->width_start == 0) f->width_kind = PAGRIX_FRAME_RELATIVE;
  if (f->height_start == 0) f->height_kind = PAGRIX_FRAME_RELATIVE;
  f->border = set->border;
  if (f->border == 0) f->resize = 0;
  set->slots[i].frame = index;
  set->insert++;
  return f;
}

// The object after start that ends the frameset start opens, or NULL.
PagrixObject *matching_end(PagrixObject *start) {
  int depth = 0;
  for (PagrixObject *o = start->next; o; o = o->next) {
    if (o->id != PAGRIX_TAG_FRAMESET) continue;
    if (!o->is_end)
      depth++;
    else if (depth-- == 0)
      return o;
  }
  return nullptr;
}

// Shares a set's extent out among its entries: pixels as given,
// percentages of the extent, and the rest to the relative entries by their
// weights (0 counts as 1). Without relative entries, sizes that do not
// fill the extent are scaled to fill it; with them, sizes that need more
// than the extent are scaled into it, leaving the relative entries none.
std::vector<int> share_out(const FrameSet &set, int extent) {
  size_t n = set.sizes.size();
  std::vector<double> px(n, 0.0);
  double fixed = 0, weights = 0;
  for (size_t i = 0; i < n; i++) {
    if (set.kinds[i] == PAGRIX_FRAME_RELATIVE) {
      weights += set.sizes[i] ? set.sizes[i] : 1;
      continue;
    }
    px[i] = set.kinds[i] == PAGRIX_FRAME_PERCENT ? set.sizes[i] * double(extent) / 100.0
                                                 : double(set.sizes[i]);
    fixed += px[i];
  }
  if (fixed > 0 && (weights == 0 ? fixed != extent : fixed > extent))
    for (double &v : px) v *= extent / fixed;
  double share = weights > 0 && fixed < extent ? (extent - fixed) / weights : 0;
  std::vector<int> out(n);
  for (size_t i = 0; i < n; i++) {
    double v =
        set.kinds[i] == PAGRIX_FRAME_RELATIVE ? (set.sizes[i] ? set.sizes[i] : 1) * share : px[i];
    out[i] = int(v);
  }
  return out;
}

// Places the frames of a set and of the sets nested in it. The sets wait
// on a list of their own rather than on the call stack: the document
// decides how deep they nest.
void solve(const FrameSet &top, PagrixFrame **frames, int made, int x, int y, int width,
           int height) {
  struct Room {
    const FrameSet *set;
    int x, y, width, height;
  };
  std::vector<Room> waiting{{&top, x, y, width, height}};
  while (!waiting.empty()) {
    Room room = waiting.back();
    waiting.pop_back();
    const FrameSet &set = *room.set;
    bool columns = set.kind == SET_COLUMNS;
    std::vector<int> sizes = share_out(set, columns ? room.width : room.height);
    int at = columns ? room.x : room.y;
    for (size_t i = 0; i < sizes.size(); i++) {
      int ex = columns ? at : room.x, ey = columns ? room.y : at;
      int ew = columns ? sizes[i] : room.width, eh = columns ? room.height : sizes[i];
      const FrameSet::Slot &slot = set.slots[i];
      if (slot.set) {
        waiting.push_back({slot.set, ex, ey, ew, eh});
      } else if (slot.frame >= 0 && slot.frame < made) {
        PagrixFrame *f = frames[slot.frame];
        f->x = ex;
        f->y = ey;
        f->width = pagrix_clamp16(ew);
        f->height = pagrix_clamp16(eh);
      }
      at += sizes[i];
    }
  }
}

void adjust_constraints(GtkPagrix *html) {
  FrameData *d = data_of(html);
  if (!d->top) return;
  for (int i = 0; i < d->made; i++) {
    PagrixFrame *f = html->frames[i];
    f->x = f->x_start;
    f->y = f->y_start;
    f->width = f->width_start;
    f->height = f->height_start;
  }
  GtkAllocation a = GTK_WIDGET(html)->allocation;
  solve(*d->top, html->frames, d->made, 0, 0, a.width, a.height);
}

// A child's allocation is in the work area's window, which it lives in.
// GTK asks only the widget's own children for their sizes: the frame's
// child (and with it its scrollbars) is asked here.
void place(GtkWidget *child, int x, int y, int width, int height) {
  GtkRequisition r;
  gtk_widget_size_request(child, &r);
  gtk_pagrix_set_geometry(child, x, y, width < 0 ? 0 : width, height < 0 ? 0 : height);
}

void emit(GtkPagrix *html, PagrixFrameCallbackInfo *info) {
  gtk_signal_emit(GTK_OBJECT(html), GTK_PAGRIX_SIGNALS[GTK_PAGRIX_FRAME], info);
}

// Takes a child out of wherever it is, to be managed by html.
void adopt(GtkPagrix *html, GtkWidget *child) {
  FrameData *d = data_of(html);
  for (auto it = d->kept.begin(); it != d->kept.end(); ++it)
    if (*it == child) {
      d->kept.erase(it);
      break;
    }
  if (child->parent == GTK_WIDGET(html)) return;
  if (GtkWidget *parent = child->parent) {
    g_object_ref(child);
    // Another widget's frame child: its frame forgets it, so that it does
    // not destroy it when it goes.
    if (!GTK_IS_PAGRIX(parent) || !ReleaseFrameChild(GTK_PAGRIX(parent), child))
      gtk_container_remove(GTK_CONTAINER(parent), child);
    WorkAreaManage(html, child);
    g_object_unref(child);
  } else {
    WorkAreaManage(html, child);
  }
}

// Whether a widget a handler gives for a frame already serves: the widget
// itself or one that holds it, or the child of another of its frames (a
// frame's child goes with its frame, so two frames cannot share one).
bool in_use(GtkPagrix *html, GtkWidget *given) {
  if (given == GTK_WIDGET(html) || gtk_widget_is_ancestor(GTK_WIDGET(html), given)) return true;
  for (int i = 0; html->frames && i < data_of(html)->made; i++)
    if (html->frames[i] && html->frames[i]->child == given) return true;
  return false;
}

}  // namespace

int _PagrixCheckForFrames(GtkPagrix *html, PagrixObject *objects) {
  if (!has_handler(html)) return 0;
  int count = 0;
  for (PagrixObject *o = objects; o; o = o->next) {
    if (o->id == PAGRIX_TAG_BODY && !o->is_end) break;
    if (o->id == PAGRIX_TAG_FRAME && !o->is_end) count++;
  }
  return count;
}

gboolean _PagrixCreateFrames(GtkPagrix *old, GtkPagrix *html) try {
  // The count the document cycle found; old may be html itself.
  int counted = html ? html->nframes : 0;
  if (old && old->frames) _PagrixDestroyFrames(old, old->nframes);
  if (html) {
    FrameData *d = data_of(html);
    d->sets.clear();
    d->top = nullptr;
  }
  if (!html || !has_handler(html) || counted <= 0) return FALSE;
  FrameData *d = data_of(html);
  PagrixObject *o = html->elements;
  while (o && !(o->id == PAGRIX_TAG_FRAMESET && !o->is_end)) o = o->next;
  html->frames = static_cast<PagrixFrame **>(
      __wzl_calloc(size_t(counted), sizeof(PagrixFrame *), __FILE__, __LINE__));
  int made = 0;
  std::vector<FrameSet *> stack;
  FrameSet *current = nullptr;
  for (; o && made < counted; o = o->next) {
    if (o->id == PAGRIX_TAG_FRAMESET && !o->is_end) {
      stack.push_back(current);
      if (current && current->full()) {
        PagrixObject *end = matching_end(o);
        __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PagrixCreateFrames",
                        "Bad <FRAMESET> tag: missing COLS or ROWS attribute on parent set\n"
                        "    Skipped all frame declarations between line %i and %i in input",
                        o->line, end ? end->line : -1);
        stack.pop_back();
        if (!end) break;
        o = end;
        continue;
      }
      current = new_set(d, o->attributes, current);
      if (!d->top) d->top = current;
    } else if (o->id == PAGRIX_TAG_FRAMESET) {
      FrameSet *closed = current;
      current = stack.back();
      stack.pop_back();
      if (current && closed && !current->full()) {
        int size = current->sizes[size_t(closed->index)];
        (current->kind == SET_ROWS ? current->y : current->x) += size;
      }
      if (stack.empty()) break;
    } else if (o->id == PAGRIX_TAG_FRAME && !o->is_end) {
      if (current && !current->full()) {
        html->frames[made] = new_frame(html, current, o->attributes, made, made);
        made++;
      } else {
        __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PagrixCreateFrames",
                        "Bad <FRAME> tag on line %i of input: missing COLS or ROWS attribute on "
                        "parent set, skipped.",
                        o->line);
      }
    }
  }
  d->made = made;
  html->nframes = made;
  if (made == 0) {
    free(html->frames);
    html->frames = nullptr;
    return FALSE;
  }
  // A handler may give the widget another document while it hears of
  // these frames: the frames of that one are then made and announced
  // already, and these are gone. One that destroyed the widget ends it.
  const int generation = ++d->generation;
  auto still_ours = [&] {
    return d->generation == generation && html->frames && !PagrixDestroyed(html);
  };
  adjust_constraints(html);
  for (int i = 0; i < made && still_ours(); i++) {
    PagrixFrame *f = html->frames[i];
    GtkWidget *child = _PagrixFrameCreateCallback(html, f);
    if (still_ours()) f->child = child;
  }
  if (!still_ours()) return html->frames != nullptr;
  _PagrixReconfigureFrames(html);
  for (int i = 0; i < made && still_ours(); i++) {
    PagrixFrame *f = html->frames[i];
    if (!f->child) continue;  // an earlier frame's handler destroyed it
    gtk_widget_show(f->child);
    PagrixFrameCallbackInfo info = {PAGRIX_CR_FRAME, nullptr, f->src, f->name, f->child, 0};
    emit(html, &info);
  }
  if (html->gc) gdk_flush();
  return html->frames != nullptr;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

void _PagrixReconfigureFrames(GtkPagrix *html) try {
  if (!html || !html->frames) return;
  adjust_constraints(html);
  FrameData *d = data_of(html);
  for (int i = 0; i < d->made; i++) {
    PagrixFrame *f = html->frames[i];
    if (!f->child) continue;
    WorkAreaAttach(html, f->child);
    place(f->child, f->x, f->y, f->width, f->height);
  }
} catch (...) {
  vorla::caught(__func__);
}

void _PagrixDestroyFrames(GtkPagrix *html, int) {
  if (!html) return;
  // The array's own length counts: after a new parse the frame count is
  // the next document's.
  FrameData *d = data_of(html);
  PagrixFrame **frames = html->frames;
  int made = frames ? d->made : 0;
  html->frames = nullptr;
  html->nframes = 0;
  d->made = 0;
  d->sets.clear();
  d->top = nullptr;
  d->going++;
  for (int i = 0; i < made; i++) _PagrixFrameDestroyCallback(html, frames[i]);
  d->going--;
  free(frames);
}

bool PagrixFramesGoing(GtkPagrix *html) {
  auto *d = static_cast<FrameData *>(g_object_get_data(G_OBJECT(html), kDataKey));
  return d && d->going > 0;
}

GtkWidget *_PagrixFrameCreateCallback(GtkPagrix *html, PagrixFrame *frame) {
  PagrixFrameCallbackInfo info = {
      PAGRIX_CR_FRAME_CREATE, nullptr, frame->src, frame->name, nullptr, 1};
  FrameData *d = data_of(html);
  const int generation = d->generation;
  emit(html, &info);
  // The handler gave the widget another document (or destroyed the
  // widget): this frame is gone, and a widget it supplied stays the
  // handler's.
  if (d->generation != generation || !html->frames || PagrixDestroyed(html)) return nullptr;
  GtkWidget *child = nullptr;
  if (!info.doit && info.html) {
    if (in_use(html, info.html)) {
      __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PagrixFrameCreateCallback",
                      "Bad HTML frame widget: already in use.");
    } else if (GTK_IS_PAGRIX(info.html)) {
      child = info.html;
      GtkPagrix *reused = GTK_PAGRIX(child);
      gtk_widget_hide(child);
      if (reused->source) gtk_pagrix_source(reused, nullptr);
      reused->needs_hsb = reused->needs_vsb = 0;
      if (reused->hsb) gtk_widget_hide(reused->hsb);
      if (reused->vsb) gtk_widget_hide(reused->vsb);
    } else {
      __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PagrixFrameCreateCallback",
                      "Bad HTML frame widget: not a PagrixWidget.");
    }
  }
  if (!child) child = gtk_pagrix_new();
  gtk_widget_show(child);
  adopt(html, child);
  // A border below 0, as a document may give, takes nothing off.
  int border = std::max(frame->border, 0);
  place(child, frame->x, frame->y, frame->width - border, frame->height - border);
  GtkPagrix *c = GTK_PAGRIX(child);
  c->is_frame = 1;
  c->frame_border = frame->border;
  c->frame_scrolling = frame->scrolling;
  return child;
}

void _PagrixFrameDestroyCallback(GtkPagrix *html, PagrixFrame *frame) try {
  if (!frame) return;
  // Without a handler nobody can keep the child, but it still goes with
  // its frame.
  PagrixFrameCallbackInfo info = {
      PAGRIX_CR_FRAME_DESTROY, nullptr, frame->src, frame->name, frame->child, 1};
  if (has_handler(html)) emit(html, &info);
  if (GtkWidget *child = frame->child) {
    if (info.doit) {
      DestroyManagedChild(child);
    } else if (child->parent == GTK_WIDGET(html)) {
      gtk_widget_hide(child);
      data_of(html)->kept.push_back(child);
    }
  }
  free(frame->src);
  free(frame->name);
  free(frame);
} catch (...) {
  vorla::caught(__func__);
}

GtkWidget *PagrixFrameGetChild(GtkWidget *widget, const char *name) {
  const char *fault = !widget                  ? "NULL parent"
                      : !name                  ? "NULL frame name"
                      : !GTK_IS_PAGRIX(widget) ? "Invalid parent"
                                               : nullptr;
  if (fault) {
    __PagrixWarning(nullptr, __FILE__, __LINE__, "PagrixFrameGetChild",
                    "%s passed to PagrixFrameGetChild.", fault);
    return nullptr;
  }
  GtkPagrix *html = GTK_PAGRIX(widget);
  int made = html->frames ? data_of(html)->made : 0;
  for (int i = 0; i < made; i++)
    if (html->frames[i]->name && strcmp(html->frames[i]->name, name) == 0)
      return html->frames[i]->child;
  return nullptr;
}

/* ----------------------------------------------------- for the widget */

void ForEachFrameChild(GtkPagrix *html, void (*callback)(GtkWidget *, gpointer),
                       gpointer data) try {
  auto *d = static_cast<FrameData *>(g_object_get_data(G_OBJECT(html), kDataKey));
  if (!d) return;
  // The array's own length: after a new parse nframes already counts the
  // next document's frames.
  std::vector<GtkWidget *> children;
  for (int i = 0; html->frames && i < d->made; i++)
    if (html->frames[i]->child) children.push_back(html->frames[i]->child);
  children.insert(children.end(), d->kept.begin(), d->kept.end());
  for (GtkWidget *w : children) callback(w, data);
} catch (...) {
  vorla::caught(__func__);
}

namespace {

void let_go(GtkPagrix *html, GtkWidget *w) {
  if (w->parent != GTK_WIDGET(html)) return;
  gtk_widget_set_parent_window(w, nullptr);
  gtk_widget_unparent(w);
}

}  // namespace

void ReleaseKeptFrames(GtkPagrix *html) {
  auto *d = static_cast<FrameData *>(g_object_get_data(G_OBJECT(html), kDataKey));
  if (!d) return;
  std::vector<GtkWidget *> kept;
  kept.swap(d->kept);
  for (GtkWidget *w : kept) let_go(html, w);
}

bool ReleaseFrameChild(GtkPagrix *html, GtkWidget *child) {
  auto *d = static_cast<FrameData *>(g_object_get_data(G_OBJECT(html), kDataKey));
  if (!d) return false;
  bool found = false;
  for (auto it = d->kept.begin(); it != d->kept.end();)
    if (*it == child) {
      it = d->kept.erase(it);
      found = true;
    } else {
      ++it;
    }
  // The frame stays, without a child, until its document goes.
  for (int i = 0; html->frames && i < d->made; i++)
    if (html->frames[i] && html->frames[i]->child == child) {
      html->frames[i]->child = nullptr;
      found = true;
    }
  if (found) let_go(html, child);
  return found;
}
