#include "rules/MemorySettings.h"
