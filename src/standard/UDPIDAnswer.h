#pragma once

// Identification of running programs on the local network: every copy answers a plain-text UDP
// query with who it is, and a developer can make one of them beep.
//
//   query   "TSMIDQUERY|PROG=<product>|PUERTO=<port for the answer>"
//   answer  "TSMIDRESPONSE|IP=...|COMPUTADORA=...|MACADDRESS=...|PUERTO=...|PROGRAMA=...|
//            VERSION=...|SIGLAS=...|EXEPATH=...|BD=...|DEBUG=TRUE/FALSE|USuARIO=..."
//   beep    "TSMBEEP"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>

class QHostAddress;
class QUdpSocket;

constexpr int PuertoUDPIDInicial = 6002;
constexpr int PuertoUDPIDFinal = 6010;
constexpr int PuertoRespuestaInicial = 6011;
constexpr int PuertoRespuestaFinal = 6020;

// What the answer reports (main thread; empty at start, emptied at the end).
extern QString SiglasUDPID;  // comma-joined initials of every broadcaster
extern QString BDUDPID;      // host + ":" + database of the open broadcaster
extern QString UsuarioUDPID; // the user name reported

// ---- Message texts ------------------------------------------------------------------------

// The trimmed datagram cut at "|" into trimmed pieces.
QStringList SepararMensajeUDPID(const QString& datagrama);
// The value of the first piece "clave=value" (key without regard to case); empty when missing.
QString ValorUDPID(const QStringList& piezas, const QString& clave);
// The value as a port number; -1 when missing or not a number.
int PuertoUDPID(const QStringList& piezas, const QString& clave);
QString TextoConsultaUDPID(const QString& programa, int puertoRespuesta);
// The answer of this program to a query from `par`, for an answerer on `puerto`. Fills BDUDPID
// and UsuarioUDPID first when they are empty (from ConeccionGlobal and UsuarioActual).
QString TextoRespuestaUDPID(const QString& par, int puerto);

// True for a loopback address or one of this computer's addresses.
bool EsDireccionPropiaUDPID(const QHostAddress& direccion);

// Keeps answers to a trickle: at most `porPar` answers per peer and `total` answers overall
// within any span of `ventana` (a sliding window: the times of the answers that went out are
// kept until they leave the window). Times are read to the nanosecond: whole milliseconds let
// an answer a fraction of a millisecond inside the window count as outside it.
class TLimitadorUDPID
{
public:
    using TTiempo = std::chrono::nanoseconds;
    explicit TLimitadorUDPID(int porPar = 5, int total = 50,
                             TTiempo ventana = std::chrono::seconds(1));
    // True when an answer to the peer may go out at the given time of a monotonic clock (and
    // counts it).
    bool Permitir(const QString& par, TTiempo ahora);

private:
    using TVentana = std::deque<TTiempo>;
    // Drops the times that have left the window.
    void Olvidar(TVentana& v, TTiempo ahora) const;

    int m_porPar;
    int m_total;
    TTiempo m_ventana;
    TVentana m_global;
    std::map<QString, TVentana> m_pares;
};

// ---- The answerer -------------------------------------------------------------------------

class TTsmUDPIDAnswer : public QObject
{
    Q_OBJECT
public:
    // Listens on the port (IPv4, not shared with other sockets); a failure is logged and leaves
    // the answerer inactive.
    explicit TTsmUDPIDAnswer(int puerto, QObject* parent = nullptr);
    ~TTsmUDPIDAnswer() override;

    bool Activo() const;
    int Puerto() const { return m_puerto; }

    // Handles one datagram from the peer (what the socket calls for each one it reads).
    void Procesar(const QByteArray& datagrama, const QHostAddress& par);

    // Test seam: what counts as this computer (default EsDireccionPropiaUDPID).
    using TEsPropia = std::function<bool(const QHostAddress&)>;
    void EstablecerEsDireccionPropia(TEsPropia esPropia) { m_esPropia = std::move(esPropia); }
    // Test seam: the monotonic clock the rate limits read (default: the steady clock).
    using TReloj = std::function<std::chrono::nanoseconds()>;
    void EstablecerReloj(TReloj reloj) { m_reloj = std::move(reloj); }

    int RespuestasEnviadas() const { return m_respuestas; }

signals:
    // A datagram was handled (answered, ignored or refused).
    void Procesado();

private:
    void Leer();

    int m_puerto;
    QUdpSocket* m_socket = nullptr;
    TLimitadorUDPID m_limitador;
    TEsPropia m_esPropia;
    TReloj m_reloj;
    int m_respuestas = 0;
};

// The single answerer of the program; nullptr when no port could be opened.
extern TTsmUDPIDAnswer* UDPIDAnswerActivo;
// Start of the program: the first port of the range that opens gets the answerer.
void IniciarUDPIDAnswer(int inicial = PuertoUDPIDInicial, int final = PuertoUDPIDFinal);
// End of the program: frees the answerer, stops a beep and empties the answer values.
void FinalizarUDPIDAnswer();

// ---- The beep -----------------------------------------------------------------------------

// What sounds the beep pattern (called on the beep thread). The program installs one that uses
// its audio; without one, the terminal bell rings and the durations pass.
class TSonidoBeep
{
public:
    virtual ~TSonidoBeep() = default;
    virtual void Tono(int hz, int ms) = 0;
    virtual void Pausa(int ms) = 0;
};
void EstablecerSonidoBeep(std::shared_ptr<TSonidoBeep> sonido);
// The installed sound; the terminal bell when none was installed.
std::shared_ptr<TSonidoBeep> SonidoBeep();
// The terminal bell: rings once per tone and lets the durations pass.
std::shared_ptr<TSonidoBeep> SonidoBeepTerminal();

// Starts the beep pattern (10 times 600, 800, 1000 and 1200 Hz for 100 ms each, then 500 ms of
// silence) on a thread of its own that frees itself. Only one pattern sounds at a time: while it
// sounds, further requests are ignored (false).
bool IniciarBeep();
bool BeepSonando();
// Stops a sounding pattern after its current step and waits for its thread (main thread).
void DetenerBeep();
