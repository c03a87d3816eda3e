#include "InicioZEL.h"

#include "BaseVariables.h"
#include "TsmDBUtils.h"
#include "TsmDBUtilsRespaldo.h"
#include "TsmStrings.h"
#include "ZELUtils.h"
#include "tsmDebugUtils.h"
#include "tsmMD5.h"
#include "tsmPlatform.h"
#include "tsmRegistro.h"
#include "tsmUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

QString SQLEstaciones()
{
    return QStringLiteral("SELECT * FROM ESTACIONES ORDER BY SIGLAS");
}

TEstadoRespaldo EstadoDeRespaldo(const QDateTime& ultimo, const QDate& hoy)
{
    if (!ultimo.isValid())
        return TEstadoRespaldo::Rojo;
    const qint64 dias = ultimo.date().daysTo(hoy);
    if (dias <= 1)
        return TEstadoRespaldo::Verde;
    return dias == 2 ? TEstadoRespaldo::Amarillo : TEstadoRespaldo::Rojo;
}

QString TextoDeRespaldo(const QDateTime& ultimo)
{
    return ultimo.isValid() ? ultimo.toString(QStringLiteral("dd/MM/yyyy hh:mm"))
                            : QStringLiteral("N/A");
}

bool RequiereAvisoSemanal(const QDateTime& ultimo, const QDateTime& ahora)
{
    if (IsDebugMode())
        return false;
    return !ultimo.isValid() || ahora > ultimo.addDays(7);
}

QString AvisoRespaldoSemanal()
{
    return QStringLiteral("Hace más de una semana que no realiza un respaldo.\r\nPor favor realice "
                          "un respaldolo más pronto posible.");
}

QString LlaveRegistroEstacion(const QString& siglas)
{
    return QStringLiteral("TEZMO\\") + ObtenerNombreDelProducto() + u'\\' + siglas.toUpper();
}

QString RutaRespaldoPorOmision(const QString& siglas)
{
    return QDir::homePath() + QStringLiteral("/Respaldos ZEL/") + siglas;
}

namespace {
QString SinSeparadorFinal(QString ruta)
{
    while (ruta.size() > 1 && (ruta.endsWith(u'/') || ruta.endsWith(u'\\')))
        ruta.chop(1);
    return ruta;
}
} // namespace

TRespaldoAutomatico LeerRespaldoAutomatico(const QString& siglas)
{
    const TRegistro r(LlaveRegistroEstacion(siglas) + QStringLiteral("\\RESPALDOAUTOMATICO"));
    TRespaldoAutomatico a;
    a.Ruta = SinSeparadorFinal(r.LeerTexto(QStringLiteral("RUTA"), RutaRespaldoPorOmision(siglas)));
    a.Activo = r.LeerBooleano(QStringLiteral("AUTO"), true);
    if (ExisteParametro(QStringLiteral("RESPALDAR")))
        a.Activo = true;
    if (ExisteParametro(QStringLiteral("NORESPALDAR")))
        a.Activo = false;
    return a;
}

void GuardarRespaldoAutomatico(const QString& siglas, const QString& ruta, bool activo)
{
    TRegistro r(LlaveRegistroEstacion(siglas) + QStringLiteral("\\RESPALDOAUTOMATICO"));
    r.Escribir(QStringLiteral("RUTA"), ruta);
    r.Escribir(QStringLiteral("AUTO"), activo);
}

QString ArchivoRespaldoAutomatico(const QString& ruta, const QString& siglas, const QDate& hoy)
{
    return SinSeparadorFinal(ruta) + u'/' + siglas + u'_' +
           hoy.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".q3b");
}

QString NombreRespaldoManual(const QString& bd, const QDate& hoy)
{
    return QStringLiteral("ZEL v") + ObtenerVersion() + QStringLiteral(" - ") + bd + u'-' +
           hoy.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".qb7");
}

bool EsArchivoDeRespaldo(const QString& archivo)
{
    const QString ext = QFileInfo(archivo).suffix().toUpper();
    return ext == QLatin1String("Q3B") || ext == QLatin1String("QB7");
}

namespace {
QDate FechaDeTexto(const QString& ocho)
{
    static const QRegularExpression digitos(QStringLiteral("^\\d{8}$"));
    if (!digitos.match(ocho).hasMatch())
        return {};
    return QDate(ocho.left(4).toInt(), ocho.mid(4, 2).toInt(), ocho.mid(6, 2).toInt());
}
} // namespace

bool DebeBorrarRespaldoViejo(const QString& archivo, const QDate& hoy)
{
    const QString base = QFileInfo(archivo).completeBaseName();
    QDate fecha = FechaDeTexto(base.left(8));
    if (!fecha.isValid()) {
        const int guion = base.lastIndexOf(u'_');
        if (guion >= 0)
            fecha = FechaDeTexto(base.mid(guion + 1));
    }
    return fecha.isValid() && fecha < hoy.addDays(-15);
}

QStringList BorrarRespaldosViejos(const QString& carpeta, const QDate& hoy)
{
    QStringList borrados;
    if (carpeta.isEmpty() || !QFileInfo(carpeta).isDir())
        return borrados;
    BuscarArchivos(carpeta, QStringLiteral(".qbk;.q3b"), true, [&](const QString& ruta) {
        if (DebeBorrarRespaldoViejo(ruta, hoy) && QFile::remove(ruta))
            borrados << ruta;
    });
    return borrados;
}

int ImportarEstacionesIni(TZConnection* dbEstaciones, const QString& archivo)
{
    if (!QFileInfo::exists(archivo))
        return 0;
    const TIniLegado ini = LeerIniLegado(archivo);
    QStringList secciones = ini.keys();
    secciones.removeAll(QString());
    std::sort(secciones.begin(), secciones.end());
    int agregadas = 0;
    for (const QString& siglas : secciones) {
        // A broadcaster already listed keeps its row: Siglas are unique.
        if (ObtenerEnteroSQL(
                dbEstaciones,
                QStringLiteral("SELECT COUNT(*) AS N FROM Estaciones WHERE Siglas = ") +
                    TextoSQL(siglas),
                QStringLiteral("N")) > 0)
            continue;
        const auto& s = ini[siglas];
        const QString nombre = s.value(QStringLiteral("NOMBRE"));
        const QString computadora =
            s.value(QStringLiteral("COMPUTADORA"), QStringLiteral("localhost"));
        const QString bd = s.value(QStringLiteral("BD"), QStringLiteral("ZEL_") + siglas);
        const QDate respaldo = QDate::fromString(s.value(QStringLiteral("LASTBACKUP")).trimmed(),
                                                 QStringLiteral("dd/MM/yyyy"));
        TTSMZQuery q(dbEstaciones);
        q.SetSQL(QStringLiteral("INSERT INTO Estaciones (Siglas, Nombre, Computadora, BD, "
                                "LastBackup) VALUES (?, ?, ?, ?, ?)"));
        q.ExecSQL({siglas, nombre, computadora, bd,
                   respaldo.isValid() ? QVariant(respaldo.startOfDay()) : QVariant()});
        ++agregadas;
    }
    QFile::remove(archivo);
    return agregadas;
}

QString ListaDeSiglas(TZConnection* dbEstaciones)
{
    return ObtenerValorSQL(dbEstaciones,
                           QStringLiteral("SELECT GROUP_CONCAT(DISTINCT Siglas ORDER BY Siglas) as "
                                          "Siglas FROM Estaciones"),
                           QStringLiteral("Siglas"), QString())
        .toString();
}

QString BDPorOmision(const QString& siglas)
{
    return QStringLiteral("ZEL_") + siglas.trimmed().toUpper();
}

QStringList ValidarEstacion(const QString& siglas, const QString& nombre,
                            const QString& computadora, const QString& bd)
{
    QStringList errores;
    if (siglas.trimmed().isEmpty())
        errores << QStringLiteral("No se han definido las siglas de la estación");
    if (nombre.trimmed().isEmpty())
        errores << QStringLiteral("No se han definido el nombre de la estación");
    if (computadora.trimmed().isEmpty())
        errores << QStringLiteral("No se han definido el nombre de la computadora de la base de "
                                  "datos");
    if (bd.trimmed().isEmpty())
        errores << QStringLiteral("No se han definido el nombre de la base de datos");
    else if (!EsIdentificadorSQLValido(bd.trimmed()))
        errores << QStringLiteral("El nombre de la base de datos \"%1\" no es válido").arg(bd);
    return errores;
}

bool RequiereContrasenaDeEdicion(bool editando, const QString& computadoraCargada,
                                 const QString& bdCargada, const QString& computadora,
                                 const QString& bd)
{
    return editando && (computadora != computadoraCargada || bd != bdCargada);
}

bool ContrasenaDeEdicionValida(const QString& texto)
{
    return !texto.isEmpty() && texto == PasswordBD();
}

QString MensajeNoSePuedeBorrarEstacion()
{
    return QStringLiteral("No es posible borrar una estación desde el programa. Para borrar una "
                          "estación comuníquese con Tezmo.");
}

TRespaldosInicio& RespaldosInicio()
{
    static TRespaldosInicio r{
        [](const QString& host, const QString& bd, const QString& archivo, bool borrar,
           bool regenerar) { return RespaldarBD(host, bd, archivo, borrar, regenerar); },
        [](const QString& host, const QString& bd, const QString& archivo,
           const TContextoTrabajo& contexto) {
            return RestaurarBD(host, bd, archivo, {}, contexto);
        }};
    return r;
}

TContextoTrabajo ContextoDeAvance(const std::function<void(int, int)>& avance)
{
    TContextoTrabajo contexto;
    contexto.progreso =
        ProgresoEnMemoria([avance](const TEstadoNivelTrabajo& n) { avance(n.posicion, n.maximo); });
    return contexto;
}

bool UsuarioPuedeRestaurar(const QString& host, const QString& bd, const QString& login,
                           const QString& password)
{
    if (login.isEmpty())
        return false;
    std::unique_ptr<TZConnection> c =
        NuevaConeccion(host, ValidarIdentificadorSQL(bd), UsuarioBD(), PasswordBD());
    if (!c)
        return false;
    return ObtenerEnteroSQL(c.get(),
                            QStringLiteral("SELECT COUNT(*) AS Cuenta FROM UsuariosZel WHERE "
                                           "Login = ") +
                                TextoSQL(login) + QStringLiteral(" AND Password = ") +
                                TextoSQL(CalcularMD5(password)) +
                                QStringLiteral(" AND IFNULL(pRespaldos, 0) = 1"),
                            QStringLiteral("Cuenta"), 0) > 0;
}
