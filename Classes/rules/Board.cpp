#include "rules/Board.h"
