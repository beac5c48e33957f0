#pragma once

// Symbols of the host imaging library.
#define OVAQ_API __attribute__((visibility("default")))
