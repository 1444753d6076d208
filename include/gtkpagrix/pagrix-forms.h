/* Forms of the HTML widget. While the formatter walks a document it hands
 * every form start and end and every control (INPUT, SELECT with its
 * OPTIONs, TEXTAREA) to this module, which makes a component record and a
 * GTK control for each, chained into its form. A submit button or an image
 * input collects the current values and emits "form"; a reset button
 * restores the initial values. The widget frees the forms, their
 * components and their controls before every reformat and with the
 * document. Strings of the records are allocated with the checking
 * allocators and freed with free. */
#ifndef PAGRIX_FORMS_H
#define PAGRIX_FORMS_H

#include <gtk/gtk.h>

#include "gtk-pagrix.h"
#include "pagrix-export.h"

PAGRIX_BEGIN_DECLS

/* Component types. */
enum {
  PAGRIX_FORM_TEXT = 1,
  PAGRIX_FORM_PASSWD = 2,
  PAGRIX_FORM_CHECK = 3,
  PAGRIX_FORM_RADIO = 4,
  PAGRIX_FORM_RESET = 5,
  PAGRIX_FORM_FILE = 6,
  PAGRIX_FORM_SELECT = 7,
  PAGRIX_FORM_OPTION = 8,
  PAGRIX_FORM_TEXTAREA = 9,
  PAGRIX_FORM_IMAGE = 10,
  PAGRIX_FORM_HIDDEN = 11,
  PAGRIX_FORM_SUBMIT = 12
};

/* Form methods. */
enum { PAGRIX_FORM_GET = 0, PAGRIX_FORM_POST = 1, PAGRIX_FORM_PIPE = 2 };

struct _PagrixFormInfo;

/* One control of a form, or one option of a select. */
typedef struct _PagrixFormComponent {
  int x, y;              /* work-area position the control was last placed at */
  guint16 width, height; /* the control's requested size; 0 without a control */
  GtkWidget *child;      /* the control; an option's menu or list item */
  GtkWidget *inner;      /* text, password, file: the entry; select: the list or the menu */
  char *name;
  guint8 type;
  int size;      /* text, password, file, select: SIZE; textarea: COLS */
  int maxlength; /* text, password: MAXLENGTH; textarea: ROWS; select: its option count */
  char *value;
  char *content; /* password: the text typed into it */
  int align;     /* image: the ALIGN attribute */
  guint8 multiple;
  int selected;   /* initial state: CHECKED, or SELECTED for an option */
  guint8 checked; /* current state */
  guint8 mapped;  /* shown in the work area */
  struct _PagrixFormComponent *options;
  struct _PagrixObjectElement *owner; /* the element holding the control's word */
  struct _PagrixFormInfo *form;       /* NULL for options */
  struct _PagrixFormComponent *prev, *next;
} PagrixFormComponent;

/* One form; the widget's forms list, in document order. */
typedef struct _PagrixFormInfo {
  GtkPagrix *widget;
  char *action;
  int method;
  char *enctype;
  int ncomponents;
  PagrixFormComponent *components;
  struct _PagrixFormInfo *prev, *next;
} PagrixFormInfo;

/* One submitted value. */
typedef struct {
  int type;
  char *name;
  char *value;
} PagrixFormDataInfo;

/* The record of "form"; it, its strings and its array live only for the
 * emission. */
typedef struct {
  int reason;      /* PAGRIX_CR_FORM */
  GdkEvent *event; /* the activating event, or NULL */
  char *action;
  char *enctype;
  int method;
  int ncomponents;
  PagrixFormDataInfo *components;
} PagrixFormCallbackInfo;

/* Called by the formatter while it walks the document. */
PAGRIX_EXPORT void _PagrixStartForm(GtkPagrix *html, const char *attributes);
PAGRIX_EXPORT void _PagrixEndForm(GtkPagrix *html);
PAGRIX_EXPORT PagrixFormComponent *_PagrixFormAddInput(GtkPagrix *html, const char *attributes);
PAGRIX_EXPORT PagrixFormComponent *_PagrixFormAddSelect(GtkPagrix *html, const char *attributes);
PAGRIX_EXPORT void _PagrixFormSelectAddOption(GtkPagrix *html, PagrixFormComponent *select,
                                              const char *attributes, const char *label);
PAGRIX_EXPORT void _PagrixFormSelectClose(GtkPagrix *html, PagrixFormComponent *select);
/* text is the content between the tags, or NULL. */
PAGRIX_EXPORT PagrixFormComponent *_PagrixFormAddTextArea(GtkPagrix *html, const char *attributes,
                                                          const char *text);
/* Collects the values of the component's form and emits "form". */
PAGRIX_EXPORT void _PagrixFormActivate(GtkPagrix *html, GdkEvent *event,
                                       PagrixFormComponent *component);
/* Restores the initial values of the component's form. */
PAGRIX_EXPORT void _PagrixFormReset(GtkPagrix *html, PagrixFormComponent *component);
/* Frees the list of forms with their components and destroys their
 * controls. */
PAGRIX_EXPORT void _PagrixFreeForm(GtkPagrix *html, PagrixFormInfo *forms);

PAGRIX_END_DECLS

#endif
