#include "graphics/vertex.h"
