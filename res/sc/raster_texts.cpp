// Simplified Chinese texts of the raster device.
#include "device/raster_texts.h"

constinit const Raster_Device_Texts rasterDeviceTexts = {
    .moduleMissing = L"未安装 Z_KQRT31.DLL。",
    .moduleMissingCaption = L"严重 Tessarc 错误",
    .spoolStatusCopies = L"打印后台处理状态 (%d 份)",
    .spoolStatusPage = L"当前页",
};
