// Spanish texts of the raster device.
#include "device/raster_texts.h"

constinit const Raster_Device_Texts rasterDeviceTexts = {
    .moduleMissing = L"Z_KQRT31.DLL no está instalado.",
    .moduleMissingCaption = L"Error grave de Tessarc",
    .spoolStatusCopies = L"Estado de la cola de impresión (%d copias)",
    .spoolStatusPage = L"Página actual",
};
