// What the forms tests read of a widget's forms: a component by name, and
// the "form" records emitted, copied while they live.
#ifndef PAGRIX_TEST_FORM_RECORD_H
#define PAGRIX_TEST_FORM_RECORD_H

#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include "gtk-pagrix.h"
#include "pagrix-forms.h"

namespace pagrix_test {

// The n-th component of the widget's forms with that name (options are
// not looked at), or NULL.
inline PagrixFormComponent *component(GtkPagrix *html, const char *name, int n = 0) {
  for (PagrixFormInfo *f = html->forms; f; f = f->next)
    for (PagrixFormComponent *c = f->components; c; c = c->next)
      if (c->name && strcmp(c->name, name) == 0 && n-- == 0) return c;
  return nullptr;
}

// The file selection dialog of the forms, or NULL.
inline GtkWidget *file_dialog() {
  GtkWidget *found = nullptr;
  GList *all = gtk_window_list_toplevels();
  for (GList *l = all; l; l = l->next)
    if (GTK_IS_FILE_SELECTION(l->data)) found = GTK_WIDGET(l->data);
  g_list_free(all);
  return found;
}

// The button of a file input that opens the dialog.
inline GtkWidget *browse_button(PagrixFormComponent *file) {
  GList *kids = gtk_container_get_children(GTK_CONTAINER(file->child));
  GtkWidget *button = GTK_WIDGET(g_list_nth_data(kids, 1));
  g_list_free(kids);
  return button;
}

struct FormEntry {
  int type;
  std::string name, value;  // "-" for none
  bool operator==(const FormEntry &o) const {
    return type == o.type && name == o.name && value == o.value;
  }
};

inline std::ostream &operator<<(std::ostream &out, const FormEntry &e) {
  return out << "{" << e.type << ", " << e.name << ", " << e.value << "}";
}

struct Submission {
  int reason = 0, method = -1;
  bool had_event = false;
  std::string action, enctype;
  std::vector<FormEntry> entries;  // all ncomponents of them
};

// Records every "form" emission of the widget.
class FormListener {
 public:
  explicit FormListener(GtkPagrix *html) : html_(html) {
    id_ = g_signal_connect(html, "form", G_CALLBACK(record), this);
  }
  // A handler may have destroyed the widget, and its handlers with it.
  ~FormListener() {
    if (g_signal_handler_is_connected(html_, id_)) g_signal_handler_disconnect(html_, id_);
  }
  FormListener(const FormListener &) = delete;
  FormListener &operator=(const FormListener &) = delete;
  std::vector<Submission> submissions;
  // Run inside the emission, after the record was copied.
  void (*then)(GtkPagrix *html, void *data) = nullptr;
  void *then_data = nullptr;

 private:
  static void record(GtkPagrix *html, PagrixFormCallbackInfo *info, FormListener *self) {
    Submission s;
    s.reason = info->reason;
    s.method = info->method;
    s.had_event = info->event != nullptr;
    s.action = info->action ? info->action : "-";
    s.enctype = info->enctype ? info->enctype : "-";
    for (int i = 0; i < info->ncomponents; i++) {
      const PagrixFormDataInfo &d = info->components[i];
      s.entries.push_back({d.type, d.name ? d.name : "-", d.value ? d.value : "-"});
    }
    self->submissions.push_back(s);
    if (self->then) self->then(html, self->then_data);
  }
  GtkPagrix *html_;
  gulong id_;
};

}  // namespace pagrix_test

#endif
