// The desktop's viewer of URLs, started for the core library's URL display
// and for the widgets that show a URL on their own screen.
#ifndef VORLA_VIEWER_H
#define VORLA_VIEWER_H

#include <glib.h>

namespace vorla {

// Starts the desktop's viewer (xdg-open, else sensible-browser) on url,
// without a shell and with the URL as its one argument, and returns
// without waiting. The viewer runs on display when one is given, else on
// the process's DISPLAY. FALSE, with a warning, when it cannot be started
// or the text would read as an option.
gboolean show_url(const char *url, const char *display);

}  // namespace vorla

#endif
