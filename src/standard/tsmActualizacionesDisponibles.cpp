/*
 * Collects, per program, the update files it still needs, turns them into the window's rows,
 * announces a newer main version once, and installs. AgregarPrograma must run first for each
 * program: it fills m_programas and m_archivos, which Filas, BuscarActualizaciones and Actualizar
 * only read. BuscarActualizaciones announces first and then filters today's rows. Actualizar
 * applies the updates program by program through AplicarActualizaciones, gathers their errors and
 * decides whether a restart notice is due. Every message goes through the TDialogos given at
 * construction.
 */
#include "tsmActualizacionesDisponibles.h"

#include "BaseVariables.h"
#include "TsmDBUtilsActividad.h"
#include "TsmStrings.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmIni.h"
#include "tsmUtils.h"

#include <QFileInfo>

#include <algorithm>

namespace {
// INI section and key that remember the last file version announced, so each newer version is told
// only once.
const QString SeccionINI = QStringLiteral("ACTUALIZACIONES");
const QString LlaveAvisada = QStringLiteral("ULTIMAVERSIONAVISADA");
} // namespace

void TActualizacionesDisponibles::AgregarPrograma(const QString& programa, int version,
                                                  const TInstalarArchivo& alInstalar)
{
    m_programas << TProgramaVersion{programa, version, alInstalar};
    TArchivosActualizacion lista;
    // This program's required files are appended to those of earlier calls, so m_archivos holds
    // the files of every program added, in order of addition.
    ObtenerActualizacionesRequeridas(m_dialogos, m_coneccion, programa, version, lista, m_tokens);
    m_archivos << lista;
}

bool TActualizacionesDisponibles::AvisarVersionMayor()
{
    TArchivosActualizacion lista;
    ObtenerMaxVersion(m_dialogos, QString(), QString(), lista);
    // Nothing is announced when no maximum version came back or the running major version already
    // reaches the first one listed; e.g. running 7 against a listed 7 returns false.
    if (lista.isEmpty() || ObtenerVersionMayor() >= lista.first().version)
        return false;
    const TArchivoActualizacion& mayor = lista.first();
    TArchivoIni ini;
    // Without a stored value, the text "-1" is compared instead.
    const QString avisada = ini.LeerTexto(SeccionINI, LlaveAvisada, QStringLiteral("-1"));
    try {
        // Zero or less means the listed file version is not above the one already announced, so it
        // was told before. A comparison that throws is logged silently and counts as nothing to
        // announce.
        if (CompararVersiones(mayor.versionarchivo, avisada, 4) <= 0)
            return false;
    } catch (const Exception& e) {
        LogSilentExcept(QStringLiteral("TFrmActualizaciones.BuscarActualizaciones"), e);
        return false;
    }
    m_dialogos.Mensaje(QStringLiteral("Está disponible la versión ") +
                           QString::number(mayor.version) + QStringLiteral(" de ") +
                           ObtenerNombreDelProducto() +
                           QStringLiteral(". Consulte a Tezmo las novedades de esta versión y la "
                                          "forma de obtenerla.") +
                           QStringLiteral(" Esta versión no puede actualizarse automáticamente ya "
                                          "que la versión actual es la ") +
                           QString::number(ObtenerVersionMayor()) + QStringLiteral("."),
                       TTipoMensaje::Informacion, mbOK);
    // Stored only after the message was shown, so the next call with the same version stops at the
    // comparison and returns false.
    ini.Escribir(SeccionINI, LlaveAvisada, mayor.versionarchivo);
    return true;
}

QList<TFilaActualizacion> TActualizacionesDisponibles::Filas(const QDate& fecha) const
{
    QList<TFilaActualizacion> filas;
    // A remembered file becomes a row only if PermitidaEnFecha accepts it for that date.
    for (const TArchivoActualizacion& a : m_archivos)
        if (PermitidaEnFecha(a, fecha))
            filas << TFilaActualizacion{a.archivo,      a.versionarchivo, a.fechaactualizacion,
                                        a.VersionLocal, a.FechaLocal,     a.notas};
    // Sorted by file name ignoring case; the stable sort keeps equal names, such as "a.dll" and
    // "A.DLL", in the order the programs were added.
    std::stable_sort(filas.begin(), filas.end(),
                     [](const TFilaActualizacion& x, const TFilaActualizacion& y) {
                         return x.Archivo.compare(y.Archivo, Qt::CaseInsensitive) < 0;
                     });
    return filas;
}

QList<TFilaActualizacion> TActualizacionesDisponibles::BuscarActualizaciones(bool decirSiNoHay)
{
    // Its result is not used here; the rows are listed whether or not a version was announced.
    AvisarVersionMayor();
    const QList<TFilaActualizacion> filas = Filas(QDate::currentDate());
    if (filas.isEmpty() && decirSiNoHay)
        m_dialogos.Mensaje(QStringLiteral("No hay actualizaciones disponibles."),
                           TTipoMensaje::Informacion, mbOK);
    return filas;
}

TActualizacionesDisponibles::TResultado
TActualizacionesDisponibles::Actualizar(const QList<TFilaActualizacion>& listados)
{
    // The activity entry is written only when a global connection exists, and it names the rows
    // passed in; those rows play no other part in the installation.
    if (ConeccionGlobal) {
        QStringList nombres;
        for (const TFilaActualizacion& f : listados)
            nombres << f.Archivo;
        RegistrarActividadSinFallar(ConeccionGlobal, QStringLiteral("Actualizar programas (") +
                                                         nombres.join(QLatin1Char(',')) +
                                                         QLatin1Char(')'));
    }
    TResultado r;
    // Only the file name of the updates executable is kept, to compare against each applied file's
    // name.
    const QString ejecutable = QFileInfo(EjecutableActualizaciones()).fileName();
    // Each program added through AgregarPrograma is updated with the version and installer it was
    // added with, in the order of addition.
    for (const TProgramaVersion& p : m_programas) {
        TArchivosActualizacion aplicados;
        AplicarActualizaciones(m_dialogos, m_coneccion, p.Instalar, p.Programa, aplicados, m_tokens,
                               p.Version);
        for (const TArchivoActualizacion& a : aplicados) {
            // Error texts of failed files are joined with CR LF, with no separator before the
            // first. A restart is asked for only by a file applied without errors whose name
            // matches the executable after toUpper ("prog.exe" matches "PROG.EXE").
            if (!a.Errores.isEmpty())
                r.Errores += (r.Errores.isEmpty() ? QString() : QStringLiteral("\r\n")) + a.Errores;
            else if (a.archivo.toUpper() == ejecutable.toUpper())
                r.Reiniciar = true;
        }
    }
    // Errors are logged and shown before the restart notice, so the user sees failures first.
    if (!r.Errores.isEmpty()) {
        WriteLog(QStringLiteral("Error al actualizar programas: ") + r.Errores);
        NotificarErrores(m_dialogos, r.Errores, QString(), QStringLiteral("Ver errores..."),
                         QStringLiteral("Se produjeron los siguientes errores:"));
    }
    if (r.Reiniciar)
        m_dialogos.Mensaje(QStringLiteral("Se ha actualizado el programa ") + ejecutable +
                               QStringLiteral(". Es necesario reiniciar el programa para que los "
                                              "cambios tengan efecto."),
                           TTipoMensaje::Informacion, mbOK);
    return r;
}
