// Built with the profile floor's view only: the screens floor stands above it.
#include "screens/title_gui.h"
