// An output module that takes every call and does nothing: what the page output costs on its own,
// without the module's coding of the rows.
#include <cstdint>

#define NULL_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int g_job;
}

NULL_MODULE_EXPORT int32_t InitJob(void** job, const void*, const void*) {
  *job = &g_job;
  return 0;
}
NULL_MODULE_EXPORT int32_t InitPage(void*, const void*) { return 0; }
NULL_MODULE_EXPORT int32_t BandOut(void*, const void*, const void*, void*, const void*, const void*) { return 0; }
NULL_MODULE_EXPORT int32_t TerminatePage(void*) { return 0; }
NULL_MODULE_EXPORT int32_t DestroyJob(void*) { return 0; }
NULL_MODULE_EXPORT int32_t ResetJob(void*) { return 0; }
NULL_MODULE_EXPORT int32_t TerminatePageEx(void*, int32_t) { return 0; }
