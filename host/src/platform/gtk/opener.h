// Opening addresses and folders with the system's default program.
#pragma once

namespace velmora::platform::gtk {

// The schemes the page may hand to the system: http, https, mailto and tel.
bool is_external_address(const char* address);

void open_in_system(const char* address);

}  // namespace velmora::platform::gtk
