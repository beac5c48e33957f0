// An output module that lacks DestroyJob: the page output must refuse it before it calls anything.
// Every entry point it does have answers "cannot be identified", so a call would show in the error.
#include <cstdint>

#define PARTIAL_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

PARTIAL_MODULE_EXPORT int32_t InitJob(void**, const void*, const void*) { return -10; }
PARTIAL_MODULE_EXPORT int32_t InitPage(void*, const void*) { return -10; }
PARTIAL_MODULE_EXPORT int32_t BandOut(void*, const void*, const void*, void*, const void*, const void*) { return -10; }
PARTIAL_MODULE_EXPORT int32_t TerminatePage(void*) { return -10; }
