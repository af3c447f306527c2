#pragma once
// The five score trophies the game shows: the score achievements in their
// order, numbered 1 to 5, each reached while the best score is at least its
// threshold (the first five of AchievementUnlockScore).
class Trophies {
 public:
  static constexpr int Count = 5;
  // The best score trophy n (1..Count) needs.
  static int Need(int n);
  static bool Reached(int n, int best);
  // The highest trophy that a best score rising from `before` to `after`
  // reaches for the first time; 0 when it reaches none.
  static int FirstReached(int before, int after);
};
