// Every version of the recorded-run file, in one place. Versions 1 to 4 are the recordings
// made with --record (run_recording.h writes version 2 to 4 and reads them all); versions 5 and
// 6 are the runs the game keeps on its own (replay_file.h; version 6 is written, 5 still read).
// All of them are little-endian.
//
// Version 2:
//   header   the 8 bytes "KELVREC2"; the seed (u32); zelvor.dat's size (u64) and its 64-bit
//            FNV-1a hash (u64); the build's identity: a length byte and as many printable ASCII
//            bytes
//   body     groups of 300 passes, one u16 button mask each (bit b = button b of pad 0 held),
//            each group followed by the state digest (u64) after its last pass; the last group
//            may be shorter and then has no digest
//   trailer  the 8 bytes "KELVEND2", the number of passes (u32), the state digest at the end
//            (u64)
// Version 3 is version 2 for a run that began in spell practice: "KELVREC3", and after the
// seed the spell it began at (u32, 1..5); a run that began at the title is written as version 2.
// Version 4 is version 3 for a run begun with the short practice opening: "KELVREC4", and after
// the seed the spell it began at (u32, 0 for the title, 1..5) and the opening (u32, 1 short);
// runs begun with the full opening are written as before, so they read as they always did.
// The file is flushed at every stored digest: a run that is killed keeps all of it up to there,
// and a replay of it says where it ends. Version 1 ("KELVREC1", the seed, the masks; no digests
// and no trailer) is still read.
//
// Version 5 begins at the pass that started the fight, after that pass:
//   header   "KELVREC5"; the seed (u32); the start (u32: 0 a full fight, 1..5 practice of that
//            spell); the start time (i64, seconds since 1970 UTC); pad 0's buttons in the
//            starting pass (u16) and how long each had been held (16 x u16); the white fade
//            then (u8) and the menu's cursor (u8); zelvor.dat's size (u64) and hash (u64); the
//            practice opening (u8: 0 full, 1 short, without the wait before the boss's entry);
//            what earlier games left in the game that a new one does not reset (a u16 length
//            and as many bytes, replay/replay_keeper.h); the build's identity (a length byte and
//            as many printable ASCII bytes)
//   body     as version 2: groups of 300 button masks, each whole group followed by the digest
//   trailer  "KELVEND5", the number of passes (u32), the end digest (u64), how the run ended
//            (u8), the spells captured (u8, bit s-1 for spell s), lives lost (u8), continues
//            used (u8), grazes (u32)
// Version 6 is version 5 with two more things after the opening, before the carried state:
//   how the fight began (u8: 0 in the update of the pass that began the run, as the title and
//   the menus begin one; 1 before any update, a practice asked for on the command line), and
//   the spell history then (u32 tries and u32 captures for each spell, the five of full fights,
//   then the five of practice): a replayed practice result shows the history the run saw.
// Its trailer is version 5's. Version 5 files are still read; their history is unknown.
#pragma once

constexpr int kDigestInterval = 300;  // passes between two stored digests
