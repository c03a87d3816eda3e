/*
 * Looks for running answerers on the network and gathers their answers into the memResponses
 * dataset. A reply socket is bound with AbrirRespuestas or Abrir; EnviarConsulta empties the
 * dataset and sends the query, naming that socket's port, to each answer port of the destination.
 * Leer feeds each reply to Procesar, which keeps TSMIDRESPONSE answers of the filtered programs as
 * rows. The ports and the destination are process-wide values that EstablecerPuertosConsultaUDPID
 * and EstablecerDestinoConsultaUDPID replace for every query object.
 */
#include "UDPIDQuery.h"

#include "TsmDBUtils.h"
#include "UDPIDAnswer.h"
#include "tsmDialogos.h"
#include "tsmUtils.h"

#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QUdpSocket>

namespace {
QHostAddress& Destino()
{
    // Starts as the IPv4 limited broadcast address, so a query reaches every answerer on the local
    // segment.
    static QHostAddress destino(QHostAddress::Broadcast);
    return destino;
}

// The text fields of memResponses, each with the answer key it comes from.
struct TCampoRespuesta
{
    const char* campo;
    const char* clave;
};
// The key lookup ignores case, so "USUARIO" also reads the answer's "USuARIO" piece.
constexpr TCampoRespuesta CamposDeRespuesta[] = {
    {"IP", "IP"},
    {"Computadora", "COMPUTADORA"},
    {"MacAddress", "MACADDRESS"},
    {"programa", "PROGRAMA"},
    {"Version", "VERSION"},
    {"Siglas", "SIGLAS"},
    {"ExePath", "EXEPATH"},
    {"BD", "BD"},
    {"Debug", "DEBUG"},
    {"Usuario", "USUARIO"},
};
} // namespace

namespace {
constexpr TPuertosConsultaUDPID PuertosFijos{PuertoUDPIDInicial, PuertoUDPIDFinal,
                                             PuertoRespuestaInicial, PuertoRespuestaFinal};
TPuertosConsultaUDPID& Puertos()
{
    static TPuertosConsultaUDPID puertos = PuertosFijos;
    return puertos;
}
} // namespace

TPuertosConsultaUDPID PuertosConsultaUDPID()
{
    return Puertos();
}

void EstablecerPuertosConsultaUDPID()
{
    // Puts back the default ranges: answer ports 6002 to 6010 and reply ports 6011 to 6020.
    Puertos() = PuertosFijos;
}

void EstablecerPuertosConsultaUDPID(const TPuertosConsultaUDPID& puertos)
{
    Puertos() = puertos;
}

QHostAddress DestinoConsultaUDPID()
{
    return Destino();
}

void EstablecerDestinoConsultaUDPID(const QHostAddress& destino)
{
    Destino() = destino;
}

TConsultaUDPID::TConsultaUDPID(QObject* parent)
    : QObject(parent)
    , m_respuestas(std::make_unique<TMemDataset>())
    , m_esPropia(EsDireccionPropiaUDPID)
{
    m_respuestas->SetName(QStringLiteral("memResponses"));
    auto agregar = [&](const QString& nombre, TFieldType tipo, int tamano) {
        TDefinicionCampo d;
        d.Name = nombre;
        d.DataType = tipo;
        d.Size = tamano;
        m_respuestas->AgregarDefinicion(d);
    };
    for (const TCampoRespuesta& c : CamposDeRespuesta)
        agregar(QString::fromLatin1(c.campo), TFieldType::ftString, 255);
    agregar(QStringLiteral("Response"), TFieldType::ftString, 1024);
    agregar(QStringLiteral("PeerIP"), TFieldType::ftString, 64);
    agregar(QStringLiteral("Extra"), TFieldType::ftMemo, 0);
    agregar(QStringLiteral("Puerto"), TFieldType::ftInteger, 0);
    // The fields must all be defined before Open; Procesar then looks them up by these names.
    m_respuestas->Open();
}

TConsultaUDPID::~TConsultaUDPID() = default;

void TConsultaUDPID::AsignarProgramas(const QString& programas)
{
    m_programas = programas;
    m_filtro.clear();
    static const QRegularExpression separadores(QStringLiteral("[,;|]"));
    // Example: "tsm, radio;;" gives the filter TSM and RADIO; empty pieces and pieces of blanks
    // add nothing, so such a text leaves every program passing.
    for (const QString& p : programas.split(separadores, Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            m_filtro << p.trimmed().toUpper();
}

bool TConsultaUDPID::PasaFiltro(const QString& programa) const
{
    return m_filtro.isEmpty() || m_filtro.contains(programa.trimmed().toUpper());
}

bool TConsultaUDPID::Abrir(int inicial, int final)
{
    // The old socket goes first, so a failed Abrir leaves no socket and m_puerto -1.
    delete m_socket;
    m_socket = nullptr;
    m_puerto = -1;
    for (int puerto = inicial; puerto <= final; ++puerto) {
        auto* socket = new QUdpSocket(this);
        if (socket->bind(QHostAddress::AnyIPv4, quint16(puerto),
                         QAbstractSocket::DontShareAddress)) {
            m_socket = socket;
            m_puerto = puerto;
            connect(m_socket, &QUdpSocket::readyRead, this, &TConsultaUDPID::Leer);
            return true;
        }
        delete socket;
    }
    return false;
}

bool TConsultaUDPID::AbrirRespuestas(TDialogos& dialogos)
{
    const TPuertosConsultaUDPID p = PuertosConsultaUDPID();
    if (Abrir(p.RespuestaInicial, p.RespuestaFinal))
        return true;
    dialogos.Mensaje(QStringLiteral("No fué posible abrir un puerto para obtener las respuestas."),
                     TTipoMensaje::Error, mbOK);
    return false;
}

bool TConsultaUDPID::Abierto() const
{
    return m_socket != nullptr;
}

void TConsultaUDPID::EnviarConsulta(const QHostAddress& destino, int inicial, int final)
{
    // Close and Open empty the rows even when no socket is open, and RespuestasVaciadas is emitted
    // in that case too.
    m_respuestas->Close();
    m_respuestas->Open();
    emit RespuestasVaciadas();
    if (!m_socket)
        return;
    // The query names this program: answerers of the same program on this computer stay quiet.
    const QByteArray texto = TextoConsultaUDPID(ObtenerNombreDelProducto(), m_puerto).toLatin1();
    for (int puerto = inicial; puerto <= final; ++puerto)
        m_socket->writeDatagram(texto, destino, quint16(puerto));
}

void TConsultaUDPID::Leer()
{
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_socket->receiveDatagram(4096);
        Procesar(d.data(), d.senderAddress());
    }
}

bool TConsultaUDPID::Procesar(const QByteArray& datagrama, const QHostAddress& par)
{
    // When m_excluirEstaPC is set, an answer from this computer is dropped before it is parsed.
    if (m_excluirEstaPC && m_esPropia(par))
        return false;
    const QString texto = QString::fromLatin1(datagrama).trimmed();
    const QStringList piezas = SepararMensajeUDPID(texto);
    if (piezas.isEmpty() || piezas.first() != QLatin1String("TSMIDRESPONSE") ||
        !PasaFiltro(ValorUDPID(piezas, QStringLiteral("PROGRAMA"))))
        return false;

    TMemDataset& r = *m_respuestas;
    r.Append();
    r.FieldByName(QStringLiteral("Response")).SetValue(texto);
    for (const TCampoRespuesta& c : CamposDeRespuesta)
        r.FieldByName(QString::fromLatin1(c.campo))
            .SetValue(ValorUDPID(piezas, QString::fromLatin1(c.clave)));
    // -1 when the answer carries no valid PUERTO; this is the port EnviarBeep then needs.
    r.FieldByName(QStringLiteral("Puerto")).SetValue(PuertoUDPID(piezas, QStringLiteral("PUERTO")));
    bool ok = false;
    const quint32 v4 = par.toIPv4Address(&ok);
    r.FieldByName(QStringLiteral("PeerIP"))
        .SetValue(ok ? QHostAddress(v4).toString() : par.toString());
    QStringList extra;
    // Starting at 1 skips the TSMIDRESPONSE header; pieces without a key before "=" are skipped,
    // as ValorUDPID does.
    for (qsizetype i = 1; i < piezas.size(); ++i) {
        const qsizetype igual = piezas[i].indexOf(QLatin1Char('='));
        if (igual <= 0)
            continue;
        const QString nombre = piezas[i].left(igual).trimmed();
        // Keys that FieldIndex does not find among the dataset's fields are kept in Extra, one
        // "key=value" per CR LF line.
        if (r.FieldIndex(nombre) < 0)
            extra << nombre + QLatin1Char('=') + piezas[i].mid(igual + 1).trimmed();
    }
    r.FieldByName(QStringLiteral("Extra")).SetValue(extra.join(QStringLiteral("\r\n")));
    r.Post();
    emit RespuestaAgregada();
    return true;
}

bool TConsultaUDPID::EnviarBeep(const QString& ip, int puerto)
{
    QHostAddress destino;
    if (!m_socket || puerto < 1 || puerto > 65535 || !destino.setAddress(ip.trimmed()))
        return false;
    // 7 is the length of "TSMBEEP": true only when the whole datagram was written.
    return m_socket->writeDatagram(QByteArrayLiteral("TSMBEEP"), destino, quint16(puerto)) == 7;
}
