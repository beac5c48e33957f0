// French messages for the result codes of the printer output module.
#include "device/output_result.h"

constinit const Output_Result_Texts outputResultTexts = {
    .procedureViolation = L"Violation de la procédure d'appel de l'API",
    .memoryWriteFailed = L"Échec de l'écriture en mémoire.",
    .badHandle = L"Handle incorrect utilisé.",
    .unidentified = L"Une erreur s'est produite. La cause ne peut pas être déterminée.",
    .spoolerError = L"Erreur du spouleur",
    .otherError = L"Autre erreur",
};
