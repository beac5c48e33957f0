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
    .settingsFileNotSaved = L"Le fichier de définitions %ls n'a pas pu être enregistré : %ls.",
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
    .settingsFileNotSavedUnreadable = L"Le fichier de définitions %ls ne peut pas être lu.",
    .settingsFileReadOnly = L"Le fichier de définitions %ls est en lecture seule.",
    .settingsFileBusy = L"Le fichier de définitions %ls est en cours d'enregistrement par un autre programme%ls.",
    .settingsFileNotUsable = L"Le fichier de définitions %ls ne peut pas être utilisé : %ls.",
    .lockFileNotUsable = L"Le fichier de verrou %ls du fichier de définitions ne peut pas être utilisé : %ls.",
    .settingsKeptAsItWas =
        L"Le fichier de définitions reste inchangé : les paramètres du papier n'y ont pas été "
        L"enregistrés ; avec les autres paramètres, ils ont été transmis uniquement à la "
        L"configuration du traceur.",
    .settingsNoFileMade =
        L"Aucun fichier de définitions n'a été créé : les paramètres du papier n'ont pas été "
        L"enregistrés ; avec les autres paramètres, ils ont été transmis uniquement à la "
        L"configuration du traceur.",
    .settingsUnusableAtOpening =
        L"Les valeurs par défaut sont affichées et le fichier reste inchangé ; OK n'y enregistre "
        L"pas les paramètres du papier.",
    .removeIt = L"Supprimez-le, puis réessayez.",
    .reasonLink = L"c'est un lien",
    .reasonFolder = L"c'est un dossier",
    .reasonNotAFile = L"ce n'est pas un fichier (mais un FIFO, un périphérique ou un socket)",
    .reasonOwner = L"son propriétaire est l'utilisateur %ls",
    .reasonOtherUser = L"son propriétaire est un autre utilisateur",
    .reasonDiskFull = L"le disque est plein ou une limite de taille de fichier a été atteinte",
    .reasonAccessDenied = L"l'accès est refusé",
    .reasonError = L"erreur %lu",
    .lockHolder = L" (%ls, processus %lu)",
    .exportReplace =
        L"%ls existe déjà.\n"
        L"Voulez-vous le remplacer ?",
    .exportNotAFile =
        L"%ls n'a pas été remplacé : %ls.\n"
        L"Rien n'a été exporté. Supprimez-le ou choisissez un autre dossier.",
    .configItemsNotWritten =
        L"Ces paramètres n'ont pas pu être écrits dans la configuration du traceur et gardent leurs valeurs "
        L"précédentes :\n%ls",
};
