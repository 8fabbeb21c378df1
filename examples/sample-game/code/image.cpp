// The sample game's code image: loading it registers the game's types (game_module.cpp).
#include "game_module.h"

#include "zemra/platform/hotcode/code_image.h"

ZEMRA_CODE_IMAGE("Sample.Game", sample_game::RegisterTypes);
