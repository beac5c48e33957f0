// German texts of the Custom Properties and Paper Config dialogs.
#include "properties/properties_texts.h"

constinit const Custom_Properties_Texts customPropertiesTexts = {
    .errorCaption = L"Fehler: Benutzerdefinierte Eigenschaften",
    .settingsFileIncorrect =
        L"Der Inhalt der Definitionsdatei ist fehlerhaft.\n"
        L"Es werden die Standardwerte verwendet.",
    .settingsFileUnreadable =
        
        L"Die Definitionsdatei %ls kann nicht gelesen werden.\n"
        L"Es werden die Standardwerte angezeigt; die Datei bleibt unverändert, und OK speichert darin nur, "
        L"was Sie ändern.",
    .settingsFileNotSaved = L"Die Definitionsdatei %ls konnte nicht gespeichert werden: %ls.",
    .settingsFolderUnusable =
        L"Der Ordner der Definitionsdatei kann nicht verwendet werden.\n"
        L"Es werden die Standardwerte verwendet; Import und Export sind nicht verfügbar.",
    .qualityFast = L"Qualitätsauswahl: Schnell",
    .qualityHigh = L"Qualitätsauswahl: Hoch",
    .fileFilterFixed = L"Erweiterte Definitionen (zerna46X86X.px_)|*.px_||",
    .fileFilterFormat = L"Erweiterte Definitionen (%ls)|*.px_||",
    .exportTitle = L"Ordner auswählen",
    .importTitle = L"Zu importierende Datei mit erweiterten Definitionen auswählen",
    .exportNotCommitted =
        L"Ein Export ist erst möglich, wenn die benutzerdefinierten Eigenschaften festgelegt wurden.\n"
        L"\n"
        L"Schließen Sie die benutzerdefinierten Eigenschaften mit OK,\n"
        L"und öffnen Sie sie dann erneut, um zu exportieren.",
    .exportFolderRefused = L"Der ausgewählte Ordner kann nicht für den Export verwendet werden.",
    .exportCopyFailed = L"Die Definitionsdatei konnte nicht nach %ls exportiert werden.",
    .importSameFile = L"Die ausgewählte Datei kann nicht importiert werden.",
    .importWrongName = L"Dateien dieser Art können nicht importiert werden.",
    .importUnreadable = L"Die ausgewählte Datei kann nicht gelesen werden.",
    .importIncorrect = L"Der Inhalt der ausgewählten Datei ist fehlerhaft.",
    .importNotSaved =
        L"Die ausgewählte Datei konnte nicht als Definitionsdatei übernommen werden.\n"
        L"Es wurde nichts geändert.",
    .importExportUnavailable =
        L"Import und Export sind nicht verfügbar: Der Ordner der Definitionsdatei kann nicht verwendet werden.",
    .settingsFileNotSavedUnreadable = L"Die Definitionsdatei %ls kann nicht gelesen werden.",
    .settingsFileReadOnly = L"Die Definitionsdatei %ls ist schreibgeschützt.",
    .settingsFileBusy = L"Die Definitionsdatei %ls wird gerade von einem anderen Programm gespeichert%ls.",
    .settingsFileNotUsable = L"Die Definitionsdatei %ls kann nicht verwendet werden: %ls.",
    .lockFileNotUsable = L"Die Sperrdatei %ls der Definitionsdatei kann nicht verwendet werden: %ls.",
    .settingsKeptAsItWas =
        L"Die Definitionsdatei bleibt unverändert: Die Papiereinstellungen wurden nicht darin "
        L"gespeichert; sie wurden mit den übrigen Einstellungen nur an die Plotterkonfiguration "
        L"übergeben.",
    .settingsNoFileMade =
        L"Es wurde keine Definitionsdatei angelegt: Die Papiereinstellungen wurden nicht "
        L"gespeichert; sie wurden mit den übrigen Einstellungen nur an die Plotterkonfiguration "
        L"übergeben.",
    .settingsUnusableAtOpening =
        L"Es werden die Standardwerte angezeigt, und die Datei bleibt unverändert; OK speichert "
        L"die Papiereinstellungen nicht darin.",
    .removeIt = L"Entfernen Sie sie und versuchen Sie es dann erneut.",
    .reasonLink = L"es handelt sich um eine Verknüpfung",
    .reasonFolder = L"es handelt sich um einen Ordner",
    .reasonNotAFile = L"es handelt sich um keine Datei, sondern um ein FIFO, ein Gerät oder einen Socket",
    .reasonOwner = L"der Eigentümer ist der Benutzer %ls",
    .reasonOtherUser = L"der Eigentümer ist ein anderer Benutzer",
    .reasonDiskFull = L"der Datenträger ist voll, oder eine Größenbeschränkung für Dateien wurde erreicht",
    .reasonAccessDenied = L"der Zugriff wird verweigert",
    .reasonError = L"Fehler %lu",
    .lockHolder = L" (%ls, Prozess %lu)",
    .exportReplace =
        L"%ls ist bereits vorhanden.\n"
        L"Möchten Sie die Datei ersetzen?",
    .exportNotAFile =
        L"%ls wurde nicht ersetzt: %ls.\n"
        L"Es wurde nichts exportiert. Entfernen Sie den Eintrag oder wählen Sie einen anderen "
        L"Ordner.",
    .configItemsNotWritten =
        L"Diese Einstellungen konnten nicht in die Plotterkonfiguration geschrieben werden und behalten ihre "
        L"bisherigen Werte:\n%ls",
};
