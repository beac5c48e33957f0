// Traditional Chinese texts of the raster device.
#include "device/raster_texts.h"

constinit const Raster_Device_Texts rasterDeviceTexts = {
    .moduleMissing = L"未安裝 Z_KQRT31.DLL。",
    .moduleMissingCaption = L"嚴重 Tessarc 錯誤",
    .spoolStatusCopies = L"列印多工緩衝處理狀態 (%d 份)",
    .spoolStatusPage = L"目前頁面",
};
