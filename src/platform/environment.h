// The environment variables the program was started with.
#pragma once

namespace balvore {

// The value of the environment variable `name`, null when it is not set. The
// text stays valid while the environment is not changed, which the program
// never does.
const char* EnvironmentVariable(const char* name);

}  // namespace balvore
