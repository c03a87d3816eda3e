// TdmZEL: connections, start-up, the rows every broadcaster needs, settings.

#include "ZELdm.h"

#include "CandidatasZEL.h"
#include "EstructuraBDZel.h"
#include "TsmNetshare.h"
#include "UDPIDAnswer.h"
#include "ZELUtils.h"
#include "ZELdmInterno.h"
#include "tsmCodec1252.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmIni.h"
#include "tsmPlatform.h"
#include "tsmRegistro.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

using namespace zdm;

TdmZEL* dmZEL = nullptr;
QString EstacionActual;

namespace {

// The floating message shown while a broadcaster is opened.
class TMensajeFlotante
{
public:
    explicit TMensajeFlotante(TVentanasZEL* v)
        : m_v(v)
    {}
    ~TMensajeFlotante()
    {
        if (m_v)
            m_v->CerrarMensajeFlotante();
    }
    void Mostrar(const QString& texto)
    {
        if (m_v)
            m_v->MostrarMensajeFlotante(texto);
    }

private:
    TVentanasZEL* m_v;
};

// The account created when nobody may manage users. Its login and password are settings of the
// INI file (section USUARIOS), with the program's traditional values as defaults.
QString LoginInicial()
{
    return TArchivoIni().LeerTexto(QStringLiteral("USUARIOS"), QStringLiteral("LOGININICIAL"),
                                   QStringLiteral("qorvu"));
}
QString PasswordInicial()
{
    return TArchivoIni().LeerTexto(QStringLiteral("USUARIOS"), QStringLiteral("PASSWORDINICIAL"),
                                   QStringLiteral("qorvu"));
}

// The name of the account created when nobody may manage users: "Administrador de ZEL", or the
// first of "Administrador de ZEL (2)", "(3)" ... that no user has (the default account of an
// earlier start keeps its name after its login and rights were changed). Names are compared by
// the server, as the table's unique key compares them.
QString NombreLibreDeAdministrador(TZConnection* s)
{
    const QString base = QStringLiteral("Administrador de ZEL");
    for (int n = 1;; ++n) {
        const QString nombre = n == 1 ? base : base + QStringLiteral(" (%1)").arg(n);
        if (!ExisteFilaSQL(s, QStringLiteral("SELECT ID FROM UsuariosZEL WHERE Nombre = ") +
                                  TextoSQL(nombre)))
            return nombre;
    }
}

} // namespace

TdmZEL::TdmZEL()
    : m_modulo(std::make_unique<QObject>())
    , m_dbZEL(std::make_unique<TZConnection>(m_modulo.get()))
    , m_dbEstaciones(std::make_unique<TZConnection>(m_modulo.get()))
    , m_qryUsuarioActual(std::make_unique<TTSMZQuery>(m_dbZEL.get(), m_modulo.get()))
    , m_tblConfiguracion(std::make_unique<TTSMZQuery>(m_dbZEL.get(), m_modulo.get()))
    , m_candidatas(std::make_unique<TCacheCandidatas>(m_dbZEL.get()))
{
    m_modulo->setObjectName(QStringLiteral("dmZEL"));
    m_dbZEL->setObjectName(QStringLiteral("dbZEL"));
    m_dbEstaciones->setObjectName(QStringLiteral("dbEstaciones"));
    m_qryUsuarioActual->SetName(QStringLiteral("qryUsuarioActual"));
    m_tblConfiguracion->SetName(QStringLiteral("tblConfiguracion"));
    m_tblConfiguracion->SetSQL(QStringLiteral("SELECT * FROM configuracion"));
    for (TZConnection* c : {m_dbZEL.get(), m_dbEstaciones.get()}) {
        c->SetUser(UsuarioBD());
        c->SetPassword(PasswordBD());
    }
    m_dbZEL->SetHostName(QStringLiteral("localhost"));
    dmZEL = this;
    // Windows' work runs as the logged-in user on this computer.
    EstablecerIdentidadDeTrabajo([]() -> std::optional<TIdentidadTrabajo> {
        if (!dmZEL)
            return std::nullopt;
        return dmZEL->IdentidadActual();
    });
}

TdmZEL::~TdmZEL()
{
    try {
        GuardarConfiguracion();
    } catch (const std::exception&) {
        // Settings that can't be saved at the end of the run are not worth a crash.
    }
    m_candidatas->OlvidarTodas();
    if (ConeccionGlobal == m_dbZEL.get())
        ConeccionGlobal = nullptr;
    if (dmZEL == this)
        dmZEL = nullptr;
}

void TdmZEL::DataModuleCreate(TDialogos& dialogos)
{
    AsignarConexionPredeterminada();
    ConectarCatalogoDeEstaciones(dialogos);
    m_candidatas->OlvidarTodas();
}

void TdmZEL::AsignarConexionPredeterminada()
{
    ConeccionGlobal = m_dbZEL.get();
}

void TdmZEL::ConectarCatalogoDeEstaciones(TDialogos& dialogos)
{
    QString host;
    {
        TArchivoIni ini;
        if (!ini.Existe(QStringLiteral("DB"), QStringLiteral("HOST"))) {
            ini.Escribir(QStringLiteral("DB"), QStringLiteral("HOST"), QStringLiteral("localhost"));
            ini.Sincronizar();
        }
        host = ini.LeerTexto(QStringLiteral("DB"), QStringLiteral("HOST"),
                             QStringLiteral("localhost"));
    }
    RevisarCatalogoDeEstaciones(dialogos, host);
    m_dbEstaciones->Disconnect();
    m_dbEstaciones->SetDatabase(BDCatalogoDeEstaciones());
    m_dbEstaciones->SetHostName(host);
    m_dbEstaciones->Connect();
}

bool TdmZEL::ConectarEstacion(TDialogos& dialogos, const QString& bd)
{
    const QString host = m_dbZEL->HostName();
    // The maintenance, the structure check and the rows every broadcaster needs run on one
    // computer at a time: a second one opening the same broadcaster waits, then finds them done
    // (the check takes the same lock; in this thread it adds nothing).
    TRevisionExclusivaBD exclusiva(host, bd);
    if (DarMantenimientoADB(dialogos, host, bd, UsuarioBD(), QString(), PasswordBD()) == 2)
        throw EAbort(QStringLiteral("No fué posible dar mantenimiento a la base de datos ") + bd +
                     QStringLiteral(" en ") + host);

    BDUDPID = host + u':' + bd;
    m_candidatas->OlvidarTodas();

    TMensajeFlotante mensaje(m_ventanas);
    ReiniciarVersionDB();
    mensaje.Mostrar(QStringLiteral("Revisando estructura de base de datos ..."));
    m_dbZEL->Disconnect();
    m_dbZEL->SetDatabase(bd);
    if (!RevisarEstructuraBDZel(dialogos, host, bd, false))
        throw EAbort(QString()); // the version gate refused this program and said so
    mensaje.Mostrar(QStringLiteral("Cargando base de datos ..."));
    try {
        m_dbZEL->Connect();
    } catch (const EDatabaseError& e) {
        WriteLog(QStringLiteral("TdmZEL.ConectarEstacion: ") + e.Message());
        return false;
    }
    if (!m_dbZEL->Connected())
        return false;
    dbZELAfterConnect();
    if (ObtenerEnteroSQL(m_dbZEL.get(),
                         QStringLiteral("select count(*) as cuenta from configzelkestro"),
                         QStringLiteral("cuenta")) == 0)
        ::EjecutarSQL(m_dbZEL.get(), QStringLiteral("INSERT INTO ConfigZELKestro (ID) Values(1)"));
    AplicarCambiosDeCategoria();
    return true;
}

void TdmZEL::dbZELAfterConnect()
{
    TZConnection* s = m_dbZEL.get();
    TMensajeFlotante mensaje(m_ventanas);
    TGuardaCursorEspera cursor;

    // The module's datasets opened anew at every connection, to the database connected now (the
    // current user's row waits for the login).
    for (TTSMZQuery* q : {m_tblConfiguracion.get()}) {
        mensaje.Mostrar(QStringLiteral("Cargando base de datos: Abriendo tabla ") + q->Name() +
                        QStringLiteral(" ..."));
        q->Close();
        q->Open();
    }

    // asignacion: the 168 (Dia, Hora) rows; existing rows are never touched.
    if (ObtenerEnteroSQL(s, QStringLiteral("SELECT COUNT(*) AS cuenta FROM Asignacion"),
                         QStringLiteral("cuenta")) != 168) {
        mensaje.Mostrar(
            QStringLiteral("Cargando base de datos: Corrigiendo tabla de asignación ..."));
        QSet<int> existentes;
        auto q = ::AbrirQry(s, QStringLiteral("SELECT Dia, Hora FROM Asignacion"));
        for (; !q->Eof(); q->Next())
            if (!q->Value(0).isNull() && !q->Value(1).isNull())
                existentes.insert(q->Value(0).toInt() * 24 + q->Value(1).toInt());
        QStringList faltantes;
        for (int dia = 0; dia <= 6; ++dia)
            for (int hora = 0; hora <= 23; ++hora)
                if (!existentes.contains(dia * 24 + hora))
                    faltantes << QStringLiteral("(%1, %2)").arg(dia).arg(hora);
        if (!faltantes.isEmpty())
            ::EjecutarSQL(s, QStringLiteral("INSERT INTO Asignacion (Dia, Hora) VALUES ") +
                                 faltantes.join(QStringLiteral(", ")));
    }

    // A user who may manage users must exist.
    mensaje.Mostrar(QStringLiteral("Cargando base de datos: Revisando usuarios ..."));
    if (::AbrirQry(s, QStringLiteral("SELECT * FROM UsuariosZEL WHERE pUsuarios = 1"))->Eof()) {
        const QString login = LoginInicial();
        auto q = ::AbrirQry(s, QStringLiteral("SELECT * FROM UsuariosZEL WHERE Login = ") +
                                   TextoSQL(login));
        if (!q->Eof()) {
            ::EjecutarSQL(s, QStringLiteral("UPDATE UsuariosZEL SET pUsuarios = 1 WHERE ID = ") +
                                 q->FieldByName(QStringLiteral("ID")).AsVariant().toString());
        } else {
            QStringList columnas{QStringLiteral("Nombre"), QStringLiteral("Login"),
                                 QStringLiteral("Password")};
            QStringList valores{TextoSQL(NombreLibreDeAdministrador(s)), TextoSQL(login),
                                TextoSQL(CalcularMD5(PasswordInicial()))};
            for (int i = 0; i < q->FieldCount(); ++i) {
                const QString campo = q->FieldDef(i).Name;
                if (campo.startsWith(QLatin1Char('p'), Qt::CaseInsensitive) &&
                    campo.compare(QLatin1String("Password"), Qt::CaseInsensitive) != 0) {
                    columnas << QLatin1Char('`') + campo + QLatin1Char('`');
                    valores << QStringLiteral("1");
                }
            }
            ::EjecutarSQL(s, QStringLiteral("INSERT INTO UsuariosZEL (") +
                                 columnas.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                                 valores.join(QLatin1Char(',')) + QLatin1Char(')'));
        }
    }

    if (::AbrirQry(s, QStringLiteral("Select * from configuracion"))->Eof()) {
        ::EjecutarSQL(s, QStringLiteral("INSERT INTO configuracion () VALUES ()"));
        m_tblConfiguracion->Close();
        m_tblConfiguracion->Open();
    }
}

void TdmZEL::AplicarCambiosDeCategoria()
{
    TZConnection* s = m_dbZEL.get();
    EjecutarSQL(QStringLiteral("DELETE FROM AudioCategorias WHERE (CambiarCategoria = 1) AND "
                               "(DATE(CambiarCategoriaFecha) <= DATE(NOW())) AND "
                               "(CambiarCategoriaID_Categoria IS NULL)"),
                {}, s);
    EjecutarSQL(QStringLiteral("UPDATE AudioCategorias SET\n"
                               "ID_Categoria = CambiarCategoriaID_Categoria,\n"
                               "Fecha = DATE(NOW()),\n"
                               "CambiarCategoria = 0,\n"
                               "CambiarCategoriaFecha = NULL,\n"
                               "CambiarCategoriaID_Categoria = NULL\n"
                               "WHERE (CambiarCategoria = 1) AND (DATE(CambiarCategoriaFecha) <= "
                               "DATE(NOW())) AND (NOT CambiarCategoriaID_Categoria IS NULL)"),
                {}, s);
    EjecutarSQL(QStringLiteral("DELETE pa\nFROM PaquetesAudio pa\n"
                               "INNER JOIN Paquetes p ON p.ID = pa.ID_Paquete\n"
                               "LEFT JOIN AudioCategorias ac ON ac.ID_Audio = pa.ID_Audio AND "
                               "ac.ID_Categoria = p.ID_Categoria\nWHERE ac.ID IS NULL"),
                {}, s);
}

void TdmZEL::MigrarIniDeEstacion(TDialogos& dialogos)
{
    // Found as Windows finds it, without regard to case; Siglas that would name a file
    // elsewhere name none.
    if (EstacionActual.isEmpty() || EstacionActual.contains(QLatin1Char('/')) ||
        EstacionActual.contains(QLatin1Char('\\')))
        return;
    const QString ruta = EntradaSinDistinguirMayusculas(
        ObtenerCarpetaPrograma(), QStringLiteral("ZEL_") + EstacionActual + QStringLiteral(".ini"));
    if (!QFileInfo(ruta).isFile())
        return;
    // A file imported before that could not be deleted is not imported again over what the
    // broadcaster holds now, while it stays as it was; deleting it is tried again.
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly)) {
        dialogos.Mensaje(QStringLiteral("No fué posible leer el archivo ") +
                             QDir::toNativeSeparators(ruta) + QStringLiteral(" (") +
                             archivo.errorString() + QStringLiteral("); no se importó."),
                         TTipoMensaje::Advertencia, mbOK);
        return;
    }
    const QString huella = QString::fromLatin1(
        QCryptographicHash::hash(archivo.readAll(), QCryptographicHash::Md5).toHex());
    archivo.close();
    TRegistro importado(ClaveRegistroConfiguracion(EstacionActual) +
                        QStringLiteral("\\INIESTACION"));
    if (importado.LeerTexto(QStringLiteral("IMPORTADO")) == huella) {
        // Gone at last: a file put there later is a new one, imported.
        if (archivo.remove()) {
            importado.BorrarValor(QStringLiteral("IMPORTADO"));
            importado.Sincronizar();
        }
        return;
    }
    const TIniLegado ini = LeerIniLegado(ruta);
    const auto texto = [&](const char* seccion, const char* clave, const char* omision) {
        return TextoSQL(LeerTexto(ini, seccion, clave, QString::fromLatin1(omision)));
    };
    const QString puertoTexto =
        LeerTexto(ini, "CONFIG_KESTRO", "ENVIARPUERTO", QStringLiteral("6001"));
    bool ok = false;
    const int puerto = puertoTexto.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'") + puertoTexto +
                            QStringLiteral("' no es un valor entero válido"));
    const QString sep = QStringLiteral(",\n");
    const QString sql =
        QStringLiteral("UPDATE ConfigZELKestro SET\n") + QStringLiteral("ENVIARCOMPUTADORA = ") +
        texto("CONFIG_KESTRO", "ENVIARCOMPUTADORA", "") + sep + QStringLiteral("ENVIARDB = ") +
        texto("CONFIG_KESTRO", "ENVIARDB", "Kestro") + sep + QStringLiteral("ENVIARCARPETA = ") +
        texto("CONFIG_KESTRO", "ENVIARCARPETA", "Audio") + sep +
        QStringLiteral("ENVIARRESPALDO = ") + texto("CONFIG_KESTRO", "ENVIARRESPALDO", "") + sep +
        QStringLiteral("RESPALDODB = ") + texto("CONFIG_KESTRO", "RESPALDODB", "Kestro") + sep +
        QStringLiteral("RESPALDOCARPETA = ") + texto("CONFIG_KESTRO", "RESPALDOCARPETA", "Audio") +
        sep + QStringLiteral("ENVIARCARPETA7ZIP = ") +
        texto("CONFIG_KESTRO", "ENVIARCARPETA7ZIP", "") + sep + QStringLiteral("VERSIONKESTRO = ") +
        QString::number(LeerEnteroIni(ini, "CONFIG_KESTRO", "VERSIONKESTRO", 12)) + sep +
        QStringLiteral("ENVIARPUERTO = ") + QString::number(puerto) + sep +
        QStringLiteral("DURACIONCOMERCIALES = ") +
        QString::number(LeerEnteroIni(ini, "Comerciales", "Duracion", 120)) + sep +
        QStringLiteral("DIASMANTENERPROGRAMACION = ") +
        QString::number(LeerEnteroIni(ini, "Programaciones", "Mantener", 0)) + sep +
        QStringLiteral("ULTIMACLAVE = ") + texto("CLAVE", "ULTIMACLAVE", "00001");
    EjecutarSQL(sql);
    if (archivo.remove())
        return;
    importado.Escribir(QStringLiteral("IMPORTADO"), huella);
    importado.Sincronizar();
    dialogos.Mensaje(QStringLiteral("Los ajustes del archivo ") + QDir::toNativeSeparators(ruta) +
                         QStringLiteral(" se importaron, pero no fué posible borrarlo (") +
                         archivo.errorString() +
                         QStringLiteral(").\r\nMientras no cambie no se volverá a importar; "
                                        "bórrelo para que no quede."),
                     TTipoMensaje::Advertencia, mbOK);
}

void TdmZEL::CargarConfiguracion()
{
    // Every value is read before any is taken: a read that fails leaves the broadcaster without
    // settings of its own, so nothing held from the one before is saved into it.
    const QString estacion = SubLlaveRegistro;
    const QString clave = ClaveRegistroConfiguracion(estacion);
    const bool separar = TRegistro(clave + QStringLiteral("\\Reportes"))
                             .LeerBooleano(QStringLiteral("SepararCategorias"), true);
    const int tamano = TRegistro(clave + QStringLiteral("\\CONFVISUAL"))
                           .LeerEntero(QStringLiteral("FONTSIZE"), 10);
    // A value the table does not hold (no row, NULL) takes its default, which stays unwritten
    // until it is changed here.
    const QVariant comerciales = ObtenerValorSQL(
        m_dbZEL.get(), QStringLiteral("SELECT DURACIONCOMERCIALES FROM ConfigZELKestro LIMIT 1"),
        QStringLiteral("DURACIONCOMERCIALES"));
    const QVariant dias = ObtenerValorSQL(
        m_dbZEL.get(),
        QStringLiteral("SELECT DIASMANTENERPROGRAMACION FROM ConfigZELKestro LIMIT 1"),
        QStringLiteral("DIASMANTENERPROGRAMACION"));
    SepararCategorias = separar;
    DuracionComerciales = m_comercialesTomados = comerciales.isNull() ? 120 : comerciales.toInt();
    DiasMantenerProgramacion = m_diasTomados = dias.isNull() ? 60 : dias.toInt();
    m_estacionConfiguracion = estacion;
    AsignarTamanoDeLetra(tamano);
}

void TdmZEL::GuardarConfiguracionEnRegistro()
{
    if (!m_estacionConfiguracion)
        return;
    const QString clave = ClaveRegistroConfiguracion(*m_estacionConfiguracion);
    TRegistro reportes(clave + QStringLiteral("\\Reportes"));
    reportes.Escribir(QStringLiteral("SepararCategorias"), SepararCategorias);
    reportes.Sincronizar();
    TRegistro visual(clave + QStringLiteral("\\CONFVISUAL"));
    visual.Escribir(QStringLiteral("FONTSIZE"), TamanoDeLetra);
    visual.Sincronizar();
}

void TdmZEL::GuardarConfiguracion()
{
    if (!m_estacionConfiguracion)
        return;
    GuardarConfiguracionEnRegistro();
    QStringList cambios;
    if (DuracionComerciales != m_comercialesTomados)
        cambios << QStringLiteral("DURACIONCOMERCIALES = %1").arg(DuracionComerciales);
    if (DiasMantenerProgramacion != m_diasTomados)
        cambios << QStringLiteral("DIASMANTENERPROGRAMACION = %1").arg(DiasMantenerProgramacion);
    if (cambios.isEmpty() || !m_dbZEL->Connected() || m_dbZEL->Database().isEmpty())
        return;
    EjecutarSQL(QStringLiteral("UPDATE ConfigZELKestro SET ") + cambios.join(QStringLiteral(", ")));
    m_comercialesTomados = DuracionComerciales;
    m_diasTomados = DiasMantenerProgramacion;
}

void TdmZEL::GuardarDiasMantenerProgramacion(int dias)
{
    TTSMZQuery q(dbZEL());
    q.SetSQL(QStringLiteral("UPDATE ConfigZELKestro SET DIASMANTENERPROGRAMACION = ?"));
    q.ExecSQL({dias});
    DiasMantenerProgramacion = m_diasTomados = dias;
}

int TdmZEL::ReleerDiasMantenerProgramacion()
{
    const QVariant dias = ObtenerValorSQL(
        m_dbZEL.get(),
        QStringLiteral("SELECT DIASMANTENERPROGRAMACION FROM ConfigZELKestro LIMIT 1"),
        QStringLiteral("DIASMANTENERPROGRAMACION"));
    DiasMantenerProgramacion = m_diasTomados = dias.isNull() ? 60 : dias.toInt();
    return DiasMantenerProgramacion;
}

void TdmZEL::AsignarTamanoDeLetra(int puntos)
{
    TamanoDeLetra = puntos;
    MostrarTamanoDeLetra(puntos);
}

void TdmZEL::MostrarTamanoDeLetra(int puntos)
{
    if (m_ventanas)
        m_ventanas->AsignarTamanoDeLetra(puntos);
}

QString MensajeServidorSinRespuesta(const QString& host, int puerto)
{
    return QStringLiteral(
               "No fué posible comunicarse con el servidor de base de datos en %1:%2.\r\n"
               "\r\nRevise que esa computadora esté encendida y conectada a la red, que "
               "el servidor de base de datos (MariaDB o MySQL) esté en ejecución y "
               "atienda en el puerto %2, que ningún cortafuegos bloquee la conexión y "
               "que el usuario y la contraseña de la sección [DB] del archivo de "
               "configuración sean correctos.")
        .arg(host)
        .arg(puerto);
}

void TdmZEL::AbrirEstacion(TDialogos& dialogos, const QString& host, const QString& bd,
                           const QString& siglas)
{
    // The settings of the broadcaster left stay under its own key before the next one's are
    // read (its database values were stored when they changed); until then none are held, so
    // nothing of the one left is written into the next.
    GuardarConfiguracionEnRegistro();
    m_estacionConfiguracion.reset();
    EstacionActual = siglas;
    SubLlaveRegistro = siglas;
    ConeccionGlobal = m_dbZEL.get();
    m_dbZEL->SetHostName(host);
    // A server that does not answer gets one message that says where to look, before the
    // maintenance and the structure check try it again each with its own.
    if (!NuevaConeccion(host, QString(), UsuarioBD(), PasswordBD(), 5, false))
        throw EDatabaseError(MensajeServidorSinRespuesta(host, PuertoBD()));
    if (!ConectarEstacion(dialogos, bd))
        throw EDatabaseError(QStringLiteral("No fué posible conectarse a la base de datos ") + bd +
                             QStringLiteral(" en ") + host);
    MigrarIniDeEstacion(dialogos);
    CargarConfiguracion();
}

void TdmZEL::DespuesDeIniciarSesion()
{
    DesbloquearProcesosDeUsuario();
    // A scheduling run that died (the program or the server) gives its rotation back.
    try {
        TDiarioRotacion::RestaurarInterrumpidas(*this, m_dbZEL.get());
    } catch (const std::exception& e) {
        LogSilentExcept(QStringLiteral("TdmZEL.DespuesDeIniciarSesion"), e);
    }
}

bool EjecutarArranque(TdmZEL& dm, TVentanasArranque& ventanas, TDialogos& dialogos)
{
    // Every step, the login and what follows it included: a failure is told and the start ends.
    try {
        QString host, bd, siglas;
        if (!ventanas.ElegirEstacion(host, bd, siglas))
            return false;
        dm.AbrirEstacion(dialogos, host, bd, siglas);
        if (!ventanas.IniciarSesion(dm))
            return false;
        dm.DespuesDeIniciarSesion();
        return true;
    } catch (const std::exception& e) {
        LogSilentExcept(QStringLiteral("EjecutarArranque"), e);
        if (!MensajeDeExcepcion(e).isEmpty())
            dialogos.Mensaje(MensajeDeExcepcion(e), TTipoMensaje::Error, mbOK);
        return false;
    }
}
