// Korean texts of the Custom Properties and Paper Config dialogs.
#include "properties/properties_texts.h"

constinit const Custom_Properties_Texts customPropertiesTexts = {
    .errorCaption = L"사용자 정의 속성 오류",
    .settingsFileIncorrect = L"정의 파일의 내용이 올바르지 않습니다.\n기본값을 사용합니다.",
    .settingsFileUnreadable = 
        L"정의 파일 %ls을(를) 읽을 수 없습니다.\n기본값을 표시하며 파일은 그대로 둡니다. 확인을 누르면 변경한 내용만 파일에 저장됩니다.",
    .settingsFileNotSaved = L"정의 파일 %ls을(를) 저장하지 못했습니다.\n이전 파일이 유지되지만 플로터 구성의 설정은 변경되었습니다.",
    .settingsFolderUnusable = L"정의 파일의 폴더를 사용할 수 없습니다.\n기본값을 사용하며 가져오기와 내보내기를 사용할 수 없습니다.",
    .qualityFast = L"품질 선택: 빠름",
    .qualityHigh = L"품질 선택: 높음",
    .fileFilterFixed = L"고급 정의 (zerna46X86X.px_)|*.px_||",
    .fileFilterFormat = L"고급 정의 (%ls)|*.px_||",
    .exportTitle = L"폴더 선택",
    .importTitle = L"가져올 고급 정의 파일 선택",
    .exportNotCommitted = L"사용자 정의 속성을 설정해야 내보낼 수 있습니다.\n"
                          L"\n"
                          L"확인 단추를 눌러 사용자 정의 속성을 닫은 다음\n"
                          L"사용자 정의 속성을 다시 열어 내보내십시오.",
    .exportFolderRefused = L"선택한 폴더는 내보내기에 사용할 수 없습니다.",
    .exportCopyFailed = L"정의 파일을 %ls(으)로 내보내지 못했습니다.",
    .importSameFile = L"선택한 파일은 가져올 수 없습니다.",
    .importWrongName = L"이 종류의 파일은 가져올 수 없습니다.",
    .importUnreadable = L"선택한 파일을 읽을 수 없습니다.",
    .importIncorrect = L"선택한 파일의 내용이 올바르지 않습니다.",
    .importNotSaved = L"선택한 파일을 정의 파일로 사용하지 못했습니다.\n아무것도 변경되지 않았습니다.",
    .importExportUnavailable = L"가져오기와 내보내기를 사용할 수 없습니다. 정의 파일의 폴더를 사용할 수 없습니다.",
    .settingsFileNotSavedUnreadable =
        L"정의 파일 %ls을(를) 읽을 수 없습니다.\n파일은 그대로 두며 용지 설정은 저장되지 않았지만 플로터 구성의 설정은 변경되었습니다.",
    .settingsFileReadOnly =
        L"정의 파일 %ls은(는) 읽기 전용입니다.\n파일은 그대로 두며 용지 설정은 저장되지 않았지만 플로터 구성의 설정은 변경되었습니다.",
    .settingsFileBusy =
        L"다른 프로그램이 정의 파일 %ls을(를) 저장하는 중입니다.\n파일은 그대로 두며 용지 설정은 저장되지 않았지만 플로터 구성의 설정은 변경되었습니다.",
    .configItemsNotWritten =
        L"다음 설정을 플로터 구성에 쓸 수 없어 이전 값이 유지됩니다:\n%ls",
};
