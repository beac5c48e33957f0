// German texts of the raster device.
#include "device/raster_texts.h"

constinit const Raster_Device_Texts rasterDeviceTexts = {
    .moduleMissing = L"Z_KQRT31.DLL ist nicht installiert.",
    .moduleMissingCaption = L"Schwerer Tessarc-Fehler",
    .spoolStatusCopies = L"Druckspoolerstatus (%d Kopien)",
    .spoolStatusPage = L"Aktuelle Seite",
};
