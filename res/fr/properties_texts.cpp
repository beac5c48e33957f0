// French texts of the Custom Properties and Paper Config dialogs.
#include "properties/properties_texts.h"

constinit const Custom_Properties_Texts customPropertiesTexts = {
    .errorCaption = L"Erreur des propriétés personnalisées",
    .settingsFileIncorrect =
        L"Le contenu du fichier de définitions est incorrect.\n"
        L"Les valeurs par défaut seront utilisées.",
    .settingsFileUnreadable =
        
        L"Le fichier de définitions %ls ne peut pas être lu.\n"
        L"Les valeurs par défaut sont affichées ; le fichier reste inchangé et OK n'y enregistre que ce que "
        L"vous modifiez.",
    .settingsFileNotSaved =
        L"Le fichier de définitions %ls n'a pas pu être enregistré.\n"
        L"L'ancien fichier est conservé ; les paramètres de la configuration du traceur ont néanmoins été modifiés.",
    .settingsFolderUnusable =
        L"Le dossier du fichier de définitions ne peut pas être utilisé.\n"
        L"Les valeurs par défaut seront utilisées ; l'importation et l'exportation ne sont pas disponibles.",
    .qualityFast = L"Qualité : Rapide",
    .qualityHigh = L"Qualité : Élevée",
    .fileFilterFixed = L"Définitions avancées (zerna46X86X.px_)|*.px_||",
    .fileFilterFormat = L"Définitions avancées (%ls)|*.px_||",
    .exportTitle = L"Sélectionner un dossier",
    .importTitle = L"Sélectionner le fichier de définitions avancées à importer",
    .exportNotCommitted =
        L"Vous ne pouvez pas exporter tant que les propriétés personnalisées n'ont pas été définies.\n"
        L"\n"
        L"Cliquez sur OK pour fermer les propriétés personnalisées,\n"
        L"puis rouvrez-les pour exporter.",
    .exportFolderRefused = L"Le dossier sélectionné ne peut pas être utilisé pour l'exportation.",
    .exportCopyFailed = L"Le fichier de définitions n'a pas pu être exporté vers %ls.",
    .importSameFile = L"Vous ne pouvez pas importer le fichier sélectionné.",
    .importWrongName = L"Vous ne pouvez pas importer ce type de fichier.",
    .importUnreadable = L"Le fichier sélectionné ne peut pas être lu.",
    .importIncorrect = L"Le contenu du fichier sélectionné est incorrect.",
    .importNotSaved =
        L"Le fichier sélectionné n'a pas pu être utilisé comme fichier de définitions.\n"
        L"Aucune modification n'a été effectuée.",
    .importExportUnavailable =
        L"L'importation et l'exportation ne sont pas disponibles : le dossier du fichier de définitions ne peut pas "
        L"être utilisé.",
    .settingsFileNotSavedUnreadable =
        L"Le fichier de définitions %ls ne peut pas être lu.\n"
        L"Il reste inchangé : les paramètres du papier n'y ont pas été enregistrés ; les paramètres de la "
        L"configuration du traceur ont néanmoins été modifiés.",
    .settingsFileReadOnly =
        L"Le fichier de définitions %ls est en lecture seule.\n"
        L"Il reste inchangé : les paramètres du papier n'y ont pas été enregistrés ; les paramètres de la "
        L"configuration du traceur ont néanmoins été modifiés.",
    .settingsFileBusy =
        L"Le fichier de définitions %ls est en cours d'enregistrement par un autre programme.\n"
        L"Il reste inchangé : les paramètres du papier n'y ont pas été enregistrés ; les paramètres de la "
        L"configuration du traceur ont néanmoins été modifiés.",
    .configItemsNotWritten =
        L"Ces paramètres n'ont pas pu être écrits dans la configuration du traceur et gardent leurs valeurs "
        L"précédentes :\n%ls",
};
