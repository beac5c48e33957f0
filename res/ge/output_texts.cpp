// German messages for the result codes of the printer output module.
#include "device/output_result.h"

constinit const Output_Result_Texts outputResultTexts = {
    .procedureViolation = L"Verstoß gegen die Aufrufreihenfolge der API",
    .memoryWriteFailed = L"Schreiben in den Speicher fehlgeschlagen.",
    .badHandle = L"Ungültiges Handle verwendet.",
    .unidentified = L"Ein Fehler ist aufgetreten. Die Ursache kann nicht ermittelt werden.",
    .spoolerError = L"Spoolerfehler",
    .otherError = L"Sonstiger Fehler",
};
