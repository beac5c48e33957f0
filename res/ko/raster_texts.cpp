// Korean texts of the raster device.
#include "device/raster_texts.h"

constinit const Raster_Device_Texts rasterDeviceTexts = {
    .moduleMissing = L"Z_KQRT31.DLL이 설치되어 있지 않습니다.",
    .moduleMissingCaption = L"심각한 Tessarc 오류",
    .spoolStatusCopies = L"인쇄 스풀 상태(%d부)",
    .spoolStatusPage = L"현재 페이지",
};
