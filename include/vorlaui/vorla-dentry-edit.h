/* VorlaDEntryEdit: an editor of one desktop entry of the core library
 * (name, comment, command, type, icon and the like). Not a widget
 * itself but an object that builds two pages of widgets, "Basic" and
 * "Advanced", for the application to place, usually as notebook pages. It
 * shows a desktop entry or file, builds a new entry from what the pages
 * hold, and signals every change. */
#ifndef VORLA_DENTRY_EDIT_H
#define VORLA_DENTRY_EDIT_H

#include <gtk/gtk.h>
#include "vorla-dentry.h"
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_DENTRY_EDIT (vorla_dentry_edit_get_type())
#define VORLA_DENTRY_EDIT(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_DENTRY_EDIT, VorlaDEntryEdit))
#define VORLA_DENTRY_EDIT_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_DENTRY_EDIT, VorlaDEntryEditClass))
#define VORLA_IS_DENTRY_EDIT(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_DENTRY_EDIT))
#define VORLA_IS_DENTRY_EDIT_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_DENTRY_EDIT))

typedef struct _VorlaDEntryEdit VorlaDEntryEdit;
typedef struct _VorlaDEntryEditClass VorlaDEntryEditClass;

struct _VorlaDEntryEdit {
  GtkObject object;
  GtkWidget *child1; /* the "Basic" page */
  GtkWidget *child2; /* the "Advanced" page */
  GtkWidget *name_entry;
  GtkWidget *comment_entry;
  GtkWidget *exec_entry;
  GtkWidget *tryexec_entry;
  GtkWidget *doc_entry;
  GtkWidget *type_combo; /* "Directory", "Application"; any text goes */
  GtkWidget *terminal_button;
  GtkWidget *icon_entry; /* the VorlaIconEntry */
};

struct _VorlaDEntryEditClass {
  GtkObjectClass parent_class;
  void (*changed)(VorlaDEntryEdit *dee);      /* any field changed */
  void (*icon_changed)(VorlaDEntryEdit *dee); /* after "changed" */
  void (*name_changed)(VorlaDEntryEdit *dee); /* after "changed" */
};

VORLA_EXPORT GtkType vorla_dentry_edit_get_type(void);
/* Both pages built and shown, not placed; destroying the editor leaves
 * them where they are. */
VORLA_EXPORT GtkObject *vorla_dentry_edit_new(void);
/* The pages appended to the notebook as "Basic" and "Advanced"; the
 * editor goes when the notebook goes. */
VORLA_EXPORT GtkObject *vorla_dentry_edit_new_notebook(GtkNotebook *notebook);
/* Empties the texts and the icon; the type and the terminal switch stay. */
VORLA_EXPORT void vorla_dentry_edit_clear(VorlaDEntryEdit *dee);
VORLA_EXPORT void vorla_dentry_edit_load_file(VorlaDEntryEdit *dee, const gchar *path);
VORLA_EXPORT void vorla_dentry_edit_set_dentry(VorlaDEntryEdit *dee, VorlaDesktopEntry *dentry);
/* A new entry of what the pages hold; free it with
 * vorla_desktop_entry_free. Empty texts are NULL fields; the icon is an
 * existing file's full path or NULL. */
VORLA_EXPORT VorlaDesktopEntry *vorla_dentry_get_dentry(VorlaDEntryEdit *dee);
/* Caller frees these two with g_free. */
VORLA_EXPORT gchar *vorla_dentry_edit_get_icon(VorlaDEntryEdit *dee);
VORLA_EXPORT gchar *vorla_dentry_edit_get_name(VorlaDEntryEdit *dee);
VORLA_EXPORT GtkWidget *vorla_dentry_get_name_entry(VorlaDEntryEdit *dee);
VORLA_EXPORT GtkWidget *vorla_dentry_get_comment_entry(VorlaDEntryEdit *dee);
VORLA_EXPORT GtkWidget *vorla_dentry_get_exec_entry(VorlaDEntryEdit *dee);
VORLA_EXPORT GtkWidget *vorla_dentry_get_tryexec_entry(VorlaDEntryEdit *dee);
VORLA_EXPORT GtkWidget *vorla_dentry_get_doc_entry(VorlaDEntryEdit *dee);
VORLA_EXPORT GtkWidget *vorla_dentry_get_icon_entry(VorlaDEntryEdit *dee);

VORLA_END_DECLS

#endif
