// The speed of balvore-inspect's SHA-256 in each engine this processor runs,
// over the 64 KiB pieces preview and verify digest files in, and over one
// MAREAS.DAT record.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "inspect/sha256.h"

namespace balvore::bench {
namespace {

using inspect::Sha256Engine;

// Each iteration hashes piece * pieces bytes with a fresh digest and includes the final hex text.
// These fixed costs weigh more on a single 344-byte piece than on 16 pieces of 64 KiB, which make
// 1 MiB.
void Digest(benchmark::State& state, Sha256Engine engine, size_t piece,
            size_t pieces) {
  // The choice of engine outlasts this call, so the earlier one is kept and put back after the
  // loop.
  const Sha256Engine before = inspect::UseSha256Engine(engine);
  std::vector<uint8_t> bytes(piece);
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<uint8_t>(i * 131 + 7);
  }
  for (auto _ : state) {
    inspect::Sha256 digest;
    for (size_t i = 0; i < pieces; ++i) digest.Add(bytes);
    benchmark::DoNotOptimize(digest.Hex());
  }
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * piece * pieces));
  inspect::UseSha256Engine(before);
}

}  // namespace
}  // namespace balvore::bench

int main(int argc, char** argv) {
  using balvore::inspect::Sha256Engine;
  for (const Sha256Engine engine :
       {Sha256Engine::kPortable, Sha256Engine::kX86ShaExtensions,
        Sha256Engine::kArmSha2}) {
    const std::string name(balvore::inspect::Sha256EngineName(engine));
    // An engine that cannot run here is reported and left unregistered, so Digest is not asked to
    // select it.
    if (!balvore::inspect::Sha256EngineRuns(engine)) {
      std::printf("Sha256/%s: not run, no such engine here\n", name.c_str());
      continue;
    }
    benchmark::RegisterBenchmark(("Sha256/" + name + "/16x64KiB").c_str(),
                                 balvore::bench::Digest, engine, 64 * 1024, 16);
    benchmark::RegisterBenchmark(("Sha256/" + name + "/344B").c_str(),
                                 balvore::bench::Digest, engine, 344, 1);
  }
  // Registration has to be done by now, as RunSpecifiedBenchmarks runs only what is already
  // registered.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
