/*
 * Checks an address's scheme against a fixed list and launches addresses asynchronously;
 * open_in_system checks nothing itself, so is_external_address has to be asked first.
 */
#include "opener.h"

#include <gio/gio.h>

#include <initializer_list>

namespace velmora::platform::gtk {

bool is_external_address(const char* address) {
  g_autofree char* scheme = g_uri_parse_scheme(address);
  // A relative address has no scheme and is refused.
  if (!scheme) return false;
  for (const char* allowed : {"http", "https", "mailto", "tel"})
    if (g_ascii_strcasecmp(scheme, allowed) == 0) return true;
  return false;
}

void open_in_system(const char* address) {
  g_app_info_launch_default_for_uri_async(address, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace velmora::platform::gtk
