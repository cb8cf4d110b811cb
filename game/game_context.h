// The one record through which every part of the game reaches every other: the game objects,
// the numbers that outlive any one of them, the shared sheets and font, and the scene machine.
#pragma once

#include <memory>

#include "platform/platform.h"
#include "profile/profile.h"

class Input;
class Sound;
class BGM;
class Title;
class Menu;
class Bullet;
class Item;
class Player;
class Maho;
class Boss;
class Stage;
class BackgroundFrame;
class Background;
class OptionsScreen;
class Practice;
class ReplayList;

using SceneId = int;
constexpr SceneId SceneTitle = 0;
constexpr SceneId ScenePlay = 11;
constexpr SceneId SceneContinue = 15;
constexpr SceneId ScenePause = 18;
// Beyond the first four: the options screen, reached from the title.
constexpr SceneId SceneOptions = 30;
// A practised spell's result with its menu (retry, the practice list, the title): the field
// stands still under it.
constexpr SceneId ScenePracticeResult = 31;
// The list of kept runs, from the title or the options screen.
constexpr SceneId SceneReplays = 32;

struct GameContext {
  GameContext();
  ~GameContext();
  GameContext& operator=(GameContext&& other);  // tests start each game from a fresh context

  // Objects, created at start-up in this order and destroyed in this order.
  std::unique_ptr<Input> input;
  std::unique_ptr<Sound> sound;
  std::unique_ptr<BGM> bgm;
  std::unique_ptr<Title> title;
  std::unique_ptr<Menu> menu;
  std::unique_ptr<Bullet> bullet;
  std::unique_ptr<Item> item;
  std::unique_ptr<Player> player;
  std::unique_ptr<Maho> maho;
  std::unique_ptr<Boss> boss;
  std::unique_ptr<Stage> stage;
  std::unique_ptr<BackgroundFrame> backgroundFrame;
  std::unique_ptr<Background> background;
  // Beyond the fight itself, created after it: the options screen and spell practice.
  std::unique_ptr<OptionsScreen> options;
  std::unique_ptr<Practice> practice;
  std::unique_ptr<ReplayList> replayList;

  // Frame and scene state
  SceneId scene = SceneTitle;
  int frameCount = 0;       // +1 at the end of every Update, whatever the scene
  int framesPerSecond = 0;  // main-loop passes over the last second
  int whiteFade = 0;        // frames left of the fade to white
  int gamesStarted = 0;     // +1 at every StartGame: whoever watches sees each new game begin

  // Play state
  int randomSeed = 0;  // re-applied by every ResetStage: all games of a run draw alike
  int initialLives = 2;
  int lives = 0;
  int grazeCount = 0;

  // Shared resources; the sheets belong to the context and are never released
  ImageHandle spellSheet = -1;
  ImageHandle otherSheet = -1;
  ImageHandle zakoSheet = -1;
  ImageHandle playerSheet = -1;
  ImageHandle loadingLogo = -1;
  ImageHandle loadingBar = -1;
  FontHandle fontLarge = -1;

  // The player's settings in force (all at their defaults: the game as it always was) and spell
  // history, with their files; and the command line's answer to the full-screen question for
  // this run alone (-1: as the settings say; 1 windowed; 0 full screen).
  Profile profile;
  int windowedThisRun = -1;

  // The state a run depends on, named once beside the data: DigestedFields in the order the
  // state digest hashes the context's own numbers (replay/state_digest.cpp; each object names
  // its own); OtherFields every member it leaves out. A test holds every member to one of the two.
  template <class Visit>
  void DigestedFields(Visit&& visit) const {
    visit(scene), visit(frameCount), visit(whiteFade), visit(randomSeed), visit(lives);
    visit(grazeCount);
  }
  // The objects (each digested on its own), the frame rate shown, the games counted for whoever
  // watches, the settings' choices, the shared sheets and the player's files.
  template <class Visit>
  void OtherFields(Visit&& visit) const {
    visit(input), visit(sound), visit(bgm), visit(title), visit(menu), visit(bullet);
    visit(item), visit(player), visit(maho), visit(boss), visit(stage), visit(backgroundFrame);
    visit(background), visit(options), visit(practice), visit(replayList);
    visit(framesPerSecond), visit(gamesStarted), visit(initialLives), visit(spellSheet);
    visit(otherSheet), visit(zakoSheet), visit(playerSheet), visit(loadingLogo);
    visit(loadingBar), visit(fontLarge), visit(profile), visit(windowedThisRun);
  }

  void Update();
  void Draw();
  // What a drawn frame does to the game beyond its picture (the fade to white moves on): for an
  // update whose picture is not drawn.
  void AdvanceFade();
  void ResetStage();
  // A new game from its first update: into play, the player and the stage as at a start.
  void StartGame();
  void ReturnToTitle();
  // The continue prompt's yes: back into play where the game stopped, with a fresh set of lives.
  void PlayOn();
  // Spell practice at `spell` (1..5), chosen on the options screen's practice page.
  void StartPractice(int spell);
  // From a practice's result back to that page, its cursor on `spell`.
  void OpenPracticeList(int spell);
  // A game is under way: in play, or in its pause menu or continue prompt.
  bool InAGame() const;
  // Every change of scene goes through here.
  void ChangeScene(SceneId next);

  // Creates the game objects in their order (start-up step 15); DestroyObjects undoes it.
  void CreateObjects();
  void DestroyObjects();
};

// The game's one context, with static storage duration.
extern GameContext gGame;
