// Every picture the game has, one line each, in the order the start-up check reads them. Read
// by the start-up check (app/game_assets.cpp) and, through file(STRINGS) in tools/assets.cmake,
// by the build, which draws and packs each file; the generator (tools/assetgen/main.cpp) keeps
// one drawing per file. Where each picture is loaded and cut stays with the object that draws
// it (the bullets, the items, the title...).
//
//   KELVARO_PICTURE("file", ready)
//     "file"   zelvor\file.tga in zelvor.dat
//     ready    FirstScreen: shown before the title is playable (the loading picture, the
//              title's), so the check keeps what it read for the loads that follow at once;
//              Later: read again where it is loaded (the page build reads these after its
//              first frame)
//
// Include it with KELVARO_PICTURE defined; it is undefined again at the end. The lines are read
// one by one by the build: keep each on one line, starting at the line's first column.

#ifndef KELVARO_PICTURE
#error "define KELVARO_PICTURE(file, ready) before including the manifest"
#endif

// clang-format off
KELVARO_PICTURE("loading",          FirstScreen)
KELVARO_PICTURE("spell",            Later)
KELVARO_PICTURE("other",            Later)
KELVARO_PICTURE("zako",             Later)
KELVARO_PICTURE("player",           Later)
KELVARO_PICTURE("title",            FirstScreen)
KELVARO_PICTURE("bullet",           Later)
KELVARO_PICTURE("item",             Later)
KELVARO_PICTURE("boss",             Later)
KELVARO_PICTURE("background_frame", Later)
KELVARO_PICTURE("back1",            Later)
// clang-format on

#undef KELVARO_PICTURE
