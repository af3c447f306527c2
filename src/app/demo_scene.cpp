#include "app/demo_scene.h"

#include "engine/engine.h"

// Placeholder until the drawing layer's demo lands.
void RegisterDemoScene() {
  eng::Engine::RegisterScene("Demo", [](eng::Engine& e) { e.CreateNode("DemoRoot"); });
}
