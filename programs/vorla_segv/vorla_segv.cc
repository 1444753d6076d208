// vorla_segv APP-NAME ADDRESS: the dialog an application of the family
// shows when it receives a segmentation fault. The crashed application
// starts it as its child and waits: the exit status is the answer, 0 to
// end the application, 1 to let it run on, 99 to let it run on and ignore
// further faults.

#include <gtk/gtk.h>
#include <libintl.h>
#include <popt.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "segv-question.h"
#include "vorla-init.h"
#include "vorla-stock.h"

namespace {

constexpr int kEnd = 0;
constexpr int kRunOn = 1;
constexpr int kIgnoreFurther = 99;

// The answer until a button sets it: closing the window counts as "No".
int answer = kRunOn;

// No crash handler runs in this process, and it starts no second dialog.
void ignore_segv() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGSEGV, &action, nullptr);
}

void answer_with(GtkWidget *, gpointer value) {
  answer = GPOINTER_TO_INT(value);
  gtk_main_quit();
}

gboolean closed(GtkWidget *, GdkEvent *, gpointer) {
  answer = kRunOn;
  gtk_main_quit();
  return TRUE;
}

}  // namespace

int main(int argc, char **argv) {
  ignore_segv();
  bindtextdomain("vorla-libs", VORLA_LOCALEDIR);
  textdomain("vorla-libs");

  poptContext ctx = nullptr;
  vorla_init_with_popt_table("vorla_segv", "1.0.7", argc, argv, nullptr, 0, &ctx);
  ignore_segv();

  GtkWidget *dialog = gtk_dialog_new();
  GtkWidget *area = GTK_DIALOG(dialog)->action_area;
  struct {
    GtkWidget *button;
    int answer;
  } buttons[] = {
      {vorla_stock_button("Button_Yes"), kEnd},
      {vorla_stock_button("Button_No"), kRunOn},
      {gtk_button_new_with_label(gettext("No, and ignore\nfuture SIGSEGV's")), kIgnoreFurther},
  };
  for (const auto &b : buttons) {
    gtk_box_pack_start(GTK_BOX(area), b.button, TRUE, TRUE, 0);
    gtk_signal_connect(GTK_OBJECT(b.button), "clicked", GTK_SIGNAL_FUNC(answer_with),
                       GINT_TO_POINTER(b.answer));
  }
  gtk_box_set_homogeneous(GTK_BOX(area), TRUE);
  gtk_signal_connect(GTK_OBJECT(dialog), "delete_event", GTK_SIGNAL_FUNC(closed), nullptr);

  const char **args = poptGetArgs(ctx);
  const char *app_name = args ? args[0] : nullptr;
  const char *address = args && args[0] ? args[1] : nullptr;
  gchar *text = vorla_segv::question(app_name, address, int(getppid()));
  poptFreeContext(ctx);
  GtkWidget *label = gtk_label_new(text);
  g_free(text);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dialog)->vbox), label, TRUE, TRUE, 0);

  gtk_widget_show_all(dialog);
  gtk_main();
  return answer;
}
