#pragma once

// Symbols of the host's property-model library.
#define PM_API __attribute__((visibility("default")))
