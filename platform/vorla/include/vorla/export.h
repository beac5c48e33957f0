#pragma once

#include <zerna_build_config.h>

// Symbols of the host's graphics system.
#define VORLA_API __attribute__((visibility("default")))
