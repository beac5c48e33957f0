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
    .settingsFileNotSaved = L"Impossibile salvare il file di definizione %ls: %ls.",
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
    .settingsFileNotSavedUnreadable = L"Impossibile leggere il file di definizione %ls.",
    .settingsFileReadOnly = L"Il file di definizione %ls è di sola lettura.",
    .settingsFileBusy = L"Il file di definizione %ls è in fase di salvataggio da parte di un altro programma%ls.",
    .settingsFileNotUsable = L"Impossibile usare il file di definizione %ls: %ls.",
    .lockFileNotUsable = L"Impossibile usare il file di blocco %ls del file di definizione: %ls.",
    .settingsKeptAsItWas =
        L"Il file di definizione non viene modificato: le impostazioni della carta non vi sono "
        L"state salvate; insieme alle altre impostazioni, sono state passate solo alla "
        L"configurazione del plotter.",
    .settingsNoFileMade =
        L"Non è stato creato alcun file di definizione: le impostazioni della carta non sono "
        L"state salvate; insieme alle altre impostazioni, sono state passate solo alla "
        L"configurazione del plotter.",
    .settingsUnusableAtOpening =
        L"Vengono mostrati i valori predefiniti e il file non viene modificato; OK non vi salva "
        L"le impostazioni della carta.",
    .removeIt = L"Rimuoverlo, quindi riprovare.",
    .reasonLink = L"è un collegamento",
    .reasonFolder = L"è una cartella",
    .reasonNotAFile = L"non è un file (è una FIFO, un dispositivo o un socket)",
    .reasonOwner = L"appartiene all'utente %ls",
    .reasonOtherUser = L"appartiene a un altro utente",
    .reasonDiskFull = L"il disco è pieno o è stato raggiunto un limite di dimensione dei file",
    .reasonAccessDenied = L"accesso negato",
    .reasonError = L"errore %lu",
    .lockHolder = L" (%ls, processo %lu)",
    .exportReplace =
        L"%ls esiste già.\n"
        L"Sostituirlo?",
    .exportNotAFile =
        L"%ls non è stato sostituito: %ls.\n"
        L"Non è stato esportato nulla. Rimuoverlo o scegliere un'altra cartella.",
    .configItemsNotWritten =
        L"Queste impostazioni non sono state scritte nella configurazione del plotter e mantengono i valori "
        L"precedenti:\n%ls",
};
