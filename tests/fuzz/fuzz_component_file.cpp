// Component files from anywhere (an update site, a damaged disk). The first
// byte chooses the form: odd, the compressed file as a load sees it; even,
// the uncompressed component stream, which when readable must also survive
// being written and read again.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/codepage.h"
#include "release/up_file.h"

namespace {

// A NaN size equals nothing but another NaN; -0 is not written and comes
// back as 0, which compares equal.
bool SameSize(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

bool SameItems(const qmx::TUpFileItems& a, const qmx::TUpFileItems& b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i) {
    qmx::TUpFileItem left = a[i];
    qmx::TUpFileItem right = b[i];
    if (!SameSize(left.uFileSize, right.uFileSize)) return false;
    left.uFileSize = right.uFileSize = 0;
    if (!(left == right)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  qmx::TUpFile list;
  if (data[0] % 2 == 1) {
    list.LoadFromStream(input);
    return 0;
  }
  try {
    list.ReadComponentStream(input);
  } catch (const std::exception&) {
    return 0;
  }
  std::string written;
  try {
    written = list.WriteComponentStream("S1");
  } catch (const qmx::CodePageError&) {
    // A short or long text may carry bytes that are not code page 949.
    return 0;
  }
  qmx::TUpFile again;
  again.ReadComponentStream(written);
  if (!SameItems(list.Items, again.Items)) std::abort();
  return 0;
}
