// How the window and the page are drawn: with GL where there is a GPU, on the CPU where not.
#pragma once

#include "webkit_api.h"

namespace velmora::platform::gtk {

// Without a GPU, GL runs on Mesa's software renderer, slower and larger than drawing on the
// CPU; this then has WebKit paint with its own CPU painter straight into one buffer (no
// compositing layers) and GTK draw with cairo (its GL renderer alone holds about 100 MiB
// there). Call with the web view's settings before the first window or web view is made.
void choose_drawing(WebKitSettings* settings);

}  // namespace velmora::platform::gtk
