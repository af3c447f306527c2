#pragma once
// The headless runner's online match (--online-host, --online-join): the
// Online scene hosts or joins by itself, the ready panel confirms itself with
// the profile's skin, and the shared match runs through the online session
// (app/online_session.h) in the runner's own frame loop, paced at real time.
#include <string>

#include "app/script.h"

// An online run's script presses only what the match shows: the own
// fighter's buttons, the pause panel's, the result card's and an ad card's.
bool CheckOnlineScript(const InputScript& s, std::string* error);
