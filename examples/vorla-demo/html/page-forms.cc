// The HTML forms page: a GtkPagrix showing an order form with every kind
// of control. Submitting it (or clicking the picture button) lists the
// "form" record below: its action, method and encoding, and each entry's
// type, name and value.

#include <stdio.h>

#include <string>

#include "demo.h"
#include "gtk-pagrix.h"
#include "pagrix-forms.h"

namespace {

// The names in this form are what the submission list shows. The two radio buttons share the name
// "post", which makes them one group, and "season" is a hidden field that never appears on the
// page. Options without a value attribute, such as Labels, stand beside ones that have one, such
// as "bb" for Broad beans.
const char document[] =
    "<html><head><title>Seed order</title></head>\n"
    "<body bgcolor=white>\n"
    "<h2>Order seeds for next season</h2>\n"
    "<form action=\"/orders/new\" method=post>\n"
    "<p>Name <input name=customer value=\"A. Gardener\" size=20>\n"
    "Password <input type=password name=pin size=8 maxlength=8>\n"
    "<p>Varieties <select name=variety><option value=bb>Broad beans"
    "<option value=pe selected>Peas<option value=le>Lettuce</select>\n"
    "Extras <select name=extras size=3 multiple><option>Labels<option>Twine"
    "<option>Cloches<option>Gloves</select>\n"
    "<p><input type=checkbox name=organic value=yes checked> organic only\n"
    "<input type=radio name=post value=standard checked> standard post\n"
    "<input type=radio name=post value=express> express\n"
    "<p>Notes<br><textarea name=notes rows=3 cols=20>Leave at the shed</textarea>\n"
    "<p>Garden plan <input type=file name=plan>\n"
    "<input type=hidden name=season value=spring>\n"
    "<p><input type=submit name=send value=Order> <input type=reset>\n"
    "or the picture button <input type=image name=map width=60 height=20>\n"
    "</form>\n"
    "</body></html>\n";

// Gives the first word of each row; a type without a case here reads "(empty)".
const char *type_name(int type) {
  switch (type) {
    case PAGRIX_FORM_TEXT: return "text";
    case PAGRIX_FORM_PASSWD: return "password";
    case PAGRIX_FORM_CHECK: return "checkbox";
    case PAGRIX_FORM_RADIO: return "radio";
    case PAGRIX_FORM_RESET: return "reset";
    case PAGRIX_FORM_FILE: return "file";
    case PAGRIX_FORM_OPTION: return "option";
    case PAGRIX_FORM_TEXTAREA: return "textarea";
    case PAGRIX_FORM_IMAGE: return "image";
    case PAGRIX_FORM_HIDDEN: return "hidden";
    case PAGRIX_FORM_SUBMIT: return "submit";
    default: return "(empty)";
  }
}

// Replaces the previous submission: the store is cleared, one row tells where and how the form was
// sent, and a row per component follows in the order of the record.
void show_submission(GtkPagrix *, PagrixFormCallbackInfo *info, gpointer list) {
  auto *store = static_cast<GtkListStore *>(g_object_get_data(G_OBJECT(list), "demo-store"));
  gtk_list_store_clear(store);
  // Indexed by the record's method number, so the order is significant: 0 is get, 1 post and 2
  // pipe. The test below prints "?" for a number outside that range instead of reading past the
  // array.
  static const char *const methods[] = {"get", "post", "pipe"};
  std::string head = std::string(info->action) + " (" +
                     (info->method >= 0 && info->method <= 2 ? methods[info->method] : "?") + ", " +
                     info->enctype + ")";
  demo_list_add(GTK_WIDGET(list), "submitted to", head.c_str());
  for (int i = 0; i < info->ncomponents; i++) {
    const PagrixFormDataInfo &d = info->components[i];
    // A component may lack a name or a value. Without a name only the type is shown, and a missing
    // value reads "(no value)", which keeps it apart from an empty one.
    std::string name = std::string(type_name(d.type)) + " " + (d.name ? d.name : "");
    demo_list_add(GTK_WIDGET(list), name.c_str(), d.value ? d.value : "(no value)");
  }
}

}  // namespace

GtkWidget *demo_page_html_forms(void) {
  GtkWidget *html = gtk_pagrix_new();
  gtk_widget_set_size_request(html, 420, 300);
  gtk_pagrix_source(GTK_PAGRIX(html), document);
  static const char *const titles[2] = {"Entry", "Value"};
  GtkWidget *list = demo_list(titles);
  // The -1 leaves the width to the list itself; only the height is requested.
  gtk_widget_set_size_request(list, -1, 150);
  // The list is passed as the handler's data, so it has to be created before this call.
  gtk_signal_connect(GTK_OBJECT(html), "form", GTK_SIGNAL_FUNC(show_submission), list);
  GtkWidget *paned = gtk_vpaned_new();
  gtk_container_set_border_width(GTK_CONTAINER(paned), 6);
  // The document takes up the extra height when the window grows, while the list keeps its own.
  // Neither pane may be dragged below its requested size, because shrink is FALSE for both.
  gtk_paned_pack1(GTK_PANED(paned), html, TRUE, FALSE);
  gtk_paned_pack2(GTK_PANED(paned), list, FALSE, FALSE);
  return paned;
}
