// Result code to message: start from the "other error" text and replace it for the known codes.
#include "device/output_result.h"

#include <zerna_output/output_records.h>

const wchar_t* output_result_text(int32_t code) {
  switch (code) {
    case kOutputProcedureViolation: return outputResultTexts.procedureViolation;
    case kOutputMemoryWriteFailed: return outputResultTexts.memoryWriteFailed;
    case kOutputBadHandle: return outputResultTexts.badHandle;
    case kOutputUnidentified: return outputResultTexts.unidentified;
    case kOutputSpoolerError: return outputResultTexts.spoolerError;
    default: return outputResultTexts.otherError;
  }
}
