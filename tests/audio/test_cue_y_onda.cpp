#include "ApoyoAudio.h"
#include "TsmDXPlayer.h"

namespace {

std::vector<short> ConUltimaMuestra(std::vector<short> v, short valor)
{
    v.back() = valor;
    return v;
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
