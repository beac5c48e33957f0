// Spanish texts of the Custom Properties and Paper Config dialogs.
#include "properties/properties_texts.h"

constinit const Custom_Properties_Texts customPropertiesTexts = {
    .errorCaption = L"Error de propiedades personalizadas",
    .settingsFileIncorrect =
        L"El contenido del archivo de definiciones es incorrecto.\n"
        L"Se usarán los valores predeterminados.",
    .settingsFileUnreadable =
        
        L"No se puede leer el archivo de definiciones %ls.\n"
        L"Se muestran los valores predeterminados; el archivo no se modifica y Aceptar solo guarda en él lo "
        L"que usted cambie.",
    .settingsFileNotSaved = L"No se pudo guardar el archivo de definiciones %ls: %ls.",
    .settingsFolderUnusable =
        L"No se puede usar la carpeta del archivo de definiciones.\n"
        L"Se usarán los valores predeterminados; la importación y la exportación no están disponibles.",
    .qualityFast = L"Calidad: Rápida",
    .qualityHigh = L"Calidad: Alta",
    .fileFilterFixed = L"Definiciones avanzadas (zerna46X86X.px_)|*.px_||",
    .fileFilterFormat = L"Definiciones avanzadas (%ls)|*.px_||",
    .exportTitle = L"Seleccionar carpeta",
    .importTitle = L"Seleccionar el archivo de definiciones avanzadas que se va a importar",
    .exportNotCommitted =
        L"No se puede exportar hasta que se hayan establecido las propiedades personalizadas.\n"
        L"\n"
        L"Pulse Aceptar para cerrar las propiedades personalizadas\n"
        L"y vuelva a abrirlas para exportar.",
    .exportFolderRefused = L"La carpeta seleccionada no se puede usar para la exportación.",
    .exportCopyFailed = L"No se pudo exportar el archivo de definiciones a %ls.",
    .importSameFile = L"No se puede importar el archivo seleccionado.",
    .importWrongName = L"No se puede importar este tipo de archivo.",
    .importUnreadable = L"No se puede leer el archivo seleccionado.",
    .importIncorrect = L"El contenido del archivo seleccionado es incorrecto.",
    .importNotSaved =
        L"No se pudo usar el archivo seleccionado como archivo de definiciones.\n"
        L"No se ha modificado nada.",
    .importExportUnavailable =
        L"La importación y la exportación no están disponibles: no se puede usar la carpeta del archivo de "
        L"definiciones.",
    .settingsFileNotSavedUnreadable = L"No se puede leer el archivo de definiciones %ls.",
    .settingsFileReadOnly = L"El archivo de definiciones %ls es de solo lectura.",
    .settingsFileBusy = L"El archivo de definiciones %ls lo está guardando otro programa%ls.",
    .settingsFileNotUsable = L"No se puede usar el archivo de definiciones %ls: %ls.",
    .lockFileNotUsable = L"No se puede usar el archivo de bloqueo %ls del archivo de definiciones: %ls.",
    .settingsKeptAsItWas =
        L"El archivo de definiciones no se modifica: los ajustes del papel no se guardaron en él; "
        L"junto con los demás ajustes, se pasaron solo a la configuración del trazador.",
    .settingsNoFileMade =
        L"No se creó ningún archivo de definiciones: los ajustes del papel no se guardaron; junto "
        L"con los demás ajustes, se pasaron solo a la configuración del trazador.",
    .settingsUnusableAtOpening =
        L"Se muestran los valores predeterminados y el archivo no se modifica; Aceptar no guarda "
        L"en él los ajustes del papel.",
    .removeIt = L"Elimínelo y vuelva a intentarlo.",
    .reasonLink = L"es un vínculo",
    .reasonFolder = L"es una carpeta",
    .reasonNotAFile = L"no es un archivo (es un FIFO, un dispositivo o un socket)",
    .reasonOwner = L"pertenece al usuario %ls",
    .reasonOtherUser = L"pertenece a otro usuario",
    .reasonDiskFull = L"el disco está lleno o se alcanzó un límite de tamaño de archivo",
    .reasonAccessDenied = L"se deniega el acceso",
    .reasonError = L"error %lu",
    .lockHolder = L" (%ls, proceso %lu)",
    .exportReplace =
        L"%ls ya existe.\n"
        L"¿Desea reemplazarlo?",
    .exportNotAFile =
        L"%ls no se reemplazó: %ls.\n"
        L"No se exportó nada. Elimínelo o elija otra carpeta.",
    .configItemsNotWritten =
        L"Estos ajustes no se pudieron escribir en la configuración del trazador y conservan sus valores "
        L"anteriores:\n%ls",
};
