// English texts of the raster device.
#include "device/raster_texts.h"

constinit const Raster_Device_Texts rasterDeviceTexts = {
    .moduleMissing = L"Z_KQRT31.DLL has not been installed.",
    .moduleMissingCaption = L"Serious Tessarc error",
    .spoolStatusCopies = L"Print Spool Status (%d Copies)",
    .spoolStatusPage = L"Current Page",
};
