// One frame of a demo-like scene drawn with the software renderer into the
// 1080x1920 offscreen canvas: an arena floor, 60 sprites (robots turned round
// the arena, effects, minions) and 30 texts. Target: median <= 8 ms.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/draw/render.h"
#include "engine/core/trace.h"
#include "engine/ui/ui.h"
#include "engine/window.h"

namespace {

const char* kSprites[] = {"robots/basic/body.png", "robots/nuke/body.png", "robots/police/body.png",
                          "fx/shield.png",         "minions/minion0.png",  "buffs/blue.png",
                          "buffs/red.png",         "robots/seal/arm.png",  "fx/respawn.png"};

void BuildScene(eng::Engine& e) {
  eng::Node* cam = e.CreateNode("Camera");
  cam->Add<eng::Camera>([](eng::Camera& c) { c.viewHeight = 32; });
  eng::Node* floor = e.CreateNode("Floor");
  floor->Add<eng::SpriteRenderer>([](eng::SpriteRenderer& s) {
    s.sprite = {"arena/floor.png"};
    s.size = {17, 17};
  });
  for (int i = 0; i < 60; ++i) {
    eng::Node* n = e.CreateNode("Sprite" + std::to_string(i));
    float angle = float(i) * 6.0f;
    float radius = 3.0f + float(i % 5) * 2.0f;
    n->SetLocalPosition({radius * std::sin(eng::DegToRad(angle)), radius * std::cos(eng::DegToRad(angle)), 0});
    n->SetLocalRotation(-angle);
    n->Add<eng::SpriteRenderer>([i](eng::SpriteRenderer& s) {
      s.sprite = {kSprites[i % 9]};
      s.size = {3, 3};
      s.order = 1 + i % 3;
      if (i % 4 == 0) s.color = eng::Color{1, 1, 1, 0.7f};
    });
  }
  eng::Node* canvas = e.CreateNode("Canvas");
  for (int i = 0; i < 30; ++i) {
    eng::Node* n = e.CreateNode("Text" + std::to_string(i), canvas);
    n->SetLocalPosition({float(i % 3 - 1) * 340.0f, 900.0f - float(i / 3) * 180.0f, 0});
    if (i < 3) n->SetLocalRotation(180);  // player 1's texts face the other way
    auto* t = n->Add<eng::Text>([i](eng::Text& t) {
      t.size = {320, 80};
      t.fontSize = 36 + (i % 4) * 8;
      t.bold = i % 2 == 0;
    });
    t->SetText(i % 2 ? "점수 " + std::to_string(i * 7) : "Score " + std::to_string(i * 7));
  }
}

void BM_DrawFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  eng::SetLogQuiet(true);
  SDL_Init(SDL_INIT_VIDEO);
  eng::Engine e;
  BuildScene(e);
  std::string err;
  eng::Window::Options o;
  o.visible = false;
  auto w = eng::Window::Create(o, &err);
  if (!w) {
    state.SkipWithError(err.c_str());
    return;
  }
  w->Draw(e);  // loads the pictures and renders the strings once
  for (auto _ : state) w->Draw(e);
  w.reset();
  SDL_Quit();
}
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
