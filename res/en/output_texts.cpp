// English messages for the result codes of the printer output module.
#include "device/output_result.h"

constinit const Output_Result_Texts outputResultTexts = {
    .procedureViolation = L"API Call Procedure Violation",
    .memoryWriteFailed = L"Failed to write to memory.",
    .badHandle = L"Incorrect handle used.",
    .unidentified = L"An error has occurred. The cause cannot be identified.",
    .spoolerError = L"Spooler Error",
    .otherError = L"Other Error",
};
