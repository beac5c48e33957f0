#pragma once

// Symbols of the host's graphics system.
#define VORLA_API __attribute__((visibility("default")))
