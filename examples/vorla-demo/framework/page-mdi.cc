// The multiple-document page: text documents shown by a multiple-document
// interface. "New document" adds one, "Another view" shows the active
// document once more (its views share the text), and the mode switches
// between one notebook window and a window per view. The documents'
// windows have a Documents menu listing every document.

#include "vorla-mdi.h"

#include <initializer_list>
#include <string>

#include "demo.h"

namespace {

// A text document: its views are text views of one buffer, so what is
// typed into one shows in all.
struct DemoTextDocument {
  // Must stay the first member: the code casts between the document and its VorlaMDIChild, which
  // works because both start at the same address.
  VorlaMDIChild child;
  // The document's own reference, released in document_destroy and null from then on. Text views
  // take references of their own, so an open view keeps its buffer.
  GtkTextBuffer *buffer;
};

struct DemoTextDocumentClass {
  // First for the same reason as in the instance: GTK treats the start of this structure as the
  // parent's class.
  VorlaMDIChildClass parent_class;
};

// Set when the class is initialized and needed by document_destroy to pass the call on to the
// parent.
GtkObjectClass *document_parent_class = nullptr;

// Builds a new widget at each call but hands it the document's one buffer; this is what makes the
// views share their text.
GtkWidget *document_create_view(VorlaMDIChild *child, gpointer) {
  auto *doc = reinterpret_cast<DemoTextDocument *>(child);
  GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  GtkWidget *text = gtk_text_view_new_with_buffer(doc->buffer);
  gtk_container_add(GTK_CONTAINER(scrolled), text);
  gtk_widget_set_size_request(scrolled, 320, 200);
  gtk_widget_show_all(scrolled);
  return scrolled;
}

// Returns a new string, which the receiver has to free.
gchar *document_config(VorlaMDIChild *child, gpointer) { return g_strdup(child->name); }

// GTK 2 may destroy an object twice: the buffer is let go once.
void document_destroy(GtkObject *object) {
  auto *doc = reinterpret_cast<DemoTextDocument *>(object);
  if (GtkTextBuffer *buffer = doc->buffer) {
    // Cleared before the reference is dropped, so a second destroy finds null and skips the
    // release.
    doc->buffer = nullptr;
    g_object_unref(buffer);
  }
  // The parent's handler runs on each call, after the document's own part, so that its cleanup is
  // not lost.
  document_parent_class->destroy(object);
}

// The class starts as a copy of its parent's, so slots not set here keep the parent's behaviour.
// The parent class is fetched separately because this copy's destroy slot is about to be
// overwritten.
void document_class_init(DemoTextDocumentClass *klass) {
  document_parent_class = static_cast<GtkObjectClass *>(gtk_type_class(VORLA_TYPE_MDI_CHILD));
  klass->parent_class.create_view = document_create_view;
  klass->parent_class.get_config_string = document_config;
  GTK_OBJECT_CLASS(klass)->destroy = document_destroy;
}

GtkType document_get_type() {
  // A static initializer runs once, on the first call, so the type name is registered a single
  // time and later calls return the stored type.
  static const GtkType type = [] {
    GtkTypeInfo info = {const_cast<gchar *>("DemoTextDocument"),
                        sizeof(DemoTextDocument),
                        sizeof(DemoTextDocumentClass),
                        reinterpret_cast<GtkClassInitFunc>(document_class_init),
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr};
    return gtk_type_unique(VORLA_TYPE_MDI_CHILD, &info);
  }();
  return type;
}

// Creates the document with its own copy of the name, a buffer and a first line of text. The
// buffer must exist before a view is asked for, since document_create_view uses it.
VorlaMDIChild *document_new(const std::string &name) {
  auto *doc = reinterpret_cast<DemoTextDocument *>(gtk_type_new(document_get_type()));
  doc->child.name = g_strdup(name.c_str());
  doc->buffer = gtk_text_buffer_new(nullptr);
  std::string text = "This is " + name + ". Type here: every view of it shows the same text.\n";
  // A length of -1 makes GTK read up to the terminating zero.
  gtk_text_buffer_set_text(doc->buffer, text.c_str(), -1);
  return &doc->child;
}

void new_document(GtkWidget *, gpointer data) {
  VorlaMDI *mdi = VORLA_MDI(data);
  // Counts through the life of the program, so numbers are not used again after a document closes:
  // the titles run "Document 1", "Document 2" and so on.
  static int count = 0;
  VorlaMDIChild *doc = document_new("Document " + std::to_string(++count));
  // The document has to be part of the interface before it can have a view; if adding it is
  // refused, no view is made.
  if (vorla_mdi_add_child(mdi, doc)) vorla_mdi_add_view(mdi, doc);
}

void another_view(GtkWidget *, gpointer data) {
  VorlaMDI *mdi = VORLA_MDI(data);
  // With no active document the result is null and the click does nothing.
  if (VorlaMDIChild *doc = vorla_mdi_get_active_child(mdi)) vorla_mdi_add_view(mdi, doc);
}

void mode_toggled(GtkToggleButton *button, gpointer data) {
  // Switching radio buttons emits "toggled" twice, for the one going off and for the one going on.
  // Going from Notebook to Toplevel windows, the first returns here and the second sets the mode,
  // so it is set once.
  if (!gtk_toggle_button_get_active(button)) return;
  auto mode = static_cast<VorlaMDIMode>(
      GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "demo-mdi-mode")));
  vorla_mdi_set_mode(VORLA_MDI(data), mode);
}

// The templates live as long as the interface: each window builds its
// menus from a copy of them.
VorlaUIInfo file_menu[] = {
    demo_item("_New document", "Add a text document", new_document),
    demo_item("Another _view", "Show the active document again", another_view),
    demo_entry(VORLA_APP_UI_ENDOFINFO)};
// Holds nothing but the end marker, which the array needs even when empty. The documents' entries
// go in at the path "Documents/" that the page sets.
VorlaUIInfo documents_menu[] = {demo_entry(VORLA_APP_UI_ENDOFINFO)};
VorlaUIInfo menus[] = {demo_entry(VORLA_APP_UI_SUBTREE, "_File", file_menu),
                       demo_entry(VORLA_APP_UI_SUBTREE, "_Documents", documents_menu),
                       demo_entry(VORLA_APP_UI_ENDOFINFO)};

GtkWidget *button(const char *label, GCallback callback, gpointer data) {
  GtkWidget *b = gtk_button_new_with_mnemonic(label);
  g_signal_connect(b, "clicked", callback, data);
  return b;
}

}  // namespace

GtkWidget *demo_page_framework_mdi(void) {
  auto *mdi = VORLA_MDI(vorla_mdi_new("vorla-demo", "Demo documents"));
  // The menu template and the list path are set before the buttons exist, so the first document's
  // window already finds them.
  vorla_mdi_set_menubar_template(mdi, menus);
  vorla_mdi_set_child_list_path(mdi, "Documents/");
  // Matches the Notebook radio button, which starts active as the first of its group. Its handler
  // is connected later and is not called for that initial state, so the mode must be set here.
  vorla_mdi_set_mode(mdi, VORLA_MDI_NOTEBOOK);

  GtkWidget *box = gtk_vbox_new(FALSE, 12);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  // The page keeps the interface alive when its last window closes.
  vorla_mdi_register(mdi, GTK_OBJECT(box));
  GtkWidget *intro = gtk_label_new(
      "Text documents in a multiple-document interface. Each new document opens a view; "
      "the Documents menu of its windows lists every document. In notebook mode the views "
      "are pages (drag a tab out of the window to give it a window of its own); in toplevel "
      "mode each view has a window.");
  gtk_label_set_line_wrap(GTK_LABEL(intro), TRUE);
  gtk_misc_set_alignment(GTK_MISC(intro), 0.0, 0.5);
  gtk_box_pack_start(GTK_BOX(box), intro, FALSE, FALSE, 0);

  GtkWidget *buttons = gtk_hbox_new(FALSE, 8);
  gtk_box_pack_start(GTK_BOX(buttons), button("_New document", G_CALLBACK(new_document), mdi),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(buttons), button("Another _view", G_CALLBACK(another_view), mdi),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), buttons, FALSE, FALSE, 0);

  GtkWidget *modes = gtk_hbox_new(FALSE, 8);
  GtkWidget *notebook = gtk_radio_button_new_with_label(nullptr, "Notebook");
  // Joining the first button's group makes the two exclude each other.
  GtkWidget *toplevel =
      gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(notebook), "Toplevel windows");
  // The mode travels as an integer packed into the data pointer, and mode_toggled unpacks it under
  // the same key. A further mode needs a button with this data, as a missing entry would read as
  // 0.
  g_object_set_data(G_OBJECT(notebook), "demo-mdi-mode", GINT_TO_POINTER(VORLA_MDI_NOTEBOOK));
  g_object_set_data(G_OBJECT(toplevel), "demo-mdi-mode", GINT_TO_POINTER(VORLA_MDI_TOPLEVEL));
  for (GtkWidget *radio : {notebook, toplevel}) {
    g_signal_connect(radio, "toggled", G_CALLBACK(mode_toggled), mdi);
    gtk_box_pack_start(GTK_BOX(modes), radio, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(box), modes, FALSE, FALSE, 0);
  return box;
}
