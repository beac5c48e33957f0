// Simplified Chinese texts of the Custom Properties and Paper Config dialogs.
#include "properties/properties_texts.h"

constinit const Custom_Properties_Texts customPropertiesTexts = {
    .errorCaption = L"自定义属性错误",
    .settingsFileIncorrect = L"定义文件的内容不正确。\n将使用默认值。",
    .settingsFileUnreadable = 
        L"无法读取定义文件 %ls。\n显示默认值；文件保持不变，单击“确定”只会将您所做的更改保存到文件中。",
    .settingsFileNotSaved = L"无法保存定义文件 %ls：%ls。",
    .settingsFolderUnusable = L"无法使用定义文件所在的文件夹。\n将使用默认值，并且无法导入和导出。",
    .qualityFast = L"质量选择：快速",
    .qualityHigh = L"质量选择：高",
    .fileFilterFixed = L"高级定义 (zerna46X86X.px_)|*.px_||",
    .fileFilterFormat = L"高级定义 (%ls)|*.px_||",
    .exportTitle = L"选择文件夹",
    .importTitle = L"选择要导入的高级定义文件",
    .exportNotCommitted = L"设置自定义属性之后才能导出。\n\n请单击“确定”关闭自定义属性，\n然后重新打开自定义属性进行导出。",
    .exportFolderRefused = L"所选文件夹不能用于导出。",
    .exportCopyFailed = L"无法将定义文件导出到 %ls。",
    .importSameFile = L"无法导入所选文件。",
    .importWrongName = L"无法导入此类文件。",
    .importUnreadable = L"无法读取所选文件。",
    .importIncorrect = L"所选文件的内容不正确。",
    .importNotSaved = L"无法将所选文件设为定义文件。\n未做任何更改。",
    .importExportUnavailable = L"无法导入和导出：无法使用定义文件所在的文件夹。",
    .settingsFileNotSavedUnreadable = L"无法读取定义文件 %ls。",
    .settingsFileReadOnly = L"定义文件 %ls 是只读的。",
    .settingsFileBusy = L"另一个程序正在保存定义文件 %ls%ls。",
    .settingsFileNotUsable = L"无法使用定义文件 %ls：%ls。",
    .lockFileNotUsable = L"无法使用定义文件的锁定文件 %ls：%ls。",
    .settingsKeptAsItWas = L"定义文件保持不变：纸张设置未保存到其中；它们与其他设置一起只传给了绘图仪配置。",
    .settingsNoFileMade = L"未创建定义文件：纸张设置未保存；它们与其他设置一起只传给了绘图仪配置。",
    .settingsUnusableAtOpening = L"显示默认值，文件保持不变；“确定”不会将纸张设置保存到其中。",
    .removeIt = L"请将其删除，然后重试。",
    .reasonLink = L"它是一个链接",
    .reasonFolder = L"它是一个文件夹",
    .reasonNotAFile = L"它不是文件（而是 FIFO、设备或套接字）",
    .reasonOwner = L"它属于用户 %ls",
    .reasonOtherUser = L"它属于另一个用户",
    .reasonDiskFull = L"磁盘已满或已达到文件大小限制",
    .reasonAccessDenied = L"访问被拒绝",
    .reasonError = L"错误 %lu",
    .lockHolder = L"（%ls，进程 %lu）",
    .exportReplace =
        L"%ls 已存在。\n"
        L"是否要替换它？",
    .exportNotAFile =
        L"未替换 %ls：%ls。\n"
        L"未导出任何内容。请将其删除或选择其他文件夹。",
    .configItemsNotWritten =
        L"无法将以下设置写入绘图仪配置，它们保留原来的值：\n%ls",
};
