#include "rules/RecordingEffects.h"
