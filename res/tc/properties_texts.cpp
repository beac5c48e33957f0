// Traditional Chinese texts of the Custom Properties and Paper Config dialogs.
#include "properties/properties_texts.h"

constinit const Custom_Properties_Texts customPropertiesTexts = {
    .errorCaption = L"自訂內容錯誤",
    .settingsFileIncorrect = L"定義檔的內容不正確。\n將使用預設值。",
    .settingsFileUnreadable =
        L"無法讀取定義檔 %ls。\n顯示預設值；檔案保持不變，按一下「確定」只會將您所做的變更儲存到檔案中。",
    .settingsFileNotSaved = L"無法儲存定義檔 %ls：%ls。",
    .settingsFolderUnusable = L"無法使用定義檔所在的資料夾。\n將使用預設值，且無法匯入和匯出。",
    .qualityFast = L"品質選擇：快速",
    .qualityHigh = L"品質選擇：高",
    .fileFilterFixed = L"進階定義 (zerna46X86X.px_)|*.px_||",
    .fileFilterFormat = L"進階定義 (%ls)|*.px_||",
    .exportTitle = L"選取資料夾",
    .importTitle = L"選取要匯入的進階定義檔",
    .exportNotCommitted = L"必須先設定自訂內容才能匯出。\n\n請按「確定」關閉自訂內容，\n然後重新開啟自訂內容以匯出。",
    .exportFolderRefused = L"選取的資料夾不能用於匯出。",
    .exportCopyFailed = L"無法將定義檔匯出到 %ls。",
    .importSameFile = L"無法匯入選取的檔案。",
    .importWrongName = L"無法匯入此類檔案。",
    .importUnreadable = L"無法讀取選取的檔案。",
    .importIncorrect = L"選取的檔案內容不正確。",
    .importNotSaved = L"無法將選取的檔案設為定義檔。\n未做任何變更。",
    .importExportUnavailable = L"無法匯入和匯出：無法使用定義檔所在的資料夾。",
    .settingsFileNotSavedUnreadable = L"無法讀取定義檔 %ls。",
    .settingsFileReadOnly = L"定義檔 %ls 是唯讀的。",
    .settingsFileBusy = L"另一個程式正在儲存定義檔 %ls%ls。",
    .settingsFileNotUsable = L"無法使用定義檔 %ls：%ls。",
    .lockFileNotUsable = L"無法使用定義檔的鎖定檔 %ls：%ls。",
    .settingsKeptAsItWas = L"定義檔保持不變：紙張設定未儲存到其中；它們與其他設定一起只傳給了繪圖機組態。",
    .settingsNoFileMade = L"未建立定義檔：紙張設定未儲存；它們與其他設定一起只傳給了繪圖機組態。",
    .settingsUnusableAtOpening = L"顯示預設值，檔案保持不變；「確定」不會將紙張設定儲存到其中。",
    .removeIt = L"請將其刪除，然後再試一次。",
    .reasonLink = L"它是一個連結",
    .reasonFolder = L"它是一個資料夾",
    .reasonNotAFile = L"它不是檔案（而是 FIFO、裝置或通訊端）",
    .reasonOwner = L"它屬於使用者 %ls",
    .reasonOtherUser = L"它屬於另一個使用者",
    .reasonDiskFull = L"磁碟已滿或已達到檔案大小限制",
    .reasonAccessDenied = L"存取被拒",
    .reasonError = L"錯誤 %lu",
    .lockHolder = L"（%ls，處理程序 %lu）",
    .exportReplace =
        L"%ls 已存在。\n"
        L"是否要取代它？",
    .exportNotAFile =
        L"未取代 %ls：%ls。\n"
        L"未匯出任何內容。請將其刪除或選擇其他資料夾。",
    .configItemsNotWritten =
        L"無法將下列設定寫入繪圖機組態，它們保留原來的值：\n%ls",
};
