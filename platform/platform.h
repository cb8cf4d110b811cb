// The contract between the game and the machine it runs on.
//
// Every operation the game may call is declared here, in the order a reader meets them:
// start and stop, frames, time and chance, input, files, images, drawing, text, sound, and
// the two operating-system services. The game's objects include nothing else from platform/
// but the text's Shift-JIS rule (shift_jis.h); the player's files and the recorded runs reach
// the system's files through platform/system/, and the shell chooses the backend.
//
// Handles are plain ints; -1 means failure, and every operation ignores an invalid handle.
// Texts are Shift-JIS byte strings; lengths are byte lengths.
#pragma once

#include <cstdint>

#include "platform/display_preferences.h"

using ImageHandle = int;
using SoundHandle = int;
using FontHandle = int;

// --- Start and stop --------------------------------------------------------------------
int PlatformStartup();  // window, renderer, sound, input; -1 on failure
// Starts what the window will need but shows nothing (the connection to the window system), so
// that it goes on while the game's files are checked; a failure is told by PlatformStartup.
void PlatformWarmUp();
void PlatformShutdown();
int ProcessMessage();  // pumps window messages; -1 once the window has been closed
void EnablePlatformLog(int enabled);
void SetWindowTitle(const char* shiftJisTitle);
constexpr int kProgramIconResource = 101;
void SetWindowIconResource(int resourceId);  // the program's icon; any other number: none
void ChangeWindowMode(int windowed);         // 1 windowed, 0 full screen
// The game's picture, the canvas every drawing operation is in (pixels, (0, 0) at the top left).
constexpr int kCanvasWidth = 640;
constexpr int kCanvasHeight = 480;
void SetScreenMode(int width, int height, int colourBits, int refreshRate);
// Why the last failed start-up or asset check failed: one line for the player, naming what
// was tried or the file and the reason. Empty if nothing has failed.
const char* LastPlatformError();
// The player's choices of how the window shows the picture (platform/display_preferences.h),
// changed while the game runs: the scaling, the window's size and vsync take effect at once.
// (The choices the game starts with are the backend's from its making.)
void SetDisplayPreferences(const DisplayPreferences& preferences);
// The largest window, as a whole multiple of 640 x 480, that the screen has room for now, the
// window's frame included; 0 where the platform sizes no window (the page) or has none yet.
int LargestWindowScaleOnScreen();
// The choices of the window that mean something on this platform: the page has no window to
// size and no retrace of its own to wait for, and asks its start question itself.
enum class WindowChoice { DisplayAtStart, WindowSize, Vsync };
bool PlatformOffers(WindowChoice choice);
// Whether the picture waits for the display's retrace now. Off where it cannot, whatever the
// player chose: a picture the CPU copies into the window, or a display whose rate the game
// does not keep (it then paces itself).
bool VsyncInEffect();

// --- Frames ------------------------------------------------------------------------------
constexpr int kDrawTargetBack = -2;
constexpr int kDrawTargetFront = -4;
void PresentFrame();  // shows the back buffer and paces the game at 60 frames a second
void SetDrawTarget(int target);

// --- Time and chance -----------------------------------------------------------------------
int GetTickMs();
void SeedRandom(int seed);
int RandomInt(int n);  // uniform 0..n inclusive: (MT19937 output x (n + 1)) >> 32

// --- Input -----------------------------------------------------------------------------------
// Keyboard scan codes the game uses (the rest of the standard set is mapped as well).
constexpr int kKeyEscape = 1;
constexpr int kKeyP = 25;
constexpr int kKeyLeftShift = 42;
constexpr int kKeyUp = 200;
constexpr int kKeyLeft = 203;
constexpr int kKeyRight = 205;
constexpr int kKeyDown = 208;
// F11: the platform switches between window and full screen; no action of the game may take it.
constexpr int kKeyF11 = 0x57;
int IsKeyDown(int scanCode);  // 1 held, 0 released
// While on, the keys the platform answers itself (F11 and Alt+Enter switch full screen) switch
// nothing and reach IsKeyDown as any other key does: a rebinding must see every key and let
// none of them act. Off again, they switch as before.
void GiveEveryKeyToGame(int on);
int ReadPadState(
    int pad);  // pad 1..4: 1 down, 2 left, 4 right, 8 up, 16 << k button k; 0 if absent

// --- Files (the asset archive lookup) ---------------------------------------------------------
void EnableArchiveLookup(int enabled);
void SetArchiveExtension(const char* extension);
void SetArchiveKey(const char* key);
// Reads the asset at `path` whole, as a load would, and checks it: the archive's own checks
// and, for a picture (".tga"), its header against its size and its bytes. 0, or -1 with the
// reason in LastPlatformError(). With `keepPicture` 1 a sound picture stays in memory for the
// LoadImageFile of the same path, which then reads nothing again; ForgetCheckedAssets lets go
// of those never loaded.
int CheckAssetFile(const char* path, int keepPicture = 0);
void ForgetCheckedAssets();

// --- Images ------------------------------------------------------------------------------------
ImageHandle LoadImageFile(const char* path);
// Cuts cellsAcross x cellsDown cells of cellWidth x cellHeight, numbered row by row, into
// handles[0..count-1]; returns 0, or -1 when the file cannot be loaded (handles are then -1).
int LoadImageCells(const char* path, int count, int cellsAcross, int cellsDown, int cellWidth,
                   int cellHeight, ImageHandle* handles);
ImageHandle CutSubImage(int x, int y, int width, int height, ImageHandle source);
void ReleaseImage(ImageHandle image);
int GetImageSize(ImageHandle image, int* width, int* height);  // 0, or -1 for an invalid handle

// --- Drawing -------------------------------------------------------------------------------------
// `transparent` 1 uses the image's alpha, 0 draws it opaque.
void DrawImage(int x, int y, ImageHandle image, int transparent);
void DrawImageRect(int x, int y, int srcX, int srcY, int width, int height, ImageHandle image,
                   int transparent, int mirrored);
// The image's centre goes on (x, y); angle in radians, positive turns clockwise on screen.
void DrawImageRotated(int x, int y, double scale, double angle, ImageHandle image, int transparent,
                      int mirrored = 0);
// Corners clockwise from the image's top-left.
void DrawImageQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                   ImageHandle image, int transparent);
void FillBox(int x1, int y1, int x2, int y2, uint32_t colour, int filled);  // x2, y2 excluded
void DrawPoint(int x, int y, uint32_t colour);
uint32_t PackColor(int r, int g, int b);
constexpr int kBlendNone = 0;
constexpr int kBlendAlpha = 1;
constexpr int kBlendAdd = 2;
void SetBlend(int mode, int value);  // value clamped to 0..255
void SetSmoothScaling(int enabled);
// Saves the rectangle of the frame just presented as a BMP at `path`, a name not taken yet: the
// file appears whole or not at all, and nothing that has the name already (a file, a folder, a
// link) is written through or replaced. 0, or -1 with `*error` (when asked for) set to the
// errno value of the cause: EEXIST when the name is taken.
int SaveScreenBitmap(int x1, int y1, int x2, int y2, const char* path, int* error = nullptr);

// --- Text --------------------------------------------------------------------------------------
constexpr int kFontTypeAntialiasedEdge = 3;
// `face` names the family of the Latin letters, and after a slash the family of the Japanese
// characters ("Georgia/IPAexGothic"); with no slash the Japanese come from whatever face the
// system pairs with the first for Japanese.
FontHandle CreateFontToHandle(const char* face, int size, int thickness, int fontType);
// Horizontal text: the only kind the game writes.
void DrawTextWithFont(int x, int y, const char* text, uint32_t colour, FontHandle font,
                      uint32_t edgeColour);
int MeasureTextWithFont(const char* text, int byteLength, FontHandle font);

// --- Sound -------------------------------------------------------------------------------------
constexpr int kPlayOnce = 1;
constexpr int kPlayLoop = 3;
constexpr int kSoundLoadDecode = 0;
constexpr int kSoundLoadStream = 3;
SoundHandle LoadSound(const char* path, int buffers);
void ReleaseSound(SoundHandle sound);
// Every start begins at the start of the sound.
void StartSound(SoundHandle sound, int playType);
void StopSound(SoundHandle sound);
int IsSoundPlaying(SoundHandle sound);               // 1 playing, 0 not, -1 invalid handle
void SetSoundVolume(int volume, SoundHandle sound);  // 0..255
// Moves the playing streamed sound `sound` to `milliseconds` after its start; a looping one
// wraps around its length, one played once and moved past its end stops. Effects, and a sound
// not playing, are left as they are.
void SetSoundPosition(SoundHandle sound, int milliseconds);
void SetSoundLoadMode(int mode);
// The player's loudness of the music (sounds streamed from their files) and of the effects
// (sounds decoded into memory), 0..100 percent, on top of each sound's own volume; at once.
void SetMasterVolume(int musicPercent, int effectPercent);

// --- Operating system ----------------------------------------------------------------------------
// A yes/no question; true only for Yes. Answers No where no box can be shown.
bool AskYesNo(const char* caption, const char* shiftJisText);
// The controls, for a page that shows them under the game (Shift-JIS, its parts separated by
// tabs); nothing where the game has no page around it.
void ShowControlsLine(const char* shiftJisText);
// Calls `visit` with each name (without the folder) in `folder` matching `pattern`, where '?'
// matches one character and '*' any run; files, folders and links alike, since each takes its
// name. Nothing is reported for a missing folder.
void FindFiles(const char* folder, const char* pattern, void (*visit)(const char* name, void* user),
               void* user);
// Makes `folder` unless it exists (a link to a folder counts). 0, or -1 with `*error` (when
// asked for) set to the errno value of the cause: ENOTDIR when something else has the name.
int MakeFolder(const char* folder, int* error = nullptr);
// The same three for the player's own folders (where screenshots go), named by the system's own
// paths: taken as they are, never read as the game's "\" paths, and never cut. A path too long
// for the system fails with ENAMETOOLONG.
int SaveScreenBitmapToHostPath(int x1, int y1, int x2, int y2, const char* hostPath,
                               int* error = nullptr);
void FindFilesInHostFolder(const char* hostFolder, const char* pattern,
                           void (*visit)(const char* name, void* user), void* user);
int MakeHostFolder(const char* hostFolder, int* error = nullptr);
