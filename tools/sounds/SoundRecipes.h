#pragma once

#include "SoundSynth.h"

#include <string_view>
#include <vector>

// One recipe per shipped default sound, keyed by its file name.
const std::vector<SoundRecipe>& SoundRecipes();
const SoundRecipe* FindSoundRecipe(std::string_view file);
