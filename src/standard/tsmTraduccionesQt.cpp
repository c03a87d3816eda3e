/*
 * Loads Qt's Spanish (Mexico) "qtbase" translations from the Qt installation's translation folder
 * and installs them for the whole application, logging the folder and returning nullptr when the
 * load fails.
 */
#include "tsmTraduccionesQt.h"

#include "tsmDebugUtils.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator* InstalarTraduccionesQt()
{
    auto* traductor = new QTranslator(QCoreApplication::instance());
    const QString carpeta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!traductor->load(QLocale(QLocale::Spanish, QLocale::Mexico), QStringLiteral("qtbase"),
                         QStringLiteral("_"), carpeta)) {
        WriteLog(QStringLiteral("No se encontraron las traducciones de Qt en ") + carpeta);
        // The translator was parented to the application, so it is deleted here at once rather
        // than left unused until the application ends.
        delete traductor;
        return nullptr;
    }
    QCoreApplication::installTranslator(traductor);
    return traductor;
}
