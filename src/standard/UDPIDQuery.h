#pragma once

// The asking side of the identification protocol (see UDPIDAnswer.h): sends the query, lists the
// answers that pass the program filter and sends the beep request. The query window shows it.

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QUdpSocket;
class TDialogos;
class TMemDataset;

// The result of a query.
struct TUDPQueryResponse
{
    QString Seleccion; // the chosen value
    QString IP;
    QString Computadora;
    QString MacAddress;
    int Puerto = -1; // -1 when nothing was chosen
    QString Programa;
    QString Version;
    QString Siglas;
    bool PorNombre = true;
    QString BD;
};

// Where queries go: the broadcast address by default. Tests point it at 127.0.0.1.
QHostAddress DestinoConsultaUDPID();
void EstablecerDestinoConsultaUDPID(const QHostAddress& destino);

// The ports a query uses: answerers listen on 6002-6010, the asking side on 6011-6020. Tests
// use ports of their own.
struct TPuertosConsultaUDPID
{
    int AnswerInicial;
    int AnswerFinal;
    int RespuestaInicial;
    int RespuestaFinal;
};
TPuertosConsultaUDPID PuertosConsultaUDPID();
// Without an argument: back to the fixed ports.
void EstablecerPuertosConsultaUDPID();
void EstablecerPuertosConsultaUDPID(const TPuertosConsultaUDPID& puertos);

class TConsultaUDPID : public QObject
{
    Q_OBJECT
public:
    explicit TConsultaUDPID(QObject* parent = nullptr);
    ~TConsultaUDPID() override;

    // The answers: memResponses with the fields IP, Computadora, MacAddress, programa, Version,
    // Siglas, Response, ExePath, PeerIP, BD, Debug, Usuario (strings), Extra (memo) and Puerto.
    TMemDataset* Respuestas() const { return m_respuestas.get(); }

    // Comma-, semicolon- or bar-separated programs whose answers are listed (empty: all).
    void AsignarProgramas(const QString& programas);
    const QString& Programas() const { return m_programas; }
    void AsignarExcluirEstaPC(bool excluir) { m_excluirEstaPC = excluir; }
    // Overrides what counts as this computer (default EsDireccionPropiaUDPID).
    void EstablecerEsDireccionPropia(std::function<bool(const QHostAddress&)> esPropia)
    {
        m_esPropia = std::move(esPropia);
    }

    // Listens for answers on the first port of the range that opens; false when none does.
    bool Abrir(int inicial, int final);
    // Listens on the program's answer ports (PuertosConsultaUDPID); when none opens the user is
    // told through `dialogos` and the result is false.
    bool AbrirRespuestas(TDialogos& dialogos);
    bool Abierto() const;
    int Puerto() const { return m_puerto; }

    // Empties the answers and sends the query to every answerer port of the range.
    void EnviarConsulta(const QHostAddress& destino, int inicial, int final);
    // Handles one datagram: true when it was appended as an answer.
    bool Procesar(const QByteArray& datagrama, const QHostAddress& par);
    // Sends "TSMBEEP" to one answerer.
    bool EnviarBeep(const QString& ip, int puerto);

    // True when the program passes the filter.
    bool PasaFiltro(const QString& programa) const;

signals:
    void RespuestaAgregada();
    void RespuestasVaciadas();

private:
    void Leer();

    std::unique_ptr<TMemDataset> m_respuestas;
    QUdpSocket* m_socket = nullptr;
    int m_puerto = -1;
    QString m_programas;
    QStringList m_filtro;
    bool m_excluirEstaPC = false;
    std::function<bool(const QHostAddress&)> m_esPropia;
};
