// make_setup DIR AREAS [NAMES [ENTRIES]]: writes the benchmark's IMAIL setup
// of AREAS areas (1 to 262140) below DIR, ready for a run of balvore with DIR
// as its current directory and BALVORE.CFG as its argument. NAMES is the
// number of EXCLUDEAREA names (0 to 255, 5 unless given), ENTRIES that of
// CONFIG.DAT's leading entries (0 to 255, 3 unless given).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "bench_setup.h"

namespace {

// A whole decimal number from `low` to `high`, or false.
bool ParseCount(const char* text, unsigned long low, unsigned long high,
                size_t& value) {
  char* end = nullptr;
  const unsigned long number = std::strtoul(text, &end, 10);
  if (end == text || *end != '\0' || number < low || number > high) {
    return false;
  }
  value = number;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: %s DIR AREAS [NAMES [ENTRIES]]\n", argv[0]);
    return 2;
  }
  size_t areas = 0;
  balvore::bench::SetupOptions options;
  if (!ParseCount(argv[2], 1, balvore::bench::kMaxSetupAreas, areas)) {
    std::fprintf(stderr, "%s: AREAS must be 1 to %zu\n", argv[0],
                 balvore::bench::kMaxSetupAreas);
    return 2;
  }
  if ((argc > 3 && !ParseCount(argv[3], 0, 255, options.excluded_names)) ||
      (argc > 4 && !ParseCount(argv[4], 0, 255, options.leading_entries))) {
    std::fprintf(stderr, "%s: NAMES and ENTRIES must be 0 to 255\n", argv[0]);
    return 2;
  }
  try {
    balvore::bench::WriteSetup(argv[1], areas, options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
