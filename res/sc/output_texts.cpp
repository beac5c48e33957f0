// Simplified Chinese messages for the result codes of the printer output module.
#include "device/output_result.h"

constinit const Output_Result_Texts outputResultTexts = {
    .procedureViolation = L"API 调用过程违规",
    .memoryWriteFailed = L"写入内存失败。",
    .badHandle = L"使用了错误的句柄。",
    .unidentified = L"发生错误。无法确定原因。",
    .spoolerError = L"后台处理程序错误",
    .otherError = L"其他错误",
};
