/* The icon caption item: a word-wrapped caption drawn centred in the
 * normal or the selected colours of the canvas's style, and editable in
 * place. Editing keeps a real GtkEntry in a popup window far off screen:
 * the keys go to it, and the item paints its text, selection and cursor.
 * The item draws on plain canvases only.
 *
 * Signals: "text_changed" (an edit is being accepted; return TRUE to take
 * the new text, FALSE to keep the old one; with no handler the edit is
 * taken), "height_changed", "width_changed" (of the caption's box),
 * "editing_started", "editing_stopped", "selection_started" and
 * "selection_stopped" (a mouse selection of the text being edited). */
#ifndef VORLA_ICON_ITEM_H
#define VORLA_ICON_ITEM_H

#include "vorla-canvas.h"
#include "vorla-export.h"
#include "vorla-icon-text.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_ICON_TEXT_ITEM (vorla_icon_text_item_get_type())
#define VORLA_ICON_TEXT_ITEM(obj) \
  (GTK_CHECK_CAST((obj), VORLA_TYPE_ICON_TEXT_ITEM, VorlaIconTextItem))
#define VORLA_ICON_TEXT_ITEM_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_ICON_TEXT_ITEM, VorlaIconTextItemClass))
#define VORLA_IS_ICON_TEXT_ITEM(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_ICON_TEXT_ITEM))
#define IS_ITI(obj) VORLA_IS_ICON_TEXT_ITEM(obj)

typedef struct _VorlaIconTextItem VorlaIconTextItem;
typedef struct _VorlaIconTextItemClass VorlaIconTextItemClass;

struct _VorlaIconTextItem {
  VorlaCanvasItem canvas_item;
  int x, y;                /* top left of the caption area, pixels from the item's origin */
  int width;               /* wrap width: the configured width minus 4 */
  char *fontname;          /* waiting to be loaded; NULL once loaded */
  GtkEntry *entry;         /* while editing */
  GtkWidget *entry_window; /* the popup holding the entry */
  GdkFont *font;           /* one reference held */
  char *text;              /* owned only with owns_text */
  VorlaIconTextInfo *layout;
  unsigned int editing : 1;
  unsigned int selected : 1;
  unsigned int pressed_unselected : 1; /* the last press came while unselected */
  unsigned int selecting : 1;          /* a mouse selection of the text runs */
  unsigned int is_editable : 1;
  unsigned int owns_text : 1;
};

struct _VorlaIconTextItemClass {
  VorlaCanvasItemClass parent_class;

  gboolean (*text_changed)(VorlaIconTextItem *iti);
  void (*height_changed)(VorlaIconTextItem *iti);
  void (*width_changed)(VorlaIconTextItem *iti);
  void (*editing_started)(VorlaIconTextItem *iti);
  void (*editing_stopped)(VorlaIconTextItem *iti);
  void (*selection_started)(VorlaIconTextItem *iti);
  void (*selection_stopped)(VorlaIconTextItem *iti);
};

VORLA_EXPORT GtkType vorla_icon_text_item_get_type(void);
/* Sets the caption: its area's top left (x, y), its width, its font (NULL
 * for the default 10-point Helvetica), its text, whether clicks may edit
 * it, and whether the item keeps the caller's text pointer (the caller then
 * keeps the text alive) instead of a copy. */
VORLA_EXPORT void vorla_icon_text_item_configure(VorlaIconTextItem *iti, int x, int y, int width,
                                                 const char *fontname, const char *text,
                                                 gboolean is_editable, gboolean keep_pointer);
VORLA_EXPORT void vorla_icon_text_item_setxy(VorlaIconTextItem *iti, int x, int y);
/* Shows the caption selected or not; unselecting ends an edit unaccepted. */
VORLA_EXPORT void vorla_icon_text_item_select(VorlaIconTextItem *iti, int sel);
/* The caption, or while editing the entry's text; owned by the item. */
VORLA_EXPORT char *vorla_icon_text_item_get_text(VorlaIconTextItem *iti);
/* Ends an edit, taking the new text with accept TRUE. */
VORLA_EXPORT void vorla_icon_text_item_stop_editing(VorlaIconTextItem *iti, gboolean accept);

VORLA_END_DECLS

#endif
