// A world source that reaches up into the shell, which the layering refuses.
#include "geometry/Vector.h"
#include "shell/GameLoop.h"
