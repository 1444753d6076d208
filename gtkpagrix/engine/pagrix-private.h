// Helpers the widget's modules share and applications do not see.
#ifndef PAGRIX_PRIVATE_H
#define PAGRIX_PRIVATE_H

#include <limits.h>

#include <string>

#include "gtk-pagrix.h"
#include "vorla-clamp.h"
#include "vorla-core-font.h"

// The document's text is Latin-1, a character a byte, and goes to its
// fonts so: a font of the ISO 10646 registry takes each character in two
// bytes.
inline int PagrixTextWidth(GdkFont *font, const char *text, int len) {
  const std::string bytes = vorla::core_font_cell_bytes(font, text, len);
  return gdk_text_width(font, bytes.data(), gint(bytes.size()));
}
inline void PagrixTextExtents(GdkFont *font, const char *text, int len, gint *lbearing,
                              gint *rbearing, gint *width, gint *ascent, gint *descent) {
  const std::string bytes = vorla::core_font_cell_bytes(font, text, len);
  gdk_text_extents(font, bytes.data(), gint(bytes.size()), lbearing, rbearing, width, ascent,
                   descent);
}
inline void PagrixDrawText(GdkDrawable *drawable, GdkFont *font, GdkGC *gc, int x, int y,
                           const char *text, int len) {
  const std::string bytes = vorla::core_font_cell_bytes(font, text, len);
  gdk_draw_text(drawable, font, gc, x, y, bytes.data(), gint(bytes.size()));
}

// Whether a handler that is not blocked is connected to the signal (an
// index into GTK_PAGRIX_SIGNALS).
gboolean _PagrixHasHandler(GtkPagrix *html, int signal);

// Makes the graphics contexts of a realized widget that lacks them.
void CheckGC(GtkPagrix *html);

// Destroys a child made with gtk_pagrix_manage (a frame's or a form
// control's) and lets it go: the container's remove does not know it.
void DestroyManagedChild(GtkWidget *child);

struct _PagrixObjectElement;
struct _PagrixLayoutWord;
struct _PagrixAnchor;
struct _PagrixEvent;
struct _PagrixElementEvents;

// The formatting runs of one widget (a destroy that a hold puts off counts
// as one): a handler that formatted the widget's document while it ran has
// left the previous document's records freed. A format of another widget
// leaves them alone.
unsigned PagrixFormatRunsOf(GtkPagrix *html);
// Counts a formatting run of the widget.
void PagrixCountFormatRun(GtkPagrix *html);
// Whether a formatting run of the widget is under way (a handler it
// called is running).
bool PagrixFormatting(GtkPagrix *html);

// Keeps a widget alive over work of its own that calls application code
// (a handler may destroy the widget). A destroy meanwhile counts as a
// format (PagrixFormatRunsOf) and puts off releasing the widget's document
// until the widget's last hold ends: what the work still holds stays
// valid, and the work asks PagrixDestroyed after each handler and stops.
class PagrixHold {
 public:
  explicit PagrixHold(GtkPagrix *html);
  ~PagrixHold();
  PagrixHold(const PagrixHold &) = delete;
  PagrixHold &operator=(const PagrixHold &) = delete;

  GtkPagrix *const html;
  PagrixHold *const outer;
  bool destroyed;
};
// Whether a handler destroyed the widget during the work a hold keeps it
// alive for.
bool PagrixDestroyed(GtkPagrix *html);
// Whether the widget was destroyed, though a caller still holds it, or a
// handler destroyed it during work in hand: its public calls then do
// nothing and give the neutral result.
bool PagrixGone(GtkPagrix *html);

/* Events, forms and frames. */
// The forms' state of one formatting run. A run starts with no form open;
// one started from a handler of another widget's run (which may give a
// second widget its document) leaves that run its open form, select and
// last component, given back when the inner run ends.
class PagrixFormRun {
 public:
  PagrixFormRun();
  ~PagrixFormRun();
  PagrixFormRun(const PagrixFormRun &) = delete;
  PagrixFormRun &operator=(const PagrixFormRun &) = delete;

  PagrixFormRun *const outer;
  struct _PagrixFormInfo *form;
  struct _PagrixFormComponent *last, *select, *option;
};
// The database entry an element's event of the type refers to, or NULL.
struct _PagrixEvent *ElementEvent(GtkPagrix *html, const struct _PagrixElementEvents *events,
                                  int type);

/* Fonts. */
// Takes the widget out of the font caches of the displays it has left;
// their fonts must be used by nothing of the widget any more.
void PagrixLeaveOtherFontCaches(GtkPagrix *html);

/* The document cycle. */
// Releases what a new format makes again; with free_images the images too.
void FreeExpendable(GtkPagrix *html, bool free_images);
// Empties the document state for a new format.
void ResetState(GtkPagrix *html, bool free_images);
// The application frees the images of the document the widget shows: the
// document is formatted again with its images freed, by the next update
// (at once unless frozen; from a handler the formatter called, once the
// stages in hand are done).
void FreeShownImages(GtkPagrix *html);
// Replaces the document at once, frozen or not.
void ReplaceDocument(GtkPagrix *html, const char *text, int length);
// Gives the widget a new colour context for its screen and has the colours
// it keeps (its defaults, the document's, the image-map outline) again
// through it before the old one gives its colours back: on the same
// colormap they keep their cells, on another screen they become its own.
// The images take the new context; the caller has them made again.
void RenewColorContext(GtkPagrix *html);
// The validators of the loader delays and of the image colour limit.
void CheckPLCIntervals(GtkPagrix *html);
void CheckMaxColorSetting(GtkPagrix *html);

// An anchor record for "activate", "anchor_track" or a position: the
// anchor's own strings; all zero but reason and event without an anchor.
void FillAnchorInfo(PagrixAnchorCallbackInfo *info, int reason, GdkEvent *event,
                    const struct _PagrixAnchor *anchor);

// A title text without the white space around it and with its character
// entities expanded; NULL when nothing is left. Caller frees with free.
char *PagrixTrimmedTitle(GtkPagrix *html, const char *text);

// The bottom of an element in the document. An element of many lines may
// be taller than its 16-bit height holds: its last word tells.
int ElementBottom(const struct _PagrixObjectElement *el);

/* The work area and scrolling. */
void GetScrollDim(GtkPagrix *html, int *hsb_height, int *vsb_width);
void CreateHTMLWidget(GtkPagrix *html);
// Shows the scrollbars the document needs and places them and the work
// area in the widget's allocation (only while mapped).
void CheckScrollBars(GtkPagrix *html);
void ScrollCBHorizontal(GtkAdjustment *adjustment, gpointer html);
void ScrollCBVertical(GtkAdjustment *adjustment, gpointer html);
struct _PagrixObjectElement *GetLineObject(GtkPagrix *html, int y);
// In an element of several lines, the first word at or below a vertical
// position (the one whose line is at the top of a view from there); -1
// for an element of one line or when no word lies that low.
int TopWordOf(const struct _PagrixObjectElement *el, int y);
void SetCurrentLineNumber(GtkPagrix *html, int y);
int VerticalPosToLine(GtkPagrix *html, int y);
void ScrollToLine(GtkPagrix *html, unsigned int line);
// Scrolls so that a named anchor is at the top (never past the last
// page), when the vertical scrollbar is shown.
void ScrollToElement(GtkPagrix *html, const struct _PagrixObjectElement *target);

/* Layout, resize and refresh. */
void Layout(GtkPagrix *html);
void Resize(GtkPagrix *html);
// Repaints a rectangle given in work-area coordinates.
void Refresh(GtkPagrix *html, int x, int y, int width, int height);
// Places and shows the form controls in view, hides the others.
void FormScroll(GtkPagrix *html);
// Gives the form controls whose size request changed (a new style's
// font) that size in the document and lays the document out again around
// them; whether any changed.
bool FormFollowSizes(GtkPagrix *html);
// Calls back for every frame child of the widget, kept ones included.
void ForEachFrameChild(GtkPagrix *html, void (*callback)(GtkWidget *, gpointer), gpointer data);
// Lets go of the frame children that handlers kept (the widget goes).
void ReleaseKeptFrames(GtkPagrix *html);
// Lets go of a frame child, live or kept, that is being destroyed; whether
// it was one.
bool ReleaseFrameChild(GtkPagrix *html, GtkWidget *child);
// Whether the widget's frames are being destroyed (a "frame" handler is
// being told of one going).
bool PagrixFramesGoing(GtkPagrix *html);
// Calls back for the event box of every form control.
void ForEachFormControl(GtkPagrix *html, void (*callback)(GtkWidget *, gpointer), gpointer data);
// What the user entered into the form controls (texts typed, boxes
// ticked, options chosen), taken before the document is formatted again
// and given back to the controls the new run made for it. Giving back
// frees the record, as dropping it does; NULL gives nothing.
struct PagrixFormEntries;
PagrixFormEntries *TakeFormEntries(GtkPagrix *html);
void GiveBackFormEntries(GtkPagrix *html, PagrixFormEntries *entries);
void DropFormEntries(PagrixFormEntries *entries);

/* Anchor tracking: the handlers of the work area's pointer and focus
 * events, and the anchor under a work-area point. */
gboolean TrackPointerMotion(GtkWidget *work_area, GdkEventMotion *event, gpointer html);
gboolean TrackCrossing(GtkWidget *work_area, GdkEvent *event, gpointer html);
gboolean ExtendStart(GtkWidget *work_area, GdkEventButton *event, gpointer html);
gboolean ExtendEnd(GtkWidget *work_area, GdkEventButton *event, gpointer html);
void TrackSensitivity(GtkWidget *work_area, GtkStateType previous, gpointer html);
// Draws the anchor shown highlighted as normal again and forgets it.
void UnhighlightAnchor(GtkPagrix *html);
struct _PagrixLayoutWord *GetAnchor(GtkPagrix *html, int x, int y);
struct _PagrixAnchor *GetImageAnchor(GtkPagrix *html, int x, int y);
// The built-in anchor cursor (a hand), on the widget's window or the root.
GdkCursor *MakeAnchorCursor(GtkPagrix *html);

// Sizes and positions kept in 16-bit fields are clamped, never wrapped.
inline guint16 pagrix_clamp16(long v) {
  return v < 0 ? 0 : v > 65535 ? 65535 : static_cast<guint16>(v);
}

// Positions in X's 16-bit coordinates (points, window positions, GTK 1.2
// allocations) are clamped, never wrapped.
inline gint16 pagrix_clamp_s16(long long v) {
  return v < G_MININT16 ? G_MININT16 : v > G_MAXINT16 ? G_MAXINT16 : static_cast<gint16>(v);
}

// The origin of background tiles that keeps them fixed to the document
// when it scrolls, for a rectangle at (x, y) of the work area; false for a
// tile without size, which is not drawn.
inline bool pagrix_tile_origin(int x, int y, int scroll_x, int scroll_y, int tile_width,
                               int tile_height, int *origin_x, int *origin_y) {
  if (tile_width <= 0 || tile_height <= 0) return false;
  *origin_x = x - (x + scroll_x) % tile_width;
  *origin_y = y - (y + scroll_y) % tile_height;
  return true;
}

#endif
