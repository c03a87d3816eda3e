/*
 * Answers identification queries on one UDP port and keeps the values they report. A readyRead on
 * the socket drives Leer, which hands each datagram to Procesar. A query is answered with
 * TextoRespuestaUDPID sent to the port the query names, when TLimitadorUDPID allows it. A beep
 * datagram starts IniciarBeep's thread, which reads the shared g_detener and g_sonando flags that
 * DetenerBeep sets. IniciarUDPIDAnswer must come before the answer values are set, because it
 * first calls FinalizarUDPIDAnswer, which empties them.
 */
#include "UDPIDAnswer.h"

#include "BaseVariables.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "tsmDebugUtils.h"
#include "tsmUtils.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QPointer>
#include <QThread>
#include <QUdpSocket>

#include <atomic>
#include <cstdio>
#include <mutex>

QString SiglasUDPID;
QString BDUDPID;
QString UsuarioUDPID;
TTsmUDPIDAnswer* UDPIDAnswerActivo = nullptr;

// ---- Message texts ------------------------------------------------------------------------

QStringList SepararMensajeUDPID(const QString& datagrama)
{
    // Each piece is trimmed, so "TSMIDQUERY | PROG = X " gives "TSMIDQUERY", "PROG = X"; the key
    // and value are trimmed again by ValorUDPID.
    QStringList r;
    for (const QString& p : datagrama.trimmed().split(QLatin1Char('|')))
        r << p.trimmed();
    return r;
}

QString ValorUDPID(const QStringList& piezas, const QString& clave)
{
    for (const QString& p : piezas) {
        // A piece without "=", or starting with it (igual 0), is skipped, so "=X" never matches an
        // empty key.
        const qsizetype igual = p.indexOf(QLatin1Char('='));
        if (igual > 0 && p.left(igual).trimmed().compare(clave, Qt::CaseInsensitive) == 0)
            return p.mid(igual + 1).trimmed();
    }
    return {};
}

int PuertoUDPID(const QStringList& piezas, const QString& clave)
{
    bool ok = false;
    // toInt fails on an empty value as well, so a missing key also gives -1.
    const int puerto = ValorUDPID(piezas, clave).toInt(&ok);
    return ok ? puerto : -1;
}

QString TextoConsultaUDPID(const QString& programa, int puertoRespuesta)
{
    return QStringLiteral("TSMIDQUERY|PROG=") + programa.toUpper() + QStringLiteral("|PUERTO=") +
           QString::number(puertoRespuesta);
}

QString TextoRespuestaUDPID(const QString& par, int puerto)
{
    // The local address used to reach the peer; it also picks the MAC address reported.
    const QString ip = ObtenerIPLocalHacia(par);
    // Filled only once: later answers reuse the cached text until FinalizarUDPIDAnswer empties it,
    // even if the connection changes.
    if (BDUDPID.isEmpty() && ConeccionGlobal)
        BDUDPID = ConeccionGlobal->HostName() + QLatin1Char(':') + ConeccionGlobal->Database();
    if (UsuarioUDPID.isEmpty())
        UsuarioUDPID = UsuarioActual;
    QStringList piezas{QStringLiteral("TSMIDRESPONSE")};
    piezas << QStringLiteral("IP=") + ip
           << QStringLiteral("COMPUTADORA=") + ObtenerNombreComputadora()
           << QStringLiteral("MACADDRESS=") + ObtenerMacAddressDeIP(ip)
           << QStringLiteral("PUERTO=") + QString::number(puerto)
           << QStringLiteral("PROGRAMA=") + ObtenerNombreDelProducto().toUpper()
           << QStringLiteral("VERSION=") + ObtenerVersion()
           << QStringLiteral("SIGLAS=") + SiglasUDPID
           << QStringLiteral("EXEPATH=") + QCoreApplication::applicationFilePath()
           << QStringLiteral("BD=") + BDUDPID
           << QStringLiteral("DEBUG=") +
                  (IsDebugMode() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
           << QStringLiteral("USuARIO=") + UsuarioUDPID;
    return piezas.join(QLatin1Char('|'));
}

bool EsDireccionPropiaUDPID(const QHostAddress& direccion)
{
    if (direccion.isLoopback())
        return true;
    bool ok = false;
    const quint32 v4 = direccion.toIPv4Address(&ok);
    return ok && EsIPLocal(QHostAddress(v4).toString());
}

// ---- Rate limit ---------------------------------------------------------------------------

TLimitadorUDPID::TLimitadorUDPID(int porPar, int total, TTiempo ventana)
    : m_porPar(porPar)
    , m_total(total)
    , m_ventana(ventana)
{}

void TLimitadorUDPID::Olvidar(TVentana& v, TTiempo ahora) const
{
    // A clock that went back forgets everything rather than blocking.
    while (!v.empty() && (ahora - v.front() >= m_ventana || ahora < v.back()))
        v.pop_front();
}

bool TLimitadorUDPID::Permitir(const QString& par, TTiempo ahora)
{
    Olvidar(m_global, ahora);
    // Peers without answers in the window are forgotten, so the table stays small.
    for (auto it = m_pares.begin(); it != m_pares.end();) {
        Olvidar(it->second, ahora);
        it = it->second.empty() ? m_pares.erase(it) : std::next(it);
    }
    // The overall limit is checked before the peer's, and a refusal records nothing, so refused
    // queries never lengthen a block.
    if (int(m_global.size()) >= m_total)
        return false;
    const auto it = m_pares.find(par);
    if (it != m_pares.end() && int(it->second.size()) >= m_porPar)
        return false;
    m_global.push_back(ahora);
    // operator[] creates the peer's window on its first answer.
    m_pares[par].push_back(ahora);
    return true;
}

// ---- The answerer -------------------------------------------------------------------------

namespace {
std::chrono::nanoseconds RelojMonotono()
{
    return std::chrono::steady_clock::now().time_since_epoch();
}
} // namespace

TTsmUDPIDAnswer::TTsmUDPIDAnswer(int puerto, QObject* parent)
    : QObject(parent)
    , m_puerto(puerto)
    , m_esPropia(EsDireccionPropiaUDPID)
    , m_reloj(RelojMonotono)
{
    // Parented to the answerer, so it goes with it; on a bind failure it is deleted at once and
    // Activo stays false.
    m_socket = new QUdpSocket(this);
    // DontShareAddress without ReuseAddressHint: a port another socket holds is refused.
    if (puerto < 1 || puerto > 65535 ||
        !m_socket->bind(QHostAddress::AnyIPv4, quint16(puerto),
                        QAbstractSocket::DontShareAddress)) {
        WriteLog(QStringLiteral(" TTsmUDPIDAnswer.create Error al activar UDPServer con puerto ") +
                 QString::number(puerto) + QStringLiteral(". EIdCouldNotBindSocket: ") +
                 m_socket->errorString());
        delete m_socket;
        m_socket = nullptr;
        return;
    }
    connect(m_socket, &QUdpSocket::readyRead, this, &TTsmUDPIDAnswer::Leer);
}

TTsmUDPIDAnswer::~TTsmUDPIDAnswer() = default;

bool TTsmUDPIDAnswer::Activo() const
{
    return m_socket && m_socket->state() == QAbstractSocket::BoundState;
}

void TTsmUDPIDAnswer::Leer()
{
    while (m_socket && m_socket->hasPendingDatagrams()) {
        // At most 4096 bytes of each datagram are read.
        const QNetworkDatagram d = m_socket->receiveDatagram(4096);
        Procesar(d.data(), d.senderAddress());
    }
}

void TTsmUDPIDAnswer::Procesar(const QByteArray& datagrama, const QHostAddress& par)
{
    const QString texto = QString::fromLatin1(datagrama).trimmed();
    // Only a prefix is compared; the pieces are then read by key, so extra or reordered pieces are
    // accepted.
    if (texto.left(10) == QLatin1String("TSMIDQUERY")) {
        const QStringList piezas = SepararMensajeUDPID(texto);
        const QString programa = ValorUDPID(piezas, QStringLiteral("PROG"));
        const int puerto = PuertoUDPID(piezas, QStringLiteral("PUERTO"));
        const bool propia = m_esPropia(par);
        // A program does not answer its own query; answers go only to real ports.
        if (!(propia && programa.compare(ObtenerNombreDelProducto(), Qt::CaseInsensitive) == 0) &&
            puerto >= 1 && puerto <= 65535 && m_socket &&
            m_limitador.Permitir(par.toString(), m_reloj())) {
            bool ok = false;
            const quint32 v4 = par.toIPv4Address(&ok);
            // Peer addresses arrive as IPv4-mapped IPv6; this gives the dotted form that
            // ObtenerIPLocalHacia receives.
            const QString parTexto = ok ? QHostAddress(v4).toString() : par.toString();
            const QByteArray respuesta = TextoRespuestaUDPID(parTexto, m_puerto).toLatin1();
            // The answer goes to the port in the query, not the sender's source port. It is
            // counted only when the whole datagram was written.
            if (m_socket->writeDatagram(respuesta, par, quint16(puerto)) == respuesta.size())
                ++m_respuestas;
        }
    } else if (texto.left(7) == QLatin1String("TSMBEEP") && !m_esPropia(par)) {
        IniciarBeep();
    }
    // Emitted for every datagram, whether answered, ignored or refused.
    emit Procesado();
}

void IniciarUDPIDAnswer(int inicial, int final)
{
    FinalizarUDPIDAnswer();
    // Ports are tried in order; an answer whose bind failed is destroyed by the unique_ptr, and
    // the first active one is kept. With no port open, UDPIDAnswerActivo stays nullptr.
    for (int puerto = inicial; puerto <= final; ++puerto) {
        auto answer = std::make_unique<TTsmUDPIDAnswer>(puerto);
        if (answer->Activo()) {
            UDPIDAnswerActivo = answer.release();
            return;
        }
    }
}

void FinalizarUDPIDAnswer()
{
    delete UDPIDAnswerActivo;
    UDPIDAnswerActivo = nullptr;
    DetenerBeep();
    SiglasUDPID.clear();
    BDUDPID.clear();
    UsuarioUDPID.clear();
}

// ---- The beep -----------------------------------------------------------------------------

namespace {
class TSonidoTerminal : public TSonidoBeep
{
public:
    void Tono(int, int ms) override
    {
        std::fputc('\a', stderr);
        std::fflush(stderr);
        QThread::msleep(ulong(ms));
    }
    void Pausa(int ms) override { QThread::msleep(ulong(ms)); }
};

std::mutex g_mutexSonido;
std::shared_ptr<TSonidoBeep> g_sonido;
// Set by IniciarBeep, cleared by the thread at the end of run or by DetenerBeep.
std::atomic<bool> g_sonando{false};
// Read by the beep thread between steps, so a stop takes effect after the current tone or pause.
std::atomic<bool> g_detener{false};
// A QPointer becomes null when the thread object is deleted, whether by deleteLater or by
// DetenerBeep.
QPointer<QThread> g_hilo;

} // namespace

std::shared_ptr<TSonidoBeep> SonidoBeepTerminal()
{
    return std::make_shared<TSonidoTerminal>();
}

std::shared_ptr<TSonidoBeep> SonidoBeep()
{
    std::lock_guard<std::mutex> guarda(g_mutexSonido);
    // Created lazily under the mutex, so concurrent first calls share one terminal sound.
    if (!g_sonido)
        g_sonido = SonidoBeepTerminal();
    return g_sonido;
}

// Sounds the pattern once and frees itself when done.
class TBeepThread : public QThread
{
public:
    explicit TBeepThread(std::shared_ptr<TSonidoBeep> sonido)
        : m_sonido(std::move(sonido))
    {
        connect(this, &QThread::finished, this, &QObject::deleteLater);
    }

protected:
    void run() override
    {
        for (int vez = 0; vez < 10 && !g_detener; ++vez) {
            for (int hz : {600, 800, 1000, 1200}) {
                if (g_detener)
                    break;
                m_sonido->Tono(hz, 100);
            }
            if (!g_detener)
                m_sonido->Pausa(500);
        }
        g_sonando = false;
    }

private:
    std::shared_ptr<TSonidoBeep> m_sonido;
};

void EstablecerSonidoBeep(std::shared_ptr<TSonidoBeep> sonido)
{
    std::lock_guard<std::mutex> guarda(g_mutexSonido);
    g_sonido = std::move(sonido);
}

bool IniciarBeep()
{
    bool esperado = false;
    // Only the caller that moves false to true starts a thread; every other one gets false while a
    // pattern sounds.
    if (!g_sonando.compare_exchange_strong(esperado, true))
        return false;
    g_detener = false;
    auto* hilo = new TBeepThread(SonidoBeep());
    g_hilo = hilo;
    hilo->start();
    return true;
}

bool BeepSonando()
{
    return g_sonando;
}

void DetenerBeep()
{
    if (!g_hilo)
        return;
    g_detener = true;
    // Blocks until run returns, at most one 100 ms tone or 500 ms pause after the flag is set.
    g_hilo->wait();
    // The finished signal's deleteLater needs an event loop; delete it here instead.
    delete g_hilo.data();
    g_hilo = nullptr;
    g_sonando = false;
}
