#include "rules/GameRules.h"
