// make_setup DIR AREAS: writes the benchmark's IMAIL setup of AREAS areas
// (1 to 65535) below DIR, ready for a run of balvore with DIR as its
// current directory and BALVORE.CFG as its argument.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "bench_setup.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DIR AREAS\n", argv[0]);
    return 2;
  }
  char* end = nullptr;
  const unsigned long areas = std::strtoul(argv[2], &end, 10);
  if (*end != '\0' || areas < 1 || areas > balvore::bench::kMaxAreas) {
    std::fprintf(stderr, "%s: AREAS must be 1 to %zu\n", argv[0],
                 balvore::bench::kMaxAreas);
    return 2;
  }
  try {
    balvore::bench::WriteSetup(argv[1], areas);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
