// Traditional Chinese messages for the result codes of the printer output module.
#include "device/output_result.h"

constinit const Output_Result_Texts outputResultTexts = {
    .procedureViolation = L"API 呼叫程序違規",
    .memoryWriteFailed = L"寫入記憶體失敗。",
    .badHandle = L"使用了錯誤的控制代碼。",
    .unidentified = L"發生錯誤。無法確定原因。",
    .spoolerError = L"多工緩衝處理器錯誤",
    .otherError = L"其他錯誤",
};
