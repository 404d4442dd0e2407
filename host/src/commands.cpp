#include "commands.h"

namespace velmora {

void add_commands(Dispatcher&, Reader&) {}

}  // namespace velmora
