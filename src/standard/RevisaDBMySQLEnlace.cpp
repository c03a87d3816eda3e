#include "RevisaDBMySQLEnlace.h"

#include "ZelVersion.h"
#include "tsmPlatform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

namespace revisa {

namespace {
bool gTerminando = false;
}

bool ModoDebug()
{
    return false;
}

void EscribirLog(const QString& texto)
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
    f.write((ahora.toString(QStringLiteral("yyyy/MM/dd - hh:mm:ss.zzz")) + QStringLiteral(": ") +
             texto + QStringLiteral("\r\n"))
                .toUtf8());
}

QString NombreProducto()
{
    return QStringLiteral(ZEL_PRODUCT_NAME).toUpper();
}

QString VersionPrograma()
{
    return QStringLiteral(ZEL_VERSION);
}

int CompararVersiones(const QString& a0, const QString& b0, int partes)
{
    const QString a = a0.trimmed().toUpper(), b = b0.trimmed().toUpper();
    if (a == b)
        return 0;
    const QStringList pa = a.split(QLatin1Char('.')), pb = b.split(QLatin1Char('.'));
    int i = 0;
    int r = 0;
    static const QRegularExpression digitos(QStringLiteral("^\\d+$"));
    while (i < pa.size() && i < pb.size() && (partes == 0 || i < partes)) {
        if (digitos.match(pa[i]).hasMatch() && digitos.match(pb[i]).hasMatch())
            r = pa[i].toInt() - pb[i].toInt();
        else
            r = QString::compare(pa[i], pb[i]);
        ++i;
        if (r != 0)
            return r;
    }
    if (partes > 0 && i < partes) {
        if (i < pa.size())
            return 1;
        if (i < pb.size())
            return -1;
    }
    return 0;
}

QString TextoSQL(const QString& texto)
{
    QString r;
    r.reserve(texto.size() + 2);
    r += QLatin1Char('\'');
    for (QChar c : texto) {
        switch (c.unicode()) {
        case 0: r += QStringLiteral("\\0"); break;
        case '\n': r += QStringLiteral("\\n"); break;
        case '\r': r += QStringLiteral("\\r"); break;
        case 26: r += QStringLiteral("\\Z"); break;
        case '\\': r += QStringLiteral("\\\\"); break;
        case '\'': r += QStringLiteral("\\'"); break;
        case '"': r += QStringLiteral("\\\""); break;
        default: r += c;
        }
    }
    r += QLatin1Char('\'');
    return r;
}

QString ContrasenaMantenimiento()
{
    QSettings ini(ObtenerArchivoINI(), QSettings::IniFormat);
    return ini.value(QStringLiteral("DB/PASSWORD"), QStringLiteral("14abr63")).toString();
}

int PuertoServidor()
{
    QSettings ini(ObtenerArchivoINI(), QSettings::IniFormat);
    return ini.value(QStringLiteral("DB/PORT"), 3306).toInt();
}

bool AplicacionTerminando()
{
    return gTerminando;
}

void TerminarAplicacion()
{
    gTerminando = true;
    QCoreApplication::quit();
}

} // namespace revisa
