// libFuzzer target: arbitrary bytes read as a recorded run. Nothing may crash, read out of
// bounds or allocate without bound, and whatever reads as a recording must hold together: as
// many digests as whole groups of passes, a seed start-up could draw, a spell a practice can
// begin at (versions 3 to 5 only), the short opening in versions 4 and 5 alone (always in 4), a
// printable build name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "replay/files/run_recording.h"

namespace {
void Require(bool condition) {
  if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunRecording recording;
  std::string error;
  if (!ParseRunRecording(data, size, recording, error)) {
    Require(!error.empty() && recording.passes.empty() && recording.digests.empty());
    return 0;
  }
  Require(recording.version >= 1 && recording.version <= 6);
  Require(recording.seed >= 0 && recording.seed <= 255);
  if (recording.version == 3)
    Require(recording.practiceSpell >= 1 && recording.practiceSpell <= 5);
  else if (recording.version >= 4)
    Require(recording.practiceSpell >= 0 && recording.practiceSpell <= 5);
  else
    Require(recording.practiceSpell == 0);
  if (recording.version == 4) Require(recording.shortOpening);
  if (recording.version < 4) Require(!recording.shortOpening);
  Require(recording.Kept() == (recording.version >= 5));
  size_t wholeGroups = recording.passes.size() / kDigestInterval;
  if (recording.version == 1) {
    Require(recording.digests.empty() && !recording.hasTrailer);
    Require(size == 12 + 2 * recording.passes.size());
  } else if (recording.hasTrailer) {
    Require(recording.digests.size() == wholeGroups);
  } else {
    Require(recording.digests.size() == wholeGroups || recording.digests.size() + 1 == wholeGroups);
  }
  for (char c : recording.origin.build) Require(c >= 0x20 && c < 0x7f);
  // The same bytes read the same way again.
  RunRecording again;
  Require(ParseRunRecording(data, size, again, error));
  Require(again.passes == recording.passes && again.digests == recording.digests &&
          again.endDigest == recording.endDigest && again.hasTrailer == recording.hasTrailer &&
          again.practiceSpell == recording.practiceSpell &&
          again.shortOpening == recording.shortOpening);
  return 0;
}
