#include "rules/Slide.h"
