// Spanish messages for the result codes of the printer output module.
#include "device/output_result.h"

constinit const Output_Result_Texts outputResultTexts = {
    .procedureViolation = L"Infracción del procedimiento de llamada a la API",
    .memoryWriteFailed = L"No se pudo escribir en la memoria.",
    .badHandle = L"Se ha usado un identificador incorrecto.",
    .unidentified = L"Se ha producido un error. No se puede determinar la causa.",
    .spoolerError = L"Error de la cola de impresión",
    .otherError = L"Otro error",
};
