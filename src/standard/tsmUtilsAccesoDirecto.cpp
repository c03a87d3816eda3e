/*
 * Writes a desktop launcher (a `.desktop` text file) that opens the given file, named after that
 * file. It goes into the given folder, or the user's desktop when none is given, and returns false
 * without writing if such a launcher already exists. The text goes through TEscrituraSegura: it is
 * written, its temporary copy is made executable, and then it is confirmed, so the launcher
 * appears with its permissions already set.
 */
#include "tsmUtils.h"

#include "tsmEscrituraSegura.h"

#include <QFile>
#include <QFileInfo>

bool CrearAccesoDirecto(const QString& archivo, const QString& carpetaEscritorio)
{
    const QString carpeta =
        carpetaEscritorio.isEmpty() ? ObtenerCarpetaEscritorio() : carpetaEscritorio;
    const QFileInfo fi(archivo);
    const QString lanzador = (carpeta.endsWith(u'/') ? carpeta : carpeta + u'/') + fi.fileName() +
                             QStringLiteral(".desktop");
    if (QFileInfo::exists(lanzador))
        return false;
    // Exec: the path quoted, with ", `, $ and \ escaped; then \ escaped again for the string.
    QString exec = fi.absoluteFilePath();
    // Backslash goes first, so the backslashes added for the other characters are not doubled
    // again by this loop. For example, `/a/$b` becomes `"/a/\$b"` here, and the next step turns it
    // into `"/a/\\$b"`.
    for (const char* c : {"\\", "\"", "`", "$"})
        exec.replace(QLatin1String(c), QStringLiteral("\\") + QLatin1String(c));
    exec = QLatin1Char('"') + exec + QLatin1Char('"');
    exec.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    // Name and Path are unquoted values, so only backslash and line breaks are escaped, so that a
    // file name cannot add lines to the entry.
    auto valor = [](QString v) {
        return v.replace(QLatin1String("\\"), QLatin1String("\\\\"))
            .replace(QLatin1Char('\n'), QLatin1String("\\n"))
            .replace(QLatin1Char('\r'), QLatin1String("\\r"));
    };
    const QString texto = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\nName=") +
                          valor(fi.fileName()) + QStringLiteral("\nExec=") + exec +
                          QStringLiteral("\nPath=") + valor(fi.absolutePath()) +
                          QStringLiteral("\nTerminal=false\n");
    TEscrituraSegura escritor(lanzador);
    escritor.Escribir(texto.toUtf8());
    // Desktops run only launchers marked executable.
    QFile::setPermissions(escritor.RutaTemporal(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                              QFileDevice::ReadOther | QFileDevice::ExeOther);
    escritor.Confirmar();
    return true;
}
