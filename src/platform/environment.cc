// The environment, the same on every host: the C library's copy of it.
#include "platform/environment.h"

#include <cstdlib>

namespace balvore {

const char* EnvironmentVariable(const char* name) { return std::getenv(name); }

}  // namespace balvore
