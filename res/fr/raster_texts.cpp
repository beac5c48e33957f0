// French texts of the raster device.
#include "device/raster_texts.h"

constinit const Raster_Device_Texts rasterDeviceTexts = {
    .moduleMissing = L"Z_KQRT31.DLL n'est pas installé.",
    .moduleMissingCaption = L"Erreur Tessarc grave",
    .spoolStatusCopies = L"État de l'impression (%d copies)",
    .spoolStatusPage = L"Page en cours",
};
