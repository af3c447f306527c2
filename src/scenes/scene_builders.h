#pragma once
// One registration function per scene file.
void RegisterMainScene();
void RegisterPvpScene();
void RegisterShopScene();
void RegisterPvaScene();
void RegisterTrophiesScene();
void RegisterOnlineScene();
