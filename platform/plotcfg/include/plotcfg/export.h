#pragma once

#include <zerna_build_config.h>

// Symbols of the host's plotter configuration library.
#define PLOTCFG_API __attribute__((visibility("default")))
