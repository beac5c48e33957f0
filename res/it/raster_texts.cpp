// Italian texts of the raster device.
#include "device/raster_texts.h"

constinit const Raster_Device_Texts rasterDeviceTexts = {
    .moduleMissing = L"Z_KQRT31.DLL non è installato.",
    .moduleMissingCaption = L"Errore grave di Tessarc",
    .spoolStatusCopies = L"Stato dello spooler di stampa (%d copie)",
    .spoolStatusPage = L"Pagina corrente",
};
