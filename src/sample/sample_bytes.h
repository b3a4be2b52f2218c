// The bytes of a file, as the writers of the sample's files make them.
#pragma once

#include <cstdint>
#include <vector>

namespace balvore::sample {

using Bytes = std::vector<uint8_t>;

}  // namespace balvore::sample
