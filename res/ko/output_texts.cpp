// Korean messages for the result codes of the printer output module.
#include "device/output_result.h"

constinit const Output_Result_Texts outputResultTexts = {
    .procedureViolation = L"API 호출 절차 위반",
    .memoryWriteFailed = L"메모리에 쓰지 못했습니다.",
    .badHandle = L"잘못된 핸들이 사용되었습니다.",
    .unidentified = L"오류가 발생했습니다. 원인을 확인할 수 없습니다.",
    .spoolerError = L"스풀러 오류",
    .otherError = L"기타 오류",
};
