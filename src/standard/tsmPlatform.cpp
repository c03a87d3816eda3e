/*
 * Resolves the folder the program keeps its files in and caches it behind a mutex, so every thread
 * sees the same folder until ReiniciarCarpetaPrograma clears the cache. Paths inside that folder
 * and the INI file's path are built from this one result.
 */
#include "tsmPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {
QMutex gMutex;
// Empty means not yet computed; guarded by gMutex.
QString gCarpeta;

bool EsCarpetaEscribible(const QString& carpeta)
{
    if (carpeta.isEmpty() || !QFileInfo(carpeta).isDir())
        return false;
    // The probe file is removed again when it is destroyed, so testing the folder leaves nothing
    // behind.
    QTemporaryFile prueba(carpeta + QStringLiteral("/.zel_escritura_XXXXXX"));
    return prueba.open();
}

QString CalcularCarpeta()
{
    // Order of preference: ZEL_HOME (created when missing), then the executable's folder when
    // writable, then the per-user data folder, with a fixed path under the home folder when Qt
    // gives none.
    const QString home = qEnvironmentVariable("ZEL_HOME");
    if (!home.isEmpty()) {
        QDir().mkpath(home);
        return QDir::cleanPath(QDir(home).absolutePath());
    }
    // applicationDirPath needs a QCoreApplication; without one this step is skipped.
    if (QCoreApplication::instance()) {
        const QString exe = QCoreApplication::applicationDirPath();
        if (EsCarpetaEscribible(exe))
            return QDir::cleanPath(exe);
    }
    QString datos = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (datos.isEmpty())
        datos = QDir::homePath() + QStringLiteral("/.local/share/TEZMO/ZEL");
    QDir().mkpath(datos);
    return QDir::cleanPath(datos);
}
} // namespace

QString ObtenerCarpetaPrograma()
{
    QMutexLocker lock(&gMutex);
    // Computed once, under the lock, so two threads cannot pick different folders.
    if (gCarpeta.isEmpty())
        gCarpeta = CalcularCarpeta();
    return gCarpeta;
}

void ReiniciarCarpetaPrograma()
{
    QMutexLocker lock(&gMutex);
    gCarpeta.clear();
}

QString RutaEnCarpetaPrograma(const QString& relativa, bool crearCarpeta)
{
    const QString ruta = QDir(ObtenerCarpetaPrograma()).filePath(relativa);
    if (crearCarpeta)
        QDir().mkpath(QFileInfo(ruta).absolutePath());
    return ruta;
}

QString ObtenerNombreProgramaSinExtension()
{
    return QStringLiteral("zel");
}

QString ObtenerArchivoINI()
{
    // Found as Windows finds it: "ZEL.INI" copied from there is the program's file.
    const QString nombre = ObtenerNombreProgramaSinExtension() + QStringLiteral(".ini");
    const QString ruta = RutaEnCarpetaPrograma(nombre);
    if (QFileInfo::exists(ruta))
        return ruta;
    const QDir carpeta(ObtenerCarpetaPrograma());
    // Only consulted when the lower-case name is missing, so "ZEL.INI" or "Zel.ini" is found on
    // case-sensitive file systems; entries are sorted by name, so the first match in that order
    // wins.
    for (const QString& e : carpeta.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (e.compare(nombre, Qt::CaseInsensitive) == 0)
            return carpeta.filePath(e);
    // Neither spelling exists: the lower-case path is returned so that a write creates it.
    return ruta;
}
