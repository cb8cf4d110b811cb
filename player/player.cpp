#include "player/player.h"

#include "core/game_context.h"

Player::Player(GameContext& game) {
  for (ImageHandle& cell : bodyCells) cell = -1;
  ResetPlayer(game);
}
Player::~Player() = default;
void Player::ResetPlayer(GameContext& game) {
  game.lives = game.initialLives;
  game.grazeCount = 0;
}
void Player::Update(GameContext&) {}
void Player::Draw(GameContext&) {}
