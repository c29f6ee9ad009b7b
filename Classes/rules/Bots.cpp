#include "rules/Bots.h"
