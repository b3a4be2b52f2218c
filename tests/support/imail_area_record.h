// An IMAIL.AR record in the converter's own type, made by the test writer:
// for the tests and benchmarks of the code that reads such records.
#pragma once

#include <algorithm>

#include "imail/imail_area.h"
#include "sample/imail_ar_writer.h"

namespace balvore::test {

inline ImailAreaRecord RecordOf(const sample::ImailArea& area) {
  const sample::Bytes bytes = sample::ImailAreaBytes(area);
  ImailAreaRecord record;
  std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
  return record;
}

}  // namespace balvore::test
