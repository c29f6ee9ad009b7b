// Everything the game uses, in one include.
#pragma once

#include "engine/Action.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Particles.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
