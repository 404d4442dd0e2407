// The WebKit of the toolkit this build uses: WebKitGTK 6.0 on GTK 4, WebKitGTK 4.1 on GTK 3.
// Their calls are the same for everything but what toolkit.h wraps.
#pragma once

#include <gtk/gtk.h>

#if READER_GTK == 3
#include <webkit2/webkit2.h>
#else
#include <webkit/webkit.h>
#endif
