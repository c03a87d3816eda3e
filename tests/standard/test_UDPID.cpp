/*
 * Exercises the UDP identification exchange over loopback: the helpers that split and read message
 * pieces, the limiter that caps answers per peer and in total within one second, the answerer that
 * replies to queries and beep requests, and the query side that gathers answers into a dataset.
 * Socket tests bind an answerer to ports from PuertosLibres, send datagrams from a TPar socket and
 * wait on TContador, which counts the answerer's Procesado signal. That way every datagram,
 * including the ones that get no answer, is known to be handled before results are read.
 * UDPIDTest's TearDown stops the global answerer and removes any installed beep sound. Limiter and
 * clock tests pass explicit times and check every one-second span of what went out.
 */
#include "ApoyoPruebasUtils.h"
#include "BaseVariables.h"
#include "PuertosPrueba.h"
#include "TDialogosGuion.h"
#include "TGuardaGlobal.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "UDPIDAnswer.h"
#include "UDPIDQuery.h"
#include "tsmUtils.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QScopeGuard>
#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

// Every datagram of these tests goes to 127.0.0.1; nothing is broadcast.

namespace {
// Every test socket binds to this address and sends to it.
const QHostAddress Loopback(QHostAddress::LocalHost);

// A plain socket on loopback that sends datagrams and collects what comes back.
struct TPar
{
    QUdpSocket socket;
    QList<QByteArray> recibidos;
    // Port 0 lets the system choose a free port, and that port is what the queries put in PUERTO=
    // so answers come back here. The readyRead handler drains every pending datagram, because one
    // signal can stand for several datagrams.
    TPar()
    {
        // EXPECT is used here because gtest's ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(socket.bind(Loopback, 0));
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams())
                recibidos << socket.receiveDatagram().data();
        });
    }
    // Queries carry this value as their reply port.
    int Puerto() const { return socket.localPort(); }
    void Enviar(const QByteArray& texto, int puerto)
    {
        // Ports from PuertosLibres and localPort fit in 16 bits, so the cast keeps the value.
        socket.writeDatagram(texto, Loopback, quint16(puerto));
    }
};

// Counts the datagrams an answerer has handled.
struct TContador
{
    int procesados = 0;
    explicit TContador(TTsmUDPIDAnswer& a)
    {
        // Procesado fires once per datagram the answerer handles, whether or not it answers, so
        // silent cases can be counted too.
        QObject::connect(&a, &TTsmUDPIDAnswer::Procesado, [this] { ++procesados; });
    }
    // qWaitFor keeps processing events until the count reaches n or 5000 ms pass, and returns
    // false on timeout. Callers assert on that result.
    bool Esperar(int n) const
    {
        return QTest::qWaitFor([&] { return procesados >= n; }, 5000);
    }
};

class UDPIDTest : public ::testing::Test
{
protected:
    // FinalizarUDPIDAnswer ends an answerer started through IniciarUDPIDAnswer. Passing nullptr to
    // EstablecerSonidoBeep drops the sound a test installed, so it cannot reach later tests.
    void TearDown() override
    {
        FinalizarUDPIDAnswer();
        EstablecerSonidoBeep(nullptr);
    }
};
} // namespace

// Splitting trims the spaces and the trailing CR LF around each piece. Keys match without regard
// to case ("PROG" finds "prog=zel"), while values keep their case. A non-numeric port gives -1, a
// missing key gives an empty string, and a space after "=" still parses as 7. TextoConsultaUDPID
// upper-cases the program name.
TEST(UDPIDMensajes, PiezasSeLeenSinMayusculasYPuertoInvalidoEsMenosUno)
{
    const QStringList piezas =
        SepararMensajeUDPID(QStringLiteral("  TSMIDQUERY | prog=zel |PUERTO=abc|Puerto2= 7 \r\n"));
    EXPECT_EQ(piezas, (QStringList{"TSMIDQUERY", "prog=zel", "PUERTO=abc", "Puerto2= 7"}));
    EXPECT_EQ(ValorUDPID(piezas, "PROG"), QStringLiteral("zel"));
    EXPECT_EQ(ValorUDPID(piezas, "FALTA"), QString());
    EXPECT_EQ(PuertoUDPID(piezas, "PUERTO"), -1);
    EXPECT_EQ(PuertoUDPID(piezas, "puerto2"), 7);
    EXPECT_EQ(TextoConsultaUDPID("kestro", 6011),
              QStringLiteral("TSMIDQUERY|PROG=KESTRO|PUERTO=6011"));
}

// The limits are 2 per peer and 3 in total per second. The first peer passes at 0 and 10 ms and is
// refused at 20 ms by its own limit. The second peer, at 30 ms, takes the third slot of the total,
// so the third peer is refused at 40 ms. At 1000 ms the answer from 0 ms has left the window, so
// the first peer passes again. At 1100 ms only the 1000 ms answer is still counted, so the third
// peer passes.
TEST(UDPIDMensajes, LimitadorDejaPasarPocasRespuestasPorParYEnTotal)
{
    TLimitadorUDPID limite(2, 3, std::chrono::seconds(1));
    struct Caso
    {
        const char* par;
        qint64 ms;
        bool pasa;
    } casos[] = {
        {"10.0.0.1", 0, true},    {"10.0.0.1", 10, true},   {"10.0.0.1", 20, false},
        {"10.0.0.2", 30, true},   {"10.0.0.3", 40, false}, // the total is spent
        {"10.0.0.1", 1000, true}, {"10.0.0.3", 1100, true},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(limite.Permitir(QString::fromLatin1(c.par), std::chrono::milliseconds(c.ms)),
                  c.pasa)
            << c.par << " " << c.ms;
}

// No span of the window holds more answers than the limits, also across the edge where a
// window counted from its first answer would start again.
TEST(UDPIDMensajes, LimitadorNoExcedeSusLimitesEnNingunLapso)
{
    // Each case gives requests as (ms, peer) plus the per-peer and total limits for its limiter.
    struct Caso
    {
        const char* nombre;
        std::vector<std::pair<qint64, const char*>> pedidos; // time, peer
        int porPar;
        int total;
    };
    std::vector<std::pair<qint64, const char*>> borde, bordeTotal, denso;
    // A single peer crowded just before and just after the one-second mark of its first answer.
    for (qint64 t : {0, 990, 991, 992, 993, 1000, 1001, 1002, 1003, 1004, 1500, 1990, 2000})
        borde.emplace_back(t, "10.0.0.1");
    const char* pares[] = {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"};
    // Forty requests over four peers: twenty at 980-999 ms and twenty at 1020-1039 ms. The total
    // limit of 12 binds before the per-peer limit of 10.
    for (int i = 0; i < 40; ++i)
        bordeTotal.emplace_back(i < 20 ? 980 + i : 1000 + i, pares[i % 4]);
    // A request every 7 ms for five seconds, alternating between two peers.
    for (qint64 t = 0; t < 5000; t += 7)
        denso.emplace_back(t, pares[(t / 7) % 2]);
    const Caso casos[] = {
        {"borde de un par", borde, 5, 50},
        {"borde del total", bordeTotal, 10, 12},
        {"flujo denso", denso, 5, 8},
    };
    for (const Caso& c : casos) {
        TLimitadorUDPID limite(c.porPar, c.total, std::chrono::seconds(1));
        std::vector<std::pair<qint64, QString>> salieron;
        for (const auto& [t, par] : c.pedidos)
            if (limite.Permitir(QString::fromLatin1(par), std::chrono::milliseconds(t)))
                salieron.emplace_back(t, QString::fromLatin1(par));
        // For each answer that went out at t, this counts the answers in (t-1000, t], in total and
        // for the same peer. Any one-second span holds no more answers than the span ending at its
        // own last answer, so checking only these spans covers every span.
        for (const auto& [t, par] : salieron) {
            int delPar = 0, todas = 0;
            for (const auto& [u, otro] : salieron)
                if (u <= t && t - u < 1000) {
                    ++todas;
                    delPar += otro == par ? 1 : 0;
                }
            EXPECT_LE(delPar, c.porPar) << c.nombre << " en " << t;
            EXPECT_LE(todas, c.total) << c.nombre << " en " << t;
        }
        // Answers go out again once the window has passed.
        EXPECT_TRUE(limite.Permitir(QStringLiteral("10.0.0.9"),
                                    std::chrono::milliseconds(c.pedidos.back().first + 1000)))
            << c.nombre;
    }
    // The edge case in detail: one answer at 0 and four at 990-993 leave room for one more at
    // 1000, none until 1990.
    TLimitadorUDPID limite(5, 50, std::chrono::seconds(1));
    // The expected result traced with limits 5 and 50: 0 and 990-993 pass. At 1000 the answer from
    // 0 is exactly 1000 ms old and no longer counts, so it passes. 1001-1004 and 1500 see five
    // answers in the window and are refused. At 1990 the 990 answer drops out, leaving four, so it
    // passes. At 2000 only 1990 remains, so it passes.
    std::vector<bool> pasaron;
    for (const auto& [t, par] : borde)
        pasaron.push_back(limite.Permitir(QString::fromLatin1(par), std::chrono::milliseconds(t)));
    EXPECT_EQ(pasaron, (std::vector<bool>{true, true, true, true, true, true, false, false, false,
                                          false, false, true, true}));
}

// The answerer is on base and the query side on base+1. The own-address check is set to always
// return false, so the loopback sender counts as another computer.
TEST_F(UDPIDTest, ConsultaYRespuestaConSusTextosExactos)
{
    const int base = PuertosLibres(2);
    ASSERT_GT(base, 0);
    TTsmUDPIDAnswer answer(base);
    ASSERT_TRUE(answer.Activo());
    answer.EstablecerEsDireccionPropia([](const QHostAddress&) { return false; });
    // These globals fill the SIGLAS, BD and USuARIO fields of the answer.
    SiglasUDPID = QStringLiteral("XEW,XHGO");
    BDUDPID = QStringLiteral("servidor:ZEL_XHGO");
    UsuarioUDPID = QStringLiteral("Qorvu Tlali");

    TPar par;
    par.Enviar("TSMIDQUERY|PROG=KESTRO|PUERTO=" + QByteArray::number(par.Puerto()), base);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !par.recibidos.isEmpty(); }, 5000));
    const QString ip = ObtenerIPLocalHacia(QStringLiteral("127.0.0.1"));
    // The exact text, in field order. PUERTO is the answerer's own port, not the asker's, and the
    // text splits into twelve pieces.
    const QString esperado =
        "TSMIDRESPONSE|IP=" + ip + "|COMPUTADORA=" + ObtenerNombreComputadora() +
        "|MACADDRESS=" + ObtenerMacAddressDeIP(ip) + "|PUERTO=" + QString::number(base) +
        "|PROGRAMA=ZEL|VERSION=" + ObtenerVersion() +
        "|SIGLAS=XEW,XHGO|EXEPATH=" + QCoreApplication::applicationFilePath() +
        "|BD=servidor:ZEL_XHGO|DEBUG=FALSE|USuARIO=Qorvu Tlali";
    EXPECT_EQ(QString::fromLatin1(par.recibidos.first()), esperado);
    EXPECT_EQ(ObtenerVersion(), QStringLiteral("4.0.0.0"));

    // The asking side lists that answer, field by field.
    TConsultaUDPID consulta;
    // A range of one port, base+1 to base+1, so the listener has exactly one place to go.
    ASSERT_TRUE(consulta.Abrir(base + 1, base + 1));
    // The query goes to the answer port range base..base, and the answer is sent back to the
    // listener opened above.
    consulta.EnviarConsulta(Loopback, base, base);
    ASSERT_TRUE(QTest::qWaitFor([&] { return consulta.Respuestas()->RecordCount() == 1; }, 5000));
    TMemDataset& r = *consulta.Respuestas();
    // Response holds the whole datagram, and the named fields are read from its pieces. Puerto is
    // numeric, PeerIP is the address the datagram came from, and Extra stays empty because every
    // piece is known.
    r.First();
    EXPECT_EQ(r.FieldByName("Response").AsString(), esperado);
    EXPECT_EQ(r.FieldByName("programa").AsString(), QStringLiteral("ZEL"));
    EXPECT_EQ(r.FieldByName("Siglas").AsString(), QStringLiteral("XEW,XHGO"));
    EXPECT_EQ(r.FieldByName("BD").AsString(), QStringLiteral("servidor:ZEL_XHGO"));
    EXPECT_EQ(r.FieldByName("Usuario").AsString(), QStringLiteral("Qorvu Tlali"));
    EXPECT_EQ(r.FieldByName("Debug").AsString(), QStringLiteral("FALSE"));
    EXPECT_EQ(r.FieldByName("Puerto").AsInteger(), base);
    EXPECT_EQ(r.FieldByName("PeerIP").AsString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(r.FieldByName("Extra").AsString(), QString());
}

// The answer takes BD from the global connection as host:database, never the password. The inner
// braces confine both guards to the call that builds the text.
TEST_F(UDPIDTest, RespuestaNoLlevaLaContrasenaDeLaBaseDeDatos)
{
    TZConnection coneccion;
    coneccion.SetHostName(QStringLiteral("servidor"));
    coneccion.SetDatabase(QStringLiteral("ZEL_XEW"));
    coneccion.SetPassword(QStringLiteral("secreto-de-prueba"));
    QString texto;
    {
        const TGuardaGlobal<TZConnection*> global(ConeccionGlobal, &coneccion);
        const TGuardaGlobal<QString> usuario(UsuarioActual, QStringLiteral("Ana"));
        texto = TextoRespuestaUDPID(QStringLiteral("127.0.0.1"), 6002);
    }
    EXPECT_TRUE(texto.contains(QStringLiteral("|BD=servidor:ZEL_XEW|")));
    EXPECT_TRUE(texto.endsWith(QStringLiteral("|USuARIO=Ana")));
    EXPECT_FALSE(texto.contains(QStringLiteral("secreto")));
    // The answer always has twelve pieces, the same count as the full answer checked above.
    EXPECT_EQ(SepararMensajeUDPID(texto).size(), 12);
}

// A program does not answer its own query from this computer; another program's query from
// this computer is answered; queries without a usable port are not.
TEST_F(UDPIDTest, NoSeRespondeASiMismoNiAPuertosInvalidos)
{
    // This test keeps the default own-address check, so the loopback sender counts as this
    // computer. Silent cases are the program's own name in either case, the ports abc, 0 and 70000
    // (outside 1-65535), a missing port, an answer datagram and unknown text. Only the query
    // naming another program with a valid port is answered.
    const int base = PuertosLibres(1);
    ASSERT_GT(base, 0);
    TTsmUDPIDAnswer answer(base);
    ASSERT_TRUE(answer.Activo());
    TContador contador(answer);
    TPar par;
    const QByteArray p = QByteArray::number(par.Puerto());
    const QList<QByteArray> callados = {
        "TSMIDQUERY|PROG=ZEL|PUERTO=" + p,
        "TSMIDQUERY|PROG=zel|PUERTO=" + p,
        "TSMIDQUERY|PROG=KESTRO|PUERTO=abc",
        "TSMIDQUERY|PROG=KESTRO|PUERTO=0",
        "TSMIDQUERY|PROG=KESTRO|PUERTO=70000",
        "TSMIDQUERY|PROG=KESTRO",
        "TSMIDRESPONSE|IP=1.2.3.4",
        "HOLA",
    };
    for (const QByteArray& d : callados)
        par.Enviar(d, base);
    par.Enviar("TSMIDQUERY|PROG=KESTRO|PUERTO=" + p, base);
    // Waiting for all nine handled datagrams proves the eight silent ones were read and dropped,
    // not merely still queued.
    ASSERT_TRUE(contador.Esperar(int(callados.size()) + 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !par.recibidos.isEmpty(); }, 5000));
    // One more pass of the event loop lets any late answer arrive before the counts are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(answer.RespuestasEnviadas(), 1);
    EXPECT_EQ(par.recibidos.size(), 1);
    EXPECT_TRUE(par.recibidos.first().contains("|PROGRAMA=ZEL|"));
}

// Forty queries from one peer arrive within well under a second. The per-peer limit lets at most
// five answers out, and at least one must go.
TEST_F(UDPIDTest, RafagaDeConsultasRecibePocasRespuestas)
{
    const int base = PuertosLibres(1);
    ASSERT_GT(base, 0);
    TTsmUDPIDAnswer answer(base);
    answer.EstablecerEsDireccionPropia([](const QHostAddress&) { return false; });
    TContador contador(answer);
    TPar par;
    for (int i = 0; i < 40; ++i)
        par.Enviar("TSMIDQUERY|PROG=KESTRO|PUERTO=" + QByteArray::number(par.Puerto()), base);
    ASSERT_TRUE(contador.Esperar(40));
    EXPECT_GE(answer.RespuestasEnviadas(), 1);
    EXPECT_LE(answer.RespuestasEnviadas(), 5);
}

// The answerer reads its clock to the nanosecond: answers a fraction of a millisecond apart on
// either side of a window's edge never put more than the limits (5 per peer, 50 in all) into
// any span of one second.
TEST_F(UDPIDTest, NingunSegundoLlevaMasRespuestasQueLosLimites)
{
    using namespace std::chrono;
    using namespace std::chrono_literals;
    // Times are in microseconds and reach the answerer as nanoseconds, so they fall between
    // milliseconds.
    struct TPedido
    {
        microseconds t;
        int par; // 127.0.0.<par>
    };
    struct Caso
    {
        const char* nombre;
        std::vector<TPedido> pedidos;
    };
    // One peer: one answer at 0.9 ms and four at 1.0-1.3 ms; at 1000.1 ms the first is only
    // 999.2 ms old.
    std::vector<TPedido> par;
    // At 1000899 us the first answer is 999.999 ms old and still in the window. At 1000900 us it
    // is exactly one second old and no longer counts.
    for (microseconds t : {900us, 1000us, 1100us, 1200us, 1300us, 1000100us, 1000500us, 1000899us,
                           1000900us, 1001000us, 1001500us})
        par.push_back({t, 1});
    // Fifty answers to twelve peers within 0.5-1.0 ms, then more peers just under a second later.
    std::vector<TPedido> total;
    // Sixty requests at 10 us steps from 500 to 1090 us, five per peer over twelve peers, so the
    // total limit of 50 cuts them off. Then twenty requests from four more peers at
    // 1000200-1000770 us.
    for (int i = 0; i < 60; ++i)
        total.push_back({microseconds(500 + i * 10), 1 + i % 12});
    for (int i = 0; i < 20; ++i)
        total.push_back({microseconds(1000200 + i * 30), 13 + i % 4});
    // Three peers asking every third of a millisecond for three seconds.
    std::vector<TPedido> denso;
    // Nine thousand requests 333 us apart over about three seconds, rotating among three peers.
    for (int i = 0; i < 9000; ++i)
        denso.push_back({microseconds(333 * i + 17), 1 + i % 3});
    const Caso casos[] = {{"borde de un par", par}, {"borde del total", total}, {"denso", denso}};

    const int base = PuertosLibres(1);
    ASSERT_GT(base, 0);
    // The answers go to this socket's port. Nothing reads them, because the test counts answers
    // through RespuestasEnviadas.
    QUdpSocket receptor;
    ASSERT_TRUE(receptor.bind(QHostAddress::AnyIPv4, 0));
    const QByteArray consulta =
        "TSMIDQUERY|PROG=KESTRO|PUERTO=" + QByteArray::number(receptor.localPort());
    for (const Caso& c : casos) {
        // A new answerer for each case starts its counts empty. Reusing base works because the
        // previous answerer is destroyed at the end of each iteration.
        TTsmUDPIDAnswer answer(base);
        ASSERT_TRUE(answer.Activo());
        answer.EstablecerEsDireccionPropia([](const QHostAddress&) { return false; });
        nanoseconds ahora{};
        // The answerer reads its time from ahora, which each request sets below, so limiter
        // decisions depend only on the scripted times.
        answer.EstablecerReloj([&] { return ahora; });
        std::vector<std::pair<nanoseconds, int>> salieron;
        for (const TPedido& p : c.pedidos) {
            ahora = p.t;
            const int antes = answer.RespuestasEnviadas();
            // Procesar is called directly with a chosen sender address, skipping the socket. A
            // rise in RespuestasEnviadas shows whether this request was answered.
            answer.Procesar(consulta, QHostAddress(QStringLiteral("127.0.0.%1").arg(p.par)));
            if (answer.RespuestasEnviadas() > antes)
                salieron.emplace_back(ahora, p.par);
        }
        ASSERT_FALSE(salieron.empty()) << c.nombre;
        // The same span check as in the limiter test, at nanosecond resolution and against the
        // answerer's limits of 5 and 50.
        for (const auto& [t, p] : salieron) {
            int delPar = 0, todas = 0;
            for (const auto& [u, otro] : salieron)
                if (u <= t && t - u < 1s) {
                    ++todas;
                    delPar += otro == p ? 1 : 0;
                }
            EXPECT_LE(delPar, 5) << c.nombre << " a los " << t.count() << " ns";
            EXPECT_LE(todas, 50) << c.nombre << " a los " << t.count() << " ns";
        }
    }
}

TEST_F(UDPIDTest, ElPrimerPuertoLibreDelRangoTieneElAnswerExclusivo)
{
    // Three free ports: the first two are taken so the answerer must settle on the third.
    const int base = PuertosLibres(3);
    ASSERT_GT(base, 0);
    QUdpSocket ocupado1, ocupado2;
    ASSERT_TRUE(ocupado1.bind(QHostAddress::AnyIPv4, quint16(base)));
    ASSERT_TRUE(ocupado2.bind(QHostAddress::AnyIPv4, quint16(base + 1)));

    IniciarUDPIDAnswer(base, base + 2);
    ASSERT_NE(UDPIDAnswerActivo, nullptr);
    EXPECT_EQ(UDPIDAnswerActivo->Puerto(), base + 2);
    EXPECT_TRUE(UDPIDAnswerActivo->Activo());
    // Nobody else can share the answerer's port.
    QUdpSocket intruso;
    // Even a bind that asks to share the address fails, so the answerer holds its port
    // exclusively.
    EXPECT_FALSE(intruso.bind(QHostAddress::AnyIPv4, quint16(base + 2),
                              QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));

    // Every port taken: no answerer, and nothing fails.
    FinalizarUDPIDAnswer();
    // With base+2 taken as well, every port in the range is busy.
    QUdpSocket ocupado3;
    ASSERT_TRUE(ocupado3.bind(QHostAddress::AnyIPv4, quint16(base + 2)));
    TCapturaBitacora bitacora;
    // One log line is written per port tried, three in all, and UDPIDAnswerActivo stays null
    // without an exception.
    IniciarUDPIDAnswer(base, base + 2);
    EXPECT_EQ(UDPIDAnswerActivo, nullptr);
    EXPECT_EQ(bitacora.Contar("TTsmUDPIDAnswer.create Error al activar UDPServer con puerto"), 3);

    // The query window's listener likewise finds no port.
    TConsultaUDPID consulta;
    // With no free port, Abrir fails and Puerto reports -1.
    EXPECT_FALSE(consulta.Abrir(base, base + 2));
    EXPECT_EQ(consulta.Puerto(), -1);
    // On the program's answer ports it says so through the dialogs given.
    const auto restaurar = qScopeGuard([] { EstablecerPuertosConsultaUDPID(); });
    // Every port given here lies in base..base+2, all taken. The scope guard restores the default
    // ports even if an assertion ends the test early.
    EstablecerPuertosConsultaUDPID({base, base, base, base + 2});
    TDialogosGuion guion(TDialogosGuion::Propio);
    // AbrirRespuestas reports its failure through the given dialogs, so the message text can be
    // compared.
    EXPECT_FALSE(consulta.AbrirRespuestas(guion));
    EXPECT_EQ(guion.TextosDeMensajes(),
              QStringList{"No fué posible abrir un puerto para obtener las respuestas."});
}

namespace {
// Counts the tones; holds the first tone until released.
class TSonidoRetenido : public TSonidoBeep
{
public:
    // The mutex protects the counters and the hold flag, which are shared with whatever thread
    // plays the tones.
    std::mutex m;
    std::condition_variable cv;
    bool retener = true;
    int tonos = 0;
    int pausas = 0;
    // Counts the tone and then blocks until Soltar. This holds the beep in the middle of its
    // pattern while the test sends more requests.
    void Tono(int, int) override
    {
        std::unique_lock<std::mutex> l(m);
        ++tonos;
        cv.wait(l, [&] { return !retener; });
    }
    void Pausa(int) override
    {
        std::lock_guard<std::mutex> l(m);
        ++pausas;
    }
    int Tonos()
    {
        std::lock_guard<std::mutex> l(m);
        return tonos;
    }
    // The flag is cleared under the lock before notifying, so a waiting Tono sees the change and
    // cannot miss the wake-up.
    void Soltar()
    {
        {
            std::lock_guard<std::mutex> l(m);
            retener = false;
        }
        cv.notify_all();
    }
};
} // namespace

// Thirty beep requests while the first beep is held produce a single pattern. IniciarBeep refuses
// to start another while one is sounding.
TEST_F(UDPIDTest, RafagaDePeticionesDeBeepSuenaUnaVez)
{
    auto sonido = std::make_shared<TSonidoRetenido>();
    EstablecerSonidoBeep(sonido);
    const int base = PuertosLibres(1);
    ASSERT_GT(base, 0);
    TTsmUDPIDAnswer answer(base);
    answer.EstablecerEsDireccionPropia([](const QHostAddress&) { return false; });
    TContador contador(answer);
    TPar par;
    for (int i = 0; i < 30; ++i)
        par.Enviar("TSMBEEP", base);
    ASSERT_TRUE(contador.Esperar(30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sonido->Tonos() == 1; }, 5000));
    EXPECT_TRUE(BeepSonando());
    EXPECT_FALSE(IniciarBeep());

    sonido->Soltar();
    // Up to ten seconds for the rest of the pattern once the held tone is released.
    ASSERT_TRUE(QTest::qWaitFor([] { return !BeepSonando(); }, 10000));
    // Forty tones and ten pauses make one full pattern of ten rounds, each four tones and a pause,
    // so the burst sounded only once.
    EXPECT_EQ(sonido->Tonos(), 40);
    EXPECT_EQ(sonido->pausas, 10);
    DetenerBeep();
}

namespace {
// Notes every step it is asked to sound, as "600/100" for a tone and "-500" for a pause.
class TSonidoAnotado : public TSonidoBeep
{
public:
    // Steps are written as "hz/ms" for tones and "-ms" for pauses, under a lock because they may
    // be recorded from another thread.
    void Tono(int hz, int ms) override { Anotar(QString::number(hz) + '/' + QString::number(ms)); }
    void Pausa(int ms) override { Anotar('-' + QString::number(ms)); }
    QStringList Pasos()
    {
        std::lock_guard<std::mutex> l(m);
        return pasos;
    }

private:
    void Anotar(const QString& paso)
    {
        std::lock_guard<std::mutex> l(m);
        pasos << paso;
    }
    std::mutex m;
    QStringList pasos;
};
} // namespace

// A beep request from another computer sounds the whole pattern through the installed sound.
TEST_F(UDPIDTest, ElBeepPideElPatronAlSonidoInstalado)
{
    // SonidoBeep returns the same shared object that was installed.
    auto sonido = std::make_shared<TSonidoAnotado>();
    EstablecerSonidoBeep(sonido);
    EXPECT_EQ(SonidoBeep(), sonido);
    const int base = PuertosLibres(1);
    ASSERT_GT(base, 0);
    TTsmUDPIDAnswer answer(base);
    answer.EstablecerEsDireccionPropia([](const QHostAddress&) { return false; });
    TContador contador(answer);
    TPar par;
    par.Enviar("TSMBEEP", base);
    ASSERT_TRUE(contador.Esperar(1));
    ASSERT_TRUE(QTest::qWaitFor([] { return !BeepSonando(); }, 10000));
    // Ten rounds, each of four 100 ms tones rising from 600 to 1200 Hz followed by a 500 ms pause.
    QStringList esperado;
    for (int vez = 0; vez < 10; ++vez)
        esperado << "600/100"
                 << "800/100"
                 << "1000/100"
                 << "1200/100"
                 << "-500";
    EXPECT_EQ(sonido->Pasos(), esperado);
    DetenerBeep();
}

TEST_F(UDPIDTest, PeticionDeBeepDeEsteEquipoNoSuena)
{
    // The own-address check is left at its default, so the loopback sender is this computer. The
    // hold is cleared so that a tone, if one wrongly sounded, would not block the test.
    auto sonido = std::make_shared<TSonidoRetenido>();
    sonido->retener = false;
    EstablecerSonidoBeep(sonido);
    const int base = PuertosLibres(1);
    ASSERT_GT(base, 0);
    TTsmUDPIDAnswer answer(base);
    TContador contador(answer);
    TPar par;
    par.Enviar("TSMBEEP", base);
    ASSERT_TRUE(contador.Esperar(1));
    EXPECT_FALSE(BeepSonando());
    EXPECT_EQ(sonido->Tonos(), 0);
}

// Procesar is fed directly with a sender address. Unknown pieces are joined into Extra with CR LF,
// and an unreadable port becomes -1. No program filter is set yet, so this answer is listed even
// though it has no PROGRAMA.
TEST(UDPIDConsulta, RespuestasSeFiltranYLasPiezasDesconocidasVanAExtra)
{
    TConsultaUDPID consulta;
    consulta.EstablecerEsDireccionPropia([](const QHostAddress& a) { return a.isLoopback(); });
    const QHostAddress otro(QStringLiteral("10.0.0.5"));
    EXPECT_TRUE(consulta.Procesar("TSMIDRESPONSE|IP=10.0.0.5|ZONA=Norte|TURNO=2|PUERTO=x", otro));
    TMemDataset& r = *consulta.Respuestas();
    r.Last();
    EXPECT_EQ(r.FieldByName("IP").AsString(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(r.FieldByName("Extra").AsString(), QStringLiteral("ZONA=Norte\r\nTURNO=2"));
    EXPECT_EQ(r.FieldByName("Puerto").AsInteger(), -1);

    // A semicolon-separated list of programs, matched without regard to case. Once it is set, an
    // answer must name a listed program and begin with exactly the TSMIDRESPONSE piece.
    consulta.AsignarProgramas(QStringLiteral("KESTRO;ZEL"));
    struct Caso
    {
        const char* datagrama;
        bool listado;
    } casos[] = {
        {"TSMIDRESPONSE|PROGRAMA=kestro", true}, {"TSMIDRESPONSE|PROGRAMA=ZEL", true},
        {"TSMIDRESPONSE|PROGRAMA=OTRO", false},  {"TSMIDRESPONSE", false},
        {"TSMIDQUERY|PROGRAMA=ZEL", false},      {"XTSMIDRESPONSE|PROGRAMA=ZEL", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(consulta.Procesar(c.datagrama, otro), c.listado) << c.datagrama;

    // This computer's answers are left out only when asked.
    EXPECT_TRUE(consulta.Procesar("TSMIDRESPONSE|PROGRAMA=ZEL", Loopback));
    // Up to here the loopback answer was listed. With exclusion on, the own-address check
    // (isLoopback here) drops it.
    consulta.AsignarExcluirEstaPC(true);
    EXPECT_FALSE(consulta.Procesar("TSMIDRESPONSE|PROGRAMA=ZEL", Loopback));
    // Four records: the unfiltered first one, the two listed programs and the loopback answer from
    // before exclusion.
    EXPECT_EQ(r.RecordCount(), 4);
}

// EnviarBeep refuses port 0 and text that is not an IP address before sending anything. A valid
// target reaches the answerer on base, which sounds the beep.
TEST_F(UDPIDTest, ElBeepDeLaVentanaLlegaAlAnswer)
{
    auto sonido = std::make_shared<TSonidoRetenido>();
    EstablecerSonidoBeep(sonido);
    const int base = PuertosLibres(2);
    ASSERT_GT(base, 0);
    TTsmUDPIDAnswer answer(base);
    answer.EstablecerEsDireccionPropia([](const QHostAddress&) { return false; });
    TContador contador(answer);
    TConsultaUDPID consulta;
    ASSERT_TRUE(consulta.Abrir(base + 1, base + 1));
    EXPECT_FALSE(consulta.EnviarBeep(QStringLiteral("127.0.0.1"), 0));
    EXPECT_FALSE(consulta.EnviarBeep(QStringLiteral("no es ip"), base));
    ASSERT_TRUE(consulta.EnviarBeep(QStringLiteral("127.0.0.1"), base));
    ASSERT_TRUE(contador.Esperar(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sonido->Tonos() == 1; }, 5000));
    sonido->Soltar();
    ASSERT_TRUE(QTest::qWaitFor([] { return !BeepSonando(); }, 10000));
    DetenerBeep();
}
