// Italian messages for the result codes of the printer output module.
#include "device/output_result.h"

constinit const Output_Result_Texts outputResultTexts = {
    .procedureViolation = L"Violazione della procedura di chiamata API",
    .memoryWriteFailed = L"Scrittura in memoria non riuscita.",
    .badHandle = L"È stato usato un handle non corretto.",
    .unidentified = L"Si è verificato un errore. Impossibile determinarne la causa.",
    .spoolerError = L"Errore dello spooler",
    .otherError = L"Altro errore",
};
