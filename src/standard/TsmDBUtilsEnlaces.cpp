// Links of the database layer to the log, the SQL failure file and the progress window.

#include "TsmDBUtilsInterno.h"

#include "tsmExcepciones.h"
#include "tsmPlatform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QThread>

namespace zel::db {

namespace {
// Day log: LOGS/yyyy/MM/<program>_yyyyMMdd.log, CR LF lines.
void EscribirLineaDelDia(const QString& linea)
{
    const QDateTime ahora = QDateTime::currentDateTime();
    const QString ruta = RutaEnCarpetaPrograma(
        QStringLiteral("LOGS/%1/%2_%3.log")
            .arg(ahora.toString(QStringLiteral("yyyy/MM")), ObtenerNombreProgramaSinExtension(),
                 ahora.toString(QStringLiteral("yyyyMMdd"))),
        true);
    QFile f(ruta);
    if (!f.open(QIODevice::Append))
        return;
    QString texto = ahora.toString(QStringLiteral("yyyy/MM/dd - hh:mm:ss.zzz")) +
                    QStringLiteral(": ") + linea;
    if (QCoreApplication::instance() && QThread::currentThread() != qApp->thread()) {
        const QString id = QString::number(quintptr(QThread::currentThreadId()));
        texto += QStringLiteral(" (Thread ID: %1) (ThreadID: %1)").arg(id);
    }
    f.write((texto + QStringLiteral("\r\n")).toUtf8());
}
} // namespace

void Log(const QString& linea, bool soloDebug)
{
    if (soloDebug && !ModoDebug())
        return;
    EscribirLineaDelDia(linea);
}

bool ModoDebug()
{
    return false;
}

void GuardarArchivoErrorSQL(const Exception& e, const QString& sql)
{
    try {
        const QString ruta = RutaEnCarpetaPrograma(
            QStringLiteral("DEBUG/SQLERROR_") +
                QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss.zzz")) +
                QStringLiteral(".txt"),
            true);
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EInOutError(QStringLiteral("No se pudo escribir el archivo %1: %2")
                                  .arg(ruta, f.errorString()));
        const QString texto = sql + QStringLiteral("\r\n\r\nExceptionClass: ") + e.ClassName() +
                              QStringLiteral("\r\nExceptionMessage: ") + e.Message() +
                              QStringLiteral("\r\n");
        if (f.write(texto.toUtf8()) < 0)
            throw EInOutError(QStringLiteral("No se pudo escribir el archivo %1: %2")
                                  .arg(ruta, f.errorString()));
    } catch (const std::exception& falla) {
        LogSilencioso(QStringLiteral("TsmDBUtils.SaveSQLErrorFile"), falla);
    }
}

void LogSilencioso(const QString& rutina, const std::exception& e)
{
    Log(QStringLiteral("Silent except: ") + rutina + QStringLiteral(" -> ") +
        ClaseDeExcepcion(e) + QStringLiteral(": ") + MensajeDeExcepcion(e));
}

TNivelProgreso::TNivelProgreso(bool mostrar, int maximo, const QString& texto)
{
    // Progress window link (AgregarProgress with `maximo`, `texto`, 3 bars, no "Cancelar",
    // caption "Por favor espere ..."): not linked yet, so no level is added.
    m_activo = false;
}

TNivelProgreso::~TNivelProgreso()
{
    // QuitarProgress when a level was added.
}

void TNivelProgreso::Avanzar(int paso)
{
    // AvanzarProgress(paso) when a level was added.
}

bool EstaEnListaDeNombres(const QString& nombre, const QString& lista)
{
    const QStringList partes = lista.split(QLatin1Char(','));
    for (const QString& p : partes)
        if (p.trimmed().compare(nombre, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace zel::db
