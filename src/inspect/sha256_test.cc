#include "inspect/sha256.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace balvore::inspect {
namespace {

std::span<const uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The test vectors of FIPS 180-4's examples and of the NIST test suite,
// among them messages whose padding needs a second block (56 to 63 bytes in
// the last block).
TEST(Sha256Test, GivesTheStandardDigests) {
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

// A file is digested a chunk at a time: every way of cutting the message
// gives the digest of the whole.
TEST(Sha256Test, PiecesGiveTheDigestOfTheWhole) {
  std::string message;
  for (int i = 0; i < 300; ++i) message += static_cast<char>(i * 7);
  const std::string whole = Sha256Hex(BytesOf(message));
  for (const size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 200u}) {
    Sha256 digest;
    for (size_t at = 0; at < message.size(); at += piece) {
      digest.Add(BytesOf(message.substr(at, piece)));
    }
    EXPECT_EQ(digest.Hex(), whole) << piece;
  }
}

}  // namespace
}  // namespace balvore::inspect
