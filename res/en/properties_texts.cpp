// English texts of the Custom Properties and Paper Config dialogs.
#include "properties/properties_texts.h"

constinit const Custom_Properties_Texts customPropertiesTexts = {
    .errorCaption = L"Custom Properties Error",
    .settingsFileIncorrect = L"The contents of the definition file are incorrect.\nDefaults will be used.",
    .settingsFileUnreadable = 
        L"The definition file %ls cannot be read.\n"
        L"Defaults are shown; the file is left as it is, and OK saves into it only what you change.",
    .settingsFileNotSaved = L"The definition file %ls could not be saved: %ls.",
    .settingsFolderUnusable = L"The folder of the definition file cannot be used.\nDefaults will be used, and "
                              L"import and export are not available.",
    .qualityFast = L"Quality Selection: Fast",
    .qualityHigh = L"Quality Selection: High",
    .fileFilterFixed = L"Advanced Definitions (zerna46X86X.px_)|*.px_||",
    .fileFilterFormat = L"Advanced Definitions (%ls)|*.px_||",
    .exportTitle = L"Select Folder",
    .importTitle = L"Select Advanced Definitions File to Import",
    .exportNotCommitted = L"You cannot export until the Custom Properties settings have been set.\n\nPush the "
                          L"OK button to close Custom Properties,\nthen re-open Custom Properties to export.",
    .exportFolderRefused = L"The selected folder cannot be used for export.",
    .exportCopyFailed = L"The definition file could not be exported to %ls.",
    .importSameFile = L"You cannot import the selected file.",
    .importWrongName = L"You cannot import this kind of file.",
    .importUnreadable = L"The selected file cannot be read.",
    .importIncorrect = L"Contents of the selected file are incorrect.",
    .importNotSaved = L"The selected file could not be made the definition file.\nNothing was changed.",
    .importExportUnavailable = L"Import and export are not available: the folder of the definition file "
                               L"cannot be used.",
    .settingsFileNotSavedUnreadable = L"The definition file %ls cannot be read.",
    .settingsFileReadOnly = L"The definition file %ls is read-only.",
    .settingsFileBusy = L"The definition file %ls is being saved by another program%ls.",
    .settingsFileNotUsable = L"The definition file %ls cannot be used: %ls.",
    .lockFileNotUsable = L"The lock file %ls of the definition file cannot be used: %ls.",
    .settingsKeptAsItWas =
        L"The definition file is left as it is: the paper settings were not saved to it; they and "
        L"the other settings were handed to the plotter configuration only.",
    .settingsNoFileMade =
        L"No definition file was made: the paper settings were not saved; they and the other "
        L"settings were handed to the plotter configuration only.",
    .settingsUnusableAtOpening =
        L"Defaults are shown and the file is left as it is; OK does not save the paper settings "
        L"into it.",
    .removeIt = L"Remove it, then try again.",
    .reasonLink = L"it is a link",
    .reasonFolder = L"it is a folder",
    .reasonNotAFile = L"it is not a file (a FIFO, a device or a socket)",
    .reasonOwner = L"it belongs to the user %ls",
    .reasonOtherUser = L"it belongs to another user",
    .reasonDiskFull = L"the disk is full or a file size limit was reached",
    .reasonAccessDenied = L"access is denied",
    .reasonError = L"error %lu",
    .lockHolder = L" (%ls, process %lu)",
    .exportReplace =
        L"%ls already exists.\n"
        L"Do you want to replace it?",
    .exportNotAFile =
        L"%ls was not replaced: %ls.\n"
        L"Nothing was exported. Remove it or choose another folder.",
    .configItemsNotWritten =
        L"These settings could not be written into the plotter configuration and keep their previous "
        L"values:\n%ls",
};
