// make_sample DIR: makes the demo's sample IMAIL and CONCORD installation in
// DIR afresh; afterwards `balvore BALVORE.CFG`, run in DIR, converts it.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "sample_installation.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample DIR\n");
    return 2;
  }
  try {
    std::filesystem::create_directories(argv[1]);
    balvore::sample::MakeSampleInstallation(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_sample: %s\n", error.what());
    return 1;
  }
  return 0;
}
