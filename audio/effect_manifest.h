// Every sound effect the game has, one line each, in the order the game loads them. Read by the
// sound code (slots, spacing, load order), the start-up check of the assets, the tests' stand-in
// files and, through file(STRINGS) in tools/assets.cmake, by the build, which synthesises and
// packs each file; the generator (tools/assetgen/effects.cpp) keeps one recipe per file.
//
//   KELVARO_EFFECT(Name, "file", slot, spacing, ring)
//     Name     the constant the game plays it by: EffectName
//     "file"   zelvor\file.wav in zelvor.dat, made from the generator's recipe of that name
//     slot     its effect slot, 0 to 31 (each slot once)
//     spacing  a request within this many frames of the effect's last start is dropped: 1
//              for most; the shots come from many bullets at once and the hits are long, so
//              they are spaced wider
//     ring     the longest, in seconds, the file may sound (the asset tests hold it to that)
//   KELVARO_EFFECT_COPY(Name, Of, slot, spacing)
//     a second, separate load of effect Of's file into a slot of its own
//
// Every effect is decoded whole at start-up (the page build decodes them later, while the title
// waits, and any one at once when it is played first): none is needed sooner than another, so
// there is nothing to say per effect about when it must be ready. The lines are read one by one by
// the build: keep each on one line, starting at the line's first column.
//
// Include it with KELVARO_EFFECT (and KELVARO_EFFECT_COPY, if the copies matter) defined; both
// are undefined again at the end. It includes nothing, so the generator can read it too.

#ifndef KELVARO_EFFECT
#error "define KELVARO_EFFECT(name, file, slot, spacing, ring) before including the manifest"
#endif
#ifndef KELVARO_EFFECT_COPY
#define KELVARO_EFFECT_COPY(name, of, slot, spacing)
#endif

// clang-format off
KELVARO_EFFECT(Shot,      "shot",      0,  3, 0.12)
KELVARO_EFFECT_COPY(ShotCopy, Shot,   20,  1)
KELVARO_EFFECT(Shot2,     "shot2",     1,  3, 0.15)
KELVARO_EFFECT(Ok,        "ok",        2,  1, 0.5)
KELVARO_EFFECT(Cancel,    "cancel",    3,  1, 0.5)
KELVARO_EFFECT(Cursor,    "cursor",    4,  1, 0.2)
KELVARO_EFFECT(Bonus,     "bonus",     5,  1, 2.0)
KELVARO_EFFECT(Power,     "power",     6,  1, 1.0)
KELVARO_EFFECT(PowerMax,  "power_max", 7,  1, 1.5)
KELVARO_EFFECT(Extend,    "extend",    8,  1, 2.0)
KELVARO_EFFECT(Item,      "item",      9,  1, 0.3)
KELVARO_EFFECT(Miss,      "miss",      10, 1, 1.0)
KELVARO_EFFECT(Dead,      "dead",      11, 1, 1.5)
KELVARO_EFFECT(DeadBoss,  "dead_boss", 12, 1, 3.0)
KELVARO_EFFECT(Timeout,   "timeout",   13, 1, 0.2)
KELVARO_EFFECT(CutIn,     "cutin",     14, 1, 2.0)
KELVARO_EFFECT(Pause,     "pause",     15, 1, 0.5)
KELVARO_EFFECT(Hit,       "hit",       16, 4, 0.2)
KELVARO_EFFECT(Hit2,      "hit2",      17, 4, 0.2)
KELVARO_EFFECT(Graze,     "graze",     18, 1, 0.1)
KELVARO_EFFECT(Meitei,    "meitei",    19, 1, 1.5)
// clang-format on

#undef KELVARO_EFFECT_COPY
#undef KELVARO_EFFECT
