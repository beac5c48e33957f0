// Korean texts of the Custom Properties and Paper Config dialogs.
#include "properties/properties_texts.h"

constinit const Custom_Properties_Texts customPropertiesTexts = {
    .errorCaption = L"사용자 정의 속성 오류",
    .settingsFileIncorrect = L"정의 파일의 내용이 올바르지 않습니다.\n기본값을 사용합니다.",
    .settingsFileUnreadable = 
        L"정의 파일 %ls을(를) 읽을 수 없습니다.\n기본값을 표시하며 파일은 그대로 둡니다. 확인을 누르면 변경한 내용만 파일에 저장됩니다.",
    .settingsFileNotSaved = L"정의 파일 %ls을(를) 저장하지 못했습니다: %ls.",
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
    .settingsFileNotSavedUnreadable = L"정의 파일 %ls을(를) 읽을 수 없습니다.",
    .settingsFileReadOnly = L"정의 파일 %ls은(는) 읽기 전용입니다.",
    .settingsFileBusy = L"정의 파일 %ls을(를) 다른 프로그램이 저장하는 중입니다%ls.",
    .settingsFileNotUsable = L"정의 파일 %ls을(를) 사용할 수 없습니다: %ls.",
    .lockFileNotUsable = L"정의 파일의 잠금 파일 %ls을(를) 사용할 수 없습니다: %ls.",
    .settingsKeptAsItWas = L"정의 파일은 그대로 두었습니다. 용지 설정은 저장되지 않았으며, 다른 설정과 함께 플로터 구성에만 전달되었습니다.",
    .settingsNoFileMade = L"정의 파일을 만들지 않았습니다. 용지 설정은 저장되지 않았으며, 다른 설정과 함께 플로터 구성에만 전달되었습니다.",
    .settingsUnusableAtOpening = L"기본값을 표시하며 파일은 그대로 둡니다. 확인을 눌러도 용지 설정은 이 파일에 저장되지 않습니다.",
    .removeIt = L"이 항목을 삭제한 후 다시 시도하십시오.",
    .reasonLink = L"링크입니다",
    .reasonFolder = L"폴더입니다",
    .reasonNotAFile = L"파일이 아닙니다(FIFO, 장치 또는 소켓)",
    .reasonOwner = L"사용자 %ls의 파일입니다",
    .reasonOtherUser = L"다른 사용자의 파일입니다",
    .reasonDiskFull = L"디스크가 가득 찼거나 파일 크기 제한에 도달했습니다",
    .reasonAccessDenied = L"액세스가 거부되었습니다",
    .reasonError = L"오류 %lu",
    .lockHolder = L" (%ls, 프로세스 %lu)",
    .exportReplace =
        L"%ls이(가) 이미 있습니다.\n"
        L"바꾸시겠습니까?",
    .exportNotAFile =
        L"%ls을(를) 바꾸지 않았습니다: %ls.\n"
        L"아무것도 내보내지 않았습니다. 이 항목을 삭제하거나 다른 폴더를 선택하십시오.",
    .configItemsNotWritten =
        L"다음 설정을 플로터 구성에 쓸 수 없어 이전 값이 유지됩니다:\n%ls",
};
