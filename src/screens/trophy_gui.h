#pragma once
// The trophy room: the five score trophies, lit when the best score has
// reached them and dim and locked with what they need when not, and the
// player's records. Home and Escape (the phone's back key) go to the title.
#include <array>

#include "engine/core/node.h"
#include "engine/draw/render.h"
#include "engine/ui/ui.h"
#include "profile/trophies.h"

class TrophyGui : public eng::Component {
 public:
  // One row a trophy, lowest first.
  struct Row {
    eng::Image* Frame = nullptr;    // the row's background
    eng::Image* Picture = nullptr;
    eng::Text* Name = nullptr;
    eng::Text* Need = nullptr;
    eng::Node* ReachedMark = nullptr;  // shown while reached
  };

  // Scene fields.
  std::array<Row, Trophies::Count> Rows;
  std::array<eng::Sprite, Trophies::Count> LitImg;
  std::array<eng::Sprite, Trophies::Count> LockedImg;
  eng::Sprite RowLit, RowLocked;
  eng::Color NameLit{1, 1, 1, 1}, NameLocked{1, 1, 1, 0.6f};
  // Each value alone in its text, the bare number; the labels are texts of their own.
  eng::Text* RecordMatches = nullptr;
  eng::Text* RecordCatches = nullptr;
  eng::Text* RecordGold = nullptr;
  eng::Text* RecordBest = nullptr;

  void Start() override;
  void Update() override;

  // Bound to the Home button.
  void BackToMain();

  void SetUI();
};
