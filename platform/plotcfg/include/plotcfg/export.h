#pragma once

// Symbols of the host's plotter configuration library.
#define PLOTCFG_API __attribute__((visibility("default")))
