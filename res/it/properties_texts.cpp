// Italian texts of the Custom Properties and Paper Config dialogs.
#include "properties/properties_texts.h"

constinit const Custom_Properties_Texts customPropertiesTexts = {
    .errorCaption = L"Errore delle proprietà personalizzate",
    .settingsFileIncorrect =
        L"Il contenuto del file di definizione non è corretto.\n"
        L"Verranno usati i valori predefiniti.",
    .settingsFileUnreadable =
        
        L"Impossibile leggere il file di definizione %ls.\n"
        L"Vengono mostrati i valori predefiniti; il file non viene modificato e con OK vengono salvate nel file "
        L"solo le modifiche apportate.",
    .settingsFileNotSaved =
        L"Impossibile salvare il file di definizione %ls.\n"
        L"Il file precedente viene mantenuto; le impostazioni della configurazione del plotter sono state comunque "
        L"modificate.",
    .settingsFolderUnusable =
        L"Impossibile usare la cartella del file di definizione.\n"
        L"Verranno usati i valori predefiniti; l'importazione e l'esportazione non sono disponibili.",
    .qualityFast = L"Qualità: Veloce",
    .qualityHigh = L"Qualità: Alta",
    .fileFilterFixed = L"Definizioni avanzate (zerna46X86X.px_)|*.px_||",
    .fileFilterFormat = L"Definizioni avanzate (%ls)|*.px_||",
    .exportTitle = L"Seleziona cartella",
    .importTitle = L"Seleziona il file di definizioni avanzate da importare",
    .exportNotCommitted =
        L"Impossibile esportare finché le proprietà personalizzate non sono state impostate.\n"
        L"\n"
        L"Fare clic su OK per chiudere le proprietà personalizzate,\n"
        L"quindi riaprirle per esportare.",
    .exportFolderRefused = L"Impossibile usare la cartella selezionata per l'esportazione.",
    .exportCopyFailed = L"Impossibile esportare il file di definizione in %ls.",
    .importSameFile = L"Impossibile importare il file selezionato.",
    .importWrongName = L"Impossibile importare questo tipo di file.",
    .importUnreadable = L"Impossibile leggere il file selezionato.",
    .importIncorrect = L"Il contenuto del file selezionato non è corretto.",
    .importNotSaved =
        L"Impossibile usare il file selezionato come file di definizione.\n"
        L"Non è stato modificato nulla.",
    .importExportUnavailable =
        L"Importazione ed esportazione non disponibili: impossibile usare la cartella del file di definizione.",
    .settingsFileNotSavedUnreadable =
        L"Impossibile leggere il file di definizione %ls.\n"
        L"Il file non viene modificato: le impostazioni della carta non vi sono state salvate; le impostazioni "
        L"della configurazione del plotter sono state comunque modificate.",
    .settingsFileReadOnly =
        L"Il file di definizione %ls è di sola lettura.\n"
        L"Il file non viene modificato: le impostazioni della carta non vi sono state salvate; le impostazioni "
        L"della configurazione del plotter sono state comunque modificate.",
    .settingsFileBusy =
        L"Un altro programma sta salvando il file di definizione %ls.\n"
        L"Il file non viene modificato: le impostazioni della carta non vi sono state salvate; le impostazioni "
        L"della configurazione del plotter sono state comunque modificate.",
    .configItemsNotWritten =
        L"Queste impostazioni non sono state scritte nella configurazione del plotter e mantengono i valori "
        L"precedenti:\n%ls",
};
