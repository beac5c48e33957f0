#pragma once

#include <zerna_build_config.h>

// Symbols of the host's property-model library.
#define PM_API __attribute__((visibility("default")))
