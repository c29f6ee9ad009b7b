#include "rules/TurnDriver.h"
