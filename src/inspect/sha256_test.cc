#include "inspect/sha256.h"

#include <string>

#include <gtest/gtest.h>

namespace balvore::inspect {
namespace {

std::span<const uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Every test runs through each engine; one the processor cannot run is
// skipped, saying so.
class Sha256Test : public ::testing::TestWithParam<Sha256Engine> {
 protected:
  void SetUp() override {
    if (!Sha256EngineRuns(GetParam())) {
      GTEST_SKIP() << "this build or processor has no "
                   << Sha256EngineName(GetParam()) << " engine";
    }
    before_ = UseSha256Engine(GetParam());
    using_ = true;
  }
  void TearDown() override {
    if (using_) UseSha256Engine(before_);
  }

 private:
  Sha256Engine before_ = Sha256Engine::kPortable;
  bool using_ = false;
};

// The test vectors of FIPS 180-4's examples and of the NIST test suite,
// among them messages whose padding needs a second block (56 to 63 bytes in
// the last block).
TEST_P(Sha256Test, GivesTheStandardDigests) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 20));
    EXPECT_EQ(Sha256Hex(BytesOf(c.message)), c.digest);
  }
}

// Every length up to 300 bytes (each place of the padding's one bit and
// length, one to five blocks): the digests of all 301 prefixes, joined, have
// the digest sha256sum gives of them; and every cut of the message into two
// pieces gives the digest of the whole.
TEST_P(Sha256Test, GivesTheDigestAtEveryLengthAndCut) {
  std::string message;
  for (int i = 0; i < 300; ++i) message += static_cast<char>(i * 7 + 3);
  std::string prefixes;
  for (size_t length = 0; length <= message.size(); ++length) {
    prefixes += Sha256Hex(BytesOf(message.substr(0, length)));
  }
  EXPECT_EQ(Sha256Hex(BytesOf(prefixes)),
            "9ab015b3431ba48c0f99e81c5bb7d903f6bfea343d7d7b190120d07cc51e653b");
  const std::string whole =
      "04773f8726c81cafcfa1a09a82664b98b00d2021031a1715bca1154f2dad3472";
  for (size_t cut = 0; cut <= message.size(); ++cut) {
    Sha256 digest;
    digest.Add(BytesOf(message.substr(0, cut)));
    digest.Add(BytesOf(message.substr(cut)));
    EXPECT_EQ(digest.Hex(), whole) << cut;
  }
}

// A file is digested a chunk at a time: pieces of every size around a block
// give the digest of the whole.
TEST_P(Sha256Test, PiecesGiveTheDigestOfTheWhole) {
  std::string message;
  for (int i = 0; i < 1000; ++i) message += static_cast<char>(i * 13);
  const std::string whole = Sha256Hex(BytesOf(message));
  for (const size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 127u, 200u}) {
    Sha256 digest;
    for (size_t at = 0; at < message.size(); at += piece) {
      digest.Add(BytesOf(message.substr(at, piece)));
    }
    EXPECT_EQ(digest.Hex(), whole) << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, Sha256Test,
                         ::testing::Values(Sha256Engine::kPortable,
                                           Sha256Engine::kX86ShaExtensions,
                                           Sha256Engine::kArmSha2),
                         [](const auto& info) {
                           std::string name(Sha256EngineName(info.param));
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace balvore::inspect
