// English texts of the Custom Properties and Paper Config dialogs.
#include "properties/properties_texts.h"

constinit const Custom_Properties_Texts customPropertiesTexts = {
    .errorCaption = L"Custom Properties Error",
    .settingsFileIncorrect = L"The contents of the definition file are incorrect.\nDefaults will be used.",
    .settingsFileUnreadable = 
        L"The definition file %ls cannot be read.\n"
        L"Defaults are shown; the file is left as it is, and OK saves into it only what you change.",
    .settingsFileNotSaved = L"The definition file %ls could not be saved.\nThe previous file is kept; the "
                            L"settings of the plotter configuration were changed all the same.",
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
    .settingsFileNotSavedUnreadable =
        L"The definition file %ls cannot be read.\n"
        L"It is left as it is: the paper settings were not saved to it; the settings of the plotter "
        L"configuration were changed all the same.",
    .settingsFileReadOnly =
        L"The definition file %ls is read-only.\n"
        L"It is left as it is: the paper settings were not saved to it; the settings of the plotter "
        L"configuration were changed all the same.",
    .settingsFileBusy =
        L"The definition file %ls is being saved by another program.\n"
        L"It is left as it is: the paper settings were not saved to it; the settings of the plotter "
        L"configuration were changed all the same.",
    .configItemsNotWritten =
        L"These settings could not be written into the plotter configuration and keep their previous "
        L"values:\n%ls",
};
