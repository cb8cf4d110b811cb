// Each function draws one picture of the game and writes it as FOLDER/<name>.tga (the icon as
// a PNG).
#pragma once

#include <cairo.h>

#include <string>

void MakeBulletSheet(const std::string& folder);      // bullet.tga
void MakeItemSheet(const std::string& folder);        // item.tga
void MakePlayerSheet(const std::string& folder);      // player.tga
void MakeBossSheet(const std::string& folder);        // boss.tga
void MakeFamiliarSheet(const std::string& folder);    // zako.tga
void MakeOtherSheet(const std::string& folder);       // other.tga
void MakeSpellSheet(const std::string& folder);       // spell.tga
void MakeFrameSheet(const std::string& folder);       // background_frame.tga
void MakeFieldBackground(const std::string& folder);  // back1.tga
void MakeTitlePicture(const std::string& folder);     // title.tga
void MakeLoadingSheet(const std::string& folder);     // loading.tga

// The program's icon, `size` pixels square (16..1024; the master is 256): kelvaro.png.
void MakeIcon(const std::string& folder, int size);

// The boss in a 64 x 64 box at the origin (the title picture shows her large). lean -1 moving
// left, 0 facing front, 1 moving right; flap -1..1 is the wing beat.
void DrawBossFigure(cairo_t* cr, int lean, int flap);

// The names the game shows: the boss, and its five spells in order.
extern const char* const kBossName;
extern const char* const kSpellNames[5];
