#include "ApoyoAudio.h"
#include "TDialogosGuion.h"
#include "TsmDXPlayer.h"
#include "TsmErroresAudio.h"
#include "tsmAudioUtils.h"

#include <QFile>
#include <QThread>

namespace {

std::vector<short> ConUltimaMuestra(std::vector<short> v, short valor)
{
    v.back() = valor;
    return v;
}

// Samples whose waveform is known block by block: in every block of `porBloque` one looked-at
// sample (an even place of the block) carries the block's own peak and a louder one sits at an odd
// place, which the waveform does not look at. The last `silencio` samples are quiet.
std::vector<short> MuestrasConPicosConocidos(qint64 porBloque, qint64 total, qint64 silencio)
{
    std::vector<short> v(size_t(total), 0);
    for (qint64 i = 0; i < total - silencio; ++i) {
        const qint64 bloque = i / porBloque;
        const qint64 lugar = i % porBloque;
        if (lugar == 2 * (bloque % (porBloque / 2)))
            v[size_t(i)] = short(100 + (bloque * 37) % 20000);
        else if (lugar == 1)
            v[size_t(i)] = 30000;
        else if (lugar == 3)
            v[size_t(i)] = -25000;
    }
    return v;
}

// The waveform by its definition: 2,000 blocks of whole samples (and the rest in one more), each
// the largest of every other sample from its first, never under 0.
QList<int> OndaEsperada(const std::vector<short>& v)
{
    const qint64 porBloque = qint64(v.size()) / 2000;
    QList<int> r;
    for (qint64 inicio = 0; inicio < qint64(v.size()); inicio += porBloque) {
        int pico = 0;
        for (qint64 i = inicio; i < std::min<qint64>(inicio + porBloque, qint64(v.size())); i += 2)
            pico = std::max(pico, int(v[size_t(i)]));
        r << pico;
    }
    return r;
}

// Makes a WAV file announce `marcos` frames of data while holding what it holds.
bool AnunciarMarcos(const QString& ruta, quint32 marcos)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const QByteArray cabecera = f.read(256);
    const qsizetype data = cabecera.indexOf("data");
    if (data < 0 || !f.seek(data + 4))
        return false;
    const quint32 bytes = marcos * 2;
    const char tamano[4] = {char(bytes & 0xff), char((bytes >> 8) & 0xff),
                            char((bytes >> 16) & 0xff), char((bytes >> 24) & 0xff)};
    return f.write(tamano, 4) == 4;
}

} // namespace

using CueYOnda = PruebaAudio;

TEST_F(CueYOnda, CueDondeTerminaElSonidoEnCadaFormato)
{
    struct Caso
    {
        const char* archivo;
        double sonido;
        double silencio;
        double cue;
        double tolerancia;
    };
    const Caso casos[] = {
        {"a.wav", 3.0, 3.46, 3.5, 0.0},  {"b.wav", 3.0, 0.05, 0.0, 0.0},
        {"c.mp3", 3.0, 2.0, 2.0, 0.1},   {"d.ogg", 3.0, 2.0, 2.0, 0.1},
        {"e.flac", 3.0, 1.24, 1.2, 0.0}, {"f.wav", 0.0, 2.0, 0.0, 0.0},
    };
    for (const auto& c : casos) {
        const QString ruta = Generar(QString::fromLatin1(c.archivo), Tono(c.sonido, c.silencio));
        EXPECT_NEAR(FindCue(ruta, 4000), c.cue, c.tolerancia) << c.archivo;
    }
}

TEST_F(CueYOnda, UnaMuestraFuerteAlFinalDaCueCero)
{
    const QString ruta =
        Generar(QStringLiteral("u.wav"), ConUltimaMuestra(Tono(1.0, 2.0), -20000), 1);
    EXPECT_EQ(FindCue(ruta, 4000), 0.0);
    EXPECT_EQ(FindCue(ruta, 30000), 0.0); // nothing reaches the threshold: no cue
}

TEST_F(CueYOnda, ArchivoIlegibleNoTieneCueNiOnda)
{
    const QString ruta = Ruta(QStringLiteral("roto.ogg"));
    ASSERT_TRUE(GenerarArchivoDanado(ruta));
    EXPECT_EQ(FindCue(ruta, 4000), 0.0);
    TIntegerList lista;
    int error = 0;
    EXPECT_FALSE(ObtenerMuestras(ruta, lista, {}, &error));
    EXPECT_NE(error, 0);
    EXPECT_EQ(lista.Count(), 0);
    EXPECT_FALSE(ObtenerMuestras(Ruta(QStringLiteral("no.wav")), lista));
}

TEST_F(CueYOnda, DosMilPuntosConElPicoDeCadaBloque)
{
    TIntegerList lista;
    ASSERT_TRUE(ObtenerMuestras(Generar(QStringLiteral("t.mp3"), Tono(4.0, 0.0, 25000)), lista));
    EXPECT_GE(lista.Count(), 2000);
    EXPECT_LE(lista.Count(), 2010);
    EXPECT_NEAR(lista.Max(), 25000, 1500);

    // Exact counts with whole samples per block.
    struct Caso
    {
        qint64 muestras;
        short valor;
        int cuantos;
    };
    const Caso casos[] = {
        {2000 * 2205, 12345, 2000},     // exactly 2,000 blocks
        {2000 * 2205 + 1, 12345, 2001}, // one sample more: one more block
        {2000 * 44, -9000, 2000},       // negative samples never win: peaks of 0
        {2000 * 3, 7, 2000},            // three samples a block: two of them looked at
    };
    for (const auto& c : casos) {
        const QString ruta =
            Generar(QStringLiteral("k%1.wav").arg(c.muestras), Constante(c.muestras, c.valor), 1);
        ASSERT_TRUE(ObtenerMuestras(ruta, lista)) << c.muestras;
        EXPECT_EQ(lista.Count(), c.cuantos) << c.muestras;
        EXPECT_EQ(lista.Max(), std::max<int>(c.valor, 0)) << c.muestras;
    }
}

TEST_F(CueYOnda, MenosDeDosMilMuestrasNoDaOnda)
{
    TIntegerList lista;
    EXPECT_FALSE(
        ObtenerMuestras(Generar(QStringLiteral("corto.wav"), Constante(1999, 100), 1), lista));
}

TEST_F(CueYOnda, UnaBusquedaCanceladaTerminaSinResultado)
{
    const QString ruta = Generar(QStringLiteral("largo.wav"), Tono(10.0, 1.0));
    TCancelacion cancelada;
    cancelada.Cancelar();
    EXPECT_EQ(FindCue(ruta, 4000, cancelada), 0.0);
    TIntegerList lista;
    EXPECT_FALSE(ObtenerMuestras(ruta, lista, cancelada));
}

TEST_F(CueYOnda, LosHilosEntreganConSuGeneracion)
{
    const QString ruta = Generar(QStringLiteral("h.wav"), Tono(1.0, 0.5));
    auto* cue = new TFindCueThread(ruta, 4000, 7);
    quint64 generacion = 0;
    double valor = -1;
    QObject receptor;
    QObject::connect(cue, &TFindCueThread::EntregarCue, &receptor, [&](quint64 g, double c) {
        generacion = g;
        valor = c;
    });
    QObject::connect(cue, &QThread::finished, cue, &QObject::deleteLater);
    auto* onda = new TObtenerMuestrasThread(ruta, 8);
    int puntos = 0;
    QObject::connect(onda, &TObtenerMuestrasThread::EntregarMuestras, &receptor,
                     [&](quint64 g, const QList<int>& m) { puntos = g == 8 ? int(m.size()) : -1; });
    QObject::connect(onda, &QThread::finished, onda, &QObject::deleteLater);
    cue->start();
    onda->start();
    ASSERT_TRUE(EsperarQue([&] { return valor >= 0 && puntos != 0; }));
    EXPECT_EQ(generacion, 7u);
    EXPECT_DOUBLE_EQ(valor, 0.5);
    EXPECT_GE(puntos, 2000);
    ASSERT_TRUE(EsperarHilosDeAnalisis(5000));
}

TEST_F(CueYOnda, ElReproductorAvisaQueTerminoLaOndaAunSinMuestras)
{
    // A file the decoder refuses for the waveform, and a good one.
    const QString roto = Ruta(QStringLiteral("corto.wav"));
    ASSERT_TRUE(GenerarAudio(roto, Tono(0.01, 0.0), 1)); // too short for a waveform
    const QString bueno = Generar(QStringLiteral("b.wav"), Tono(1.0, 0.5));
    struct Caso
    {
        QString archivo;
        bool muestras;
    };
    for (const Caso& k : {Caso{roto, false}, Caso{bueno, true}}) {
        TTsmDXPlayer p;
        p.SetAutoCue(false);
        p.Open(k.archivo);
        int terminadas = 0;
        bool conMuestras = false;
        p.OnSamplesFound = [&](TTsmDXPlayer*, const TIntegerList&) { conMuestras = true; };
        p.OnWaveEnded = [&](TTsmDXPlayer*) { ++terminadas; };
        p.StartGetWave();
        EXPECT_TRUE(p.CalculandoOnda());
        ASSERT_TRUE(EsperarQue([&] { return terminadas > 0; })) << k.archivo.toStdString();
        EXPECT_EQ(conMuestras, k.muestras);
        EXPECT_FALSE(p.CalculandoOnda());
        ASSERT_TRUE(EsperarHilosDeAnalisis(5000));
        EXPECT_EQ(terminadas, 1);
    }
}

// A file that opens but cannot be read to its end: the user is told through the dialogs the
// player's owner handed it, on the main thread, with the engine's error; never through the
// program's own. A player that left the file before says nothing; one without dialogs only logs.
TEST_F(CueYOnda, UnaOndaQueNoSePuedeLeerSeLeDiceAlUsuario)
{
    const QString ilegible = Ruta(QStringLiteral("ilegible.wav"));
    ASSERT_TRUE(GenerarArchivoIlegible(ilegible));
    TIntegerList lista;
    int error = 0;
    EXPECT_FALSE(ObtenerMuestras(ilegible, lista, {}, &error));
    EXPECT_EQ(error, eaDecodificar);

    // The dialogs handed to the player, apart from the program's.
    struct TDialogosConHilo : TDialogosGuion
    {
        TDialogosConHilo()
            : TDialogosGuion(Propio)
        {}
        QThread* hilo = nullptr;
        int Mensaje(const QString& texto, TTipoMensaje tipo, TBotonesMensaje botones,
                    const QString& titulo) override
        {
            hilo = QThread::currentThread();
            return TDialogosGuion::Mensaje(texto, tipo, botones, titulo);
        }
    } guion;
    TDialogosGuion programa; // the program's dialogs: they hear nothing
    TTsmDXPlayer p;
    p.SetDialogos(&guion);
    p.SetAutoCue(false);
    p.Open(ilegible);
    int terminadas = 0;
    p.OnWaveEnded = [&](TTsmDXPlayer*) { ++terminadas; };
    p.StartGetWave();
    ASSERT_TRUE(EsperarQue([&] { return terminadas > 0; }));
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_EQ(guion.mensajes[0].tipo, TTipoMensaje::Error);
    EXPECT_EQ(guion.mensajes[0].texto,
              QStringLiteral("Ocurrió un error al leer la onda del archivo \"") + ilegible +
                  QStringLiteral("\" (BASS_ERROR_DECODE)"));
    EXPECT_EQ(guion.hilo, QCoreApplication::instance()->thread());

    // Another file opened before the result arrives.
    guion.mensajes.clear();
    p.StartGetWave();
    p.Open(Generar(QStringLiteral("b.wav"), Tono(1.0, 0.5)));
    ASSERT_TRUE(EsperarHilosDeAnalisis(10000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(guion.mensajes.empty());

    // Without dialogs of its own.
    p.SetDialogos(nullptr);
    p.Open(ilegible);
    terminadas = 0;
    p.StartGetWave();
    ASSERT_TRUE(EsperarQue([&] { return terminadas > 0; }));
    EXPECT_TRUE(guion.mensajes.empty());
    EXPECT_TRUE(programa.mensajes.empty()) << programa.TextosDeMensajes().join("\n").toStdString();
}

TEST_F(CueYOnda, LaOndaDeUnArchivoDejadoNoSeEntrega)
{
    const QString primero = Generar(QStringLiteral("p.wav"), Tono(2.0, 0.5));
    const QString segundo = Generar(QStringLiteral("s.wav"), Tono(1.0, 0.5));
    TTsmDXPlayer p;
    p.SetAutoCue(false);
    p.Open(primero);
    int avisos = 0;
    p.OnSamplesFound = [&](TTsmDXPlayer*, const TIntegerList&) { ++avisos; };
    p.OnWaveEnded = [&](TTsmDXPlayer*) { ++avisos; };
    p.StartGetWave();
    p.StartFindCue();
    p.Open(segundo); // the jobs of the first file are dropped
    bool cue = false;
    p.OnCueFound = [&](TTsmDXPlayer*) { cue = true; };
    ASSERT_TRUE(EsperarHilosDeAnalisis(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(avisos, 0);
    EXPECT_FALSE(cue);
    EXPECT_EQ(p.FileName(), segundo);
}

// Duration, cue and waveform from one decoding pass give the values the file is known to hold,
// both when the container announces the true length and when it announces another one (the
// waveform is then read again with the true block size).
TEST_F(CueYOnda, DuracionCueYOndaDeUnaSolaPasadaConValoresConocidos)
{
    struct Caso
    {
        const char* archivo;
        qint64 porBloque;
        qint64 resto;
        qint64 silencio;
        quint32 anunciados; // 0: the true length
    };
    const Caso casos[] = {
        {"p1.wav", 50, 0, 44100, 0},        {"p2.wav", 61, 17, 22050, 0},
        {"p3.wav", 44, 1999, 0, 0},         {"p4.wav", 50, 0, 44100, 2000 * 100},
        {"p5.wav", 33, 5, 4410, 2000 * 40},
    };
    for (const Caso& c : casos) {
        const qint64 total = 2000 * c.porBloque + c.resto;
        const std::vector<short> muestras =
            MuestrasConPicosConocidos(c.porBloque, total, c.silencio);
        const QString ruta = Generar(QString::fromLatin1(c.archivo), muestras, 1);
        if (c.anunciados > 0) {
            ASSERT_TRUE(AnunciarMarcos(ruta, c.anunciados)) << c.archivo;
        }
        qint64 ultimo = total - 1;
        while (ultimo >= 0 && std::abs(int(muestras[size_t(ultimo)])) < 4000)
            --ultimo;
        const double cue = double(total - 1 - ultimo) / 44100.0;

        TIntegerList onda;
        const TAnalisisAudio r = AnalizarAudio(ruta, 4000, {}, &onda);
        ASSERT_TRUE(r.Ok) << c.archivo << " " << r.Error.toStdString();
        EXPECT_DOUBLE_EQ(r.Duracion, double(total) / 44100.0) << c.archivo;
        EXPECT_DOUBLE_EQ(r.Cue, cue < 0.1 ? 0.0 : std::round(cue * 10.0) / 10.0) << c.archivo;
        const QList<int> esperada = OndaEsperada(muestras);
        const qint64 porBloque = total / 2000;
        EXPECT_EQ(esperada.size(), (total + porBloque - 1) / porBloque) << c.archivo;
        EXPECT_EQ(onda.Valores(), esperada) << c.archivo;
        // The waveform alone and the cue alone agree with the single pass.
        TIntegerList sola;
        ASSERT_TRUE(ObtenerMuestras(ruta, sola)) << c.archivo;
        EXPECT_EQ(sola.Valores(), esperada) << c.archivo;
        EXPECT_DOUBLE_EQ(FindCue(ruta, 4000), r.Cue) << c.archivo;
        EXPECT_EQ(AnalizarAudio(ruta, 4000).Duracion, r.Duracion) << c.archivo;
    }

    // Compressed files: the pass and the waveform alone agree, 2,000 points or a few more.
    const QString mp3 = Generar(QStringLiteral("p.mp3"), Tono(4.0, 1.0, 25000));
    TIntegerList onda;
    const TAnalisisAudio r = AnalizarAudio(mp3, 4000, {}, &onda);
    ASSERT_TRUE(r.Ok);
    EXPECT_NEAR(r.Duracion, 5.0, 0.1);
    EXPECT_NEAR(r.Cue, 1.0, 0.1);
    TIntegerList sola;
    ASSERT_TRUE(ObtenerMuestras(mp3, sola));
    EXPECT_EQ(onda.Valores(), sola.Valores());
    EXPECT_GE(onda.Count(), 2000);
    EXPECT_LE(onda.Count(), 2010);

    // A damaged file gives neither values nor waveform.
    const QString roto = Ruta(QStringLiteral("roto.mp3"));
    ASSERT_TRUE(GenerarArchivoDanado(roto));
    EXPECT_FALSE(AnalizarAudio(roto, 4000, {}, &onda).Ok);
    EXPECT_EQ(onda.Count(), 0);
}
