/* VorlaSpell: interactive spell checking against an outside program
 * (ispell, or the command the user configures) run as a child process in
 * its pipe mode.
 *
 * The application hands the widget one line at a time with
 * vorla_spell_check; the misspelt words of that line are queued, and the
 * widget's "Spell" page shows the current one with the checker's
 * alternatives and the buttons Accept, Skip, Replace, Insert and Insert
 * with case. "found_word" announces each word that becomes current,
 * "handled_word" each word the user (or the application) is done with.
 * The "Configure" page sets the program, the dictionaries and options of
 * the next checker started. */
#ifndef VORLA_SPELL_H
#define VORLA_SPELL_H

#include <gtk/gtk.h>
#include <stdio.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_SPELL (vorla_spell_get_type())
#define VORLA_SPELL(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_SPELL, VorlaSpell))
#define VORLA_SPELL_CLASS(klass) (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_SPELL, VorlaSpellClass))
#define VORLA_IS_SPELL(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_SPELL))
#define VORLA_IS_SPELL_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_SPELL))

typedef struct _VorlaSpell VorlaSpell;
typedef struct _VorlaSpellClass VorlaSpellClass;
typedef struct _VorlaSpellInfo VorlaSpellInfo;

/* One misspelt word; the widget makes and frees it (after "handled_word"). */
struct _VorlaSpellInfo {
  const gchar *text;    /* the string given to vorla_spell_check (not copied) */
  gchar *replacement;   /* owned: the user's choice, or NULL: the word stays */
  gchar *word;          /* owned: the word as the checker reported it */
  gint offset;          /* 0-based position of the word in the line */
  GSList *alternatives; /* owned strings: the checker's suggestions */
};

struct _VorlaSpell {
  GtkVBox vbox;
  GSList *queue; /* VorlaSpellInfo records of the last line; the head is current */
  GtkWidget *spell_page;
  GtkWidget *config_page;
  GtkEntry *word_entry;
  GtkList *alternatives_list;
  GtkWidget *accept_button;
  GtkWidget *skip_button;
  GtkWidget *replace_button;
  GtkWidget *insert_case_button;
  GtkWidget *insert_button;
  GtkEntry *command_entry;
  GtkEntry *dictionary_entry;
  GtkEntry *personal_entry;
  GtkEntry *word_chars_entry;
  GtkEntry *min_length_entry;
  GtkCheckButton *sort_toggle;
  GtkCheckButton *run_together_toggle;
  GtkCheckButton *discard_toggle;
  GtkCheckButton *tooltips_toggle;
  GtkTooltips *tooltips;
  GSList *accepted_words; /* owned strings, newest first */
  FILE *from_checker;     /* the checker's answers, or NULL */
  FILE *to_checker;       /* the checker's input, or NULL */
  gint checker_pid;       /* -1 never started, 0 stopped, > 0 running */
};

struct _VorlaSpellClass {
  GtkVBoxClass parent_class;
  void (*found_word)(VorlaSpell *spell, VorlaSpellInfo *info);
  void (*handled_word)(VorlaSpell *spell, VorlaSpellInfo *info);
};

VORLA_EXPORT GtkType vorla_spell_get_type(void);
/* No checker is started until there is something to send. */
VORLA_EXPORT GtkWidget *vorla_spell_new(void);
/* Checks the first line of str, which must stay alive while its words are
 * queued. 1: words are queued and "found_word" was emitted for the first;
 * 0: none; -1: no checker could be started, or it went away. */
VORLA_EXPORT gint vorla_spell_check(VorlaSpell *spell, const gchar *str);
/* Accepts the word for as long as the widget lives. */
VORLA_EXPORT void vorla_spell_accept(VorlaSpell *spell, const gchar *word);
/* Adds the word (in lower case when lowercase is set) to the personal
 * dictionary. */
VORLA_EXPORT void vorla_spell_insert(VorlaSpell *spell, const gchar *word, gint lowercase);
/* Done with the current word; TRUE when another one became current. */
VORLA_EXPORT gint vorla_spell_next(VorlaSpell *spell);
/* Stops the running checker; the next check starts a new one. */
VORLA_EXPORT void vorla_spell_kill(VorlaSpell *spell);

VORLA_END_DECLS

#endif
