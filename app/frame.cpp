#include "app/frame.h"

BYTE g_Keys[256];
