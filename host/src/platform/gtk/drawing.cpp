#include "drawing.h"

namespace velmora::platform::gtk {
namespace {

bool has_gpu() {
  const char* software = g_getenv("LIBGL_ALWAYS_SOFTWARE");
  if (software && *software && g_strcmp0(software, "0") != 0) return false;
  bool gpu = false;
  if (GDir* devices = g_dir_open("/dev/dri", 0, nullptr)) {
    while (const char* name = g_dir_read_name(devices)) gpu = gpu || g_str_has_prefix(name, "renderD");
    g_dir_close(devices);
  }
  return gpu;
}

}  // namespace

void choose_drawing(WebKitSettings* settings) {
  if (has_gpu()) return;
  g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  g_setenv("GSK_RENDERER", "cairo", FALSE);  // GTK 4 only
  // Layers painted on the CPU would only be composited again on the CPU: one buffer takes
  // half the web process's memory and scrolls evenly.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace velmora::platform::gtk
