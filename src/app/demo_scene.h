#pragma once
// A small scene that shows the loop and the drawing layer: registered as "Demo".
void RegisterDemoScene();
