// The cue search and the waveform of a file, and the threads that run them for a player.
#include "TsmDXPlayer.h"

#include "TsmDecodificador.h"
#include "TsmErroresAudio.h"
#include "tsmAudioUtils.h"
#include "tsmDebugUtils.h"
#include "tsmUtils.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

std::atomic<int> g_hilosActivos{0};

struct TCuentaHilo
{
    TCuentaHilo() { ++g_hilosActivos; }
    ~TCuentaHilo() { --g_hilosActivos; }
};

constexpr qint64 kMarcosPorLectura = 65536;

} // namespace

double FindCue(const QString& archivo, int umbral, const TCancelacion& cancelacion)
{
    const TAnalisisAudio r = AnalizarAudio(archivo, umbral, cancelacion);
    return r.Ok ? r.Cue : 0.0;
}

bool ObtenerMuestras(const QString& archivo, TIntegerList& lista, const TCancelacion& cancelacion,
                     int* error)
{
    lista.Clear();
    const auto fallar = [&](int codigo) {
        if (error)
            *error = codigo;
        return false;
    };
    // First pass: the exact length in samples.
    qint64 total = 0;
    std::vector<qint16> lectura(static_cast<size_t>(kMarcosPorLectura));
    {
        TDecodificadorAudio decodificador(1);
        if (!decodificador.AbrirArchivo(archivo))
            return fallar(decodificador.CodigoError());
        qint64 n;
        while ((n = decodificador.Leer(lectura.data(), kMarcosPorLectura)) > 0) {
            total += n;
            if (cancelacion.Pedida())
                return fallar(eaDesconocido);
        }
        if (decodificador.Fallo())
            return fallar(decodificador.CodigoError());
    }
    // Blocks in whole samples: the waveform never splits one.
    const qint64 porBloque = total / 2000;
    if (porBloque <= 0)
        return fallar(eaFormatoArchivo);
    TDecodificadorAudio decodificador(1);
    if (!decodificador.AbrirArchivo(archivo))
        return fallar(decodificador.CodigoError());
    std::vector<qint16> bloque(static_cast<size_t>(porBloque));
    lista.BeginUpdate();
    bool ok = true;
    for (qint64 leidos = 0; leidos < total;) {
        const qint64 n = decodificador.Leer(bloque.data(), porBloque);
        if (n <= 0 || cancelacion.Pedida()) {
            ok = false;
            break;
        }
        int pico = 0;
        for (qint64 i = 0; i < n; i += 2)
            pico = std::max(pico, int(bloque[size_t(i)]));
        lista.Add(pico);
        leidos += n;
    }
    lista.EndUpdate();
    if (!ok)
        return fallar(decodificador.Fallo() ? decodificador.CodigoError() : eaDecodificar);
    return true;
}

TFindCueThread::TFindCueThread(const QString& archivo, int umbral, quint64 generacion)
    : m_archivo(archivo)
    , m_umbral(umbral)
    , m_generacion(generacion)
{}

void TFindCueThread::Interrumpir()
{
    m_cancelacion.Cancelar();
    requestInterruption();
}

void TFindCueThread::run()
{
    TCuentaHilo cuenta;
    m_cue = FindCue(m_archivo, m_umbral, m_cancelacion);
    if (!isInterruptionRequested())
        emit EntregarCue(m_generacion, m_cue);
}

TObtenerMuestrasThread::TObtenerMuestrasThread(const QString& archivo, quint64 generacion)
    : m_archivo(archivo)
    , m_generacion(generacion)
{}

void TObtenerMuestrasThread::Interrumpir()
{
    m_cancelacion.Cancelar();
    requestInterruption();
}

void TObtenerMuestrasThread::run()
{
    TCuentaHilo cuenta;
    TIntegerList lista;
    int error = 0;
    if (ObtenerMuestras(m_archivo, lista, m_cancelacion, &error)) {
        emit EntregarMuestras(m_generacion, lista.Valores());
    } else if (!isInterruptionRequested()) {
        WriteLog(QStringLiteral("TsmdxPlayer.TObtenerMuestrasThread.Execute: "
                                "BASS_StreamCreateFile = %1")
                     .arg(error));
    }
    if (!isInterruptionRequested())
        emit Terminada(m_generacion);
}

int HilosDeAnalisisActivos()
{
    return g_hilosActivos.load();
}

bool EsperarHilosDeAnalisis(int limiteMs)
{
    QDeadlineTimer limite(limiteMs);
    while (g_hilosActivos.load() > 0) {
        if (limite.hasExpired())
            return false;
        QThread::msleep(2);
    }
    // Let the threads' finished signals and queued results arrive.
    ProcesarMensajesPendientes();
    return true;
}
