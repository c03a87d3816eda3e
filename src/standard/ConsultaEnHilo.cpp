#include "ConsultaEnHilo.h"

#include "tsmExcepciones.h"

#include <QSqlQuery>

#include <mutex>

struct TConsultaEnHilo::TLectura
{
    TConsultaEnHilo* duenio = nullptr;
    QString host, bd, usuario, password, nombre, sql;
    int puerto = 0;
    QStringList propiedades;

    std::mutex mutex;
    bool detenida = false;     // guarded by mutex
    qulonglong idConexion = 0; // guarded by mutex: the worker's connection while it reads

    // Written by the worker before `terminada`.
    std::vector<TDefinicionCampo> defs;
    std::vector<QVariant> filas;
    int nFilas = 0;
    QString error;
    std::atomic<bool> terminada{false};
};

TConsultaEnHilo::TConsultaEnHilo(TZConnection* coneccion, QObject* parent)
    : TTSMZQuery(coneccion, parent)
{}

TConsultaEnHilo::~TConsultaEnHilo()
{
    DetenerLectura();
}

void TConsultaEnHilo::Leer(const std::shared_ptr<TLectura>& l)
{
    try {
        TZConnection c;
        c.SetHostName(l->host);
        c.SetDatabase(l->bd);
        c.SetUser(l->usuario);
        c.SetPassword(l->password);
        c.SetPort(l->puerto);
        c.Properties() = l->propiedades;
        // Stopping the read ends this connection on the server: it does not read again.
        c.SetReabrir(false);
        c.Connect();
        const qulonglong id =
            ObtenerValorSQL(&c, QStringLiteral("SELECT CONNECTION_ID()")).toULongLong();
        {
            std::lock_guard guarda(l->mutex);
            if (l->detenida)
                throw EAbort(QStringLiteral("Lectura detenida"));
            l->idConexion = id;
        }
        TConsultaEnHilo q(&c);
        q.SetName(l->nombre);
        q.SetSQL(l->sql);
        try {
            q.Open();
        } catch (...) {
            std::lock_guard guarda(l->mutex);
            l->idConexion = 0;
            throw;
        }
        {
            std::lock_guard guarda(l->mutex);
            l->idConexion = 0;
        }
        l->defs = std::move(q.m_defs);
        l->filas = std::move(q.m_filas);
        l->nFilas = q.m_nFilas;
        q.m_nFilas = 0;
        q.m_defs.clear();
        q.m_filas.clear();
    } catch (const std::exception& e) {
        l->error = MensajeDeExcepcion(e);
        if (l->error.isEmpty())
            l->error = QStringLiteral("No fué posible leer los datos");
    }
    l->terminada = true;
    TConsultaEnHilo* duenio = l->duenio;
    // Dropped by Qt when the query is gone before it runs.
    QMetaObject::invokeMethod(
        duenio,
        [duenio, l] {
            if (duenio->m_lectura == l)
                emit duenio->Leida();
        },
        Qt::QueuedConnection);
}

void TConsultaEnHilo::LeerEnHilo()
{
    DetenerLectura();
    TZConnection* c = Connection();
    if (!c)
        throw EDatabaseError(ConNombre(QStringLiteral("El query no tiene conexión")));
    auto l = std::make_shared<TLectura>();
    l->duenio = this;
    l->host = c->HostName();
    l->bd = c->Database();
    l->usuario = c->User();
    l->password = c->Password();
    l->puerto = c->Port();
    l->propiedades = c->Properties();
    l->nombre = Name();
    l->sql = SQL();
    m_lectura = l;
    m_hilo = std::thread([l] { Leer(l); });
}

bool TConsultaEnHilo::LecturaTerminada() const
{
    return m_lectura && m_lectura->terminada;
}

void TConsultaEnHilo::EsperarLectura()
{
    if (m_hilo.joinable())
        m_hilo.join();
}

void TConsultaEnHilo::DetenerLectura()
{
    if (const std::shared_ptr<TLectura> l = m_lectura) {
        qulonglong id = 0;
        {
            std::lock_guard guarda(l->mutex);
            l->detenida = true;
            id = l->idConexion;
        }
        // The statement may run for long: its connection is ended on the server, which makes
        // the worker's read fail at once. The worker may have ended meanwhile (then the server
        // no longer knows the ID).
        if (id > 0 && Connection() && Connection()->Connected()) {
            QSqlQuery q(Connection()->Db());
            q.exec(QStringLiteral("KILL CONNECTION %1").arg(id));
        }
    }
    EsperarLectura();
    m_lectura.reset();
}

void TConsultaEnHilo::Entregar()
{
    if (!m_lectura)
        return;
    EsperarLectura();
    const std::shared_ptr<TLectura> l = std::move(m_lectura);
    m_lectura.reset();
    if (!l->error.isEmpty())
        throw EDatabaseError(ConNombre(l->error));
    // One refresh of the views for the close and the opening.
    DisableControls();
    try {
        Close();
        m_entrega = l;
        Open();
        m_entrega.reset();
    } catch (...) {
        m_entrega.reset();
        EnableControls();
        throw;
    }
    EnableControls();
}

void TConsultaEnHilo::InternalOpen()
{
    if (!m_entrega) {
        TTSMZQuery::InternalOpen();
        return;
    }
    m_defs = std::move(m_entrega->defs);
    m_filas = std::move(m_entrega->filas);
    m_nFilas = m_entrega->nFilas;
}
