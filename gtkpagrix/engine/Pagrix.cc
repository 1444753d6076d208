// The warning and error printers of the widget module. Each composes one
// message naming the widget and the source position and writes it to the
// debug file, when the application chose one.

#include <stdarg.h>
#include <stdlib.h>

#include <string>

#include "pagrix-debug.h"

namespace {

// The message buffer grows to fit, so a long argument (an href, the text of
// an element) is printed whole.
std::string vformat(const char *fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = vsnprintf(NULL, 0, fmt, copy);
  va_end(copy);
  if (n <= 0)
    return std::string();
  std::string out((size_t)n + 1, '\0');
  vsnprintf(&out[0], out.size(), fmt, args);
  out.resize((size_t)n);
  return out;
}

std::string format(const char *fmt, ...) G_GNUC_PRINTF(1, 2);
std::string format(const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string s = vformat(fmt, args);
  va_end(args);
  return s;
}

std::string widget_header(GtkWidget *widget, const char *class_text) {
  const char *name = gtk_widget_get_name(widget);
  return format("\n    Name: %s\n    Class: %s\n    ", name ? name : "(null)", class_text);
}

const char *text_or_null(const char *s) { return s ? s : "(null)"; }

// Debug output that goes to standard output is dropped: only a debug file
// that the application chose receives the printers' texts.
void emit(const std::string &text) {
  if (__WZL_DEBUG_FILE != NULL && __WZL_DEBUG_FILE != stdout)
    __wzl_fprintf("%s", text.c_str());
}

std::string compose(GtkWidget *widget, const char *class_text, const char *file, int line,
                    const char *func, const char *fmt, va_list args) {
  std::string text;
  if (widget)
    text = widget_header(widget, class_text);
  text += vformat(fmt, args);
  text += format("\n    (%s, %s, line %i)\n", text_or_null(file), text_or_null(func), line);
  return text;
}

}  // namespace

void __PagrixWarning(GtkWidget *widget, const char *file, int line, const char *func,
                     const char *fmt, ...) {
  if (widget && DEBUG_DISABLE_WARNINGS)
    return;
  va_list args;
  va_start(args, fmt);
  std::string text = compose(widget, "Dunno", file, line, func, fmt, args);
  va_end(args);
  emit(text);
}

void __PagrixError(GtkWidget *widget, const char *file, int line, const char *func,
                   const char *fmt, ...) {
  if (widget && DEBUG_DISABLE_WARNINGS)
    return;
  va_list args;
  va_start(args, fmt);
  std::string text = compose(widget, "dunno", file, line, func, fmt, args);
  va_end(args);
  text += "    Please report this error to the vorla developers.\n";
  emit(text);
  exit(1);
}

void _PagrixAllocError(GtkWidget *widget, const char *file, const char *func, const char *what,
                       int size) {
  std::string text;
  if (widget)
    text = widget_header(widget, "dunno");
  text += format("cannot continue: %s failed for %i bytes.\n    (%s, %s)\n", text_or_null(what),
                 size, text_or_null(file), text_or_null(func));
  emit(text);
  exit(1);
}

void __PagrixBadParent(GtkWidget *widget, const char *file, int line, const char *func) {
  // The widget is not a GtkPagrix (or not even a widget), so it is not
  // asked for its name: the warning names no widget.
  __PagrixWarning(NULL, file, line, func, "%s parent passed to %s.", widget ? "Invalid" : "NULL",
                  text_or_null(func));
}
