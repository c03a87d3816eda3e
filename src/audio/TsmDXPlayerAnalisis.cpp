// The cue search and the waveform of a file, and the threads that run them for a player.
#include "TsmDXPlayer.h"

#include "TsmDecodificador.h"
#include "TsmErroresAudio.h"
#include "tsmAudioUtils.h"
#include "tsmDebugUtils.h"
#include "tsmUtils.h"

#include <QDeadlineTimer>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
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

namespace {

// The waveform's peaks in blocks of `porBloque` frames, fed as the frames are decoded: the peak of
// a block is its largest sample among every other one from the block's first (0 for a block of
// negative samples only); a last, shorter block counts too.
class TPicosOnda
{
public:
    explicit TPicosOnda(qint64 porBloque)
        : m_porBloque(porBloque)
    {}
    void Agregar(const qint16* muestras, qint64 n)
    {
        for (qint64 i = 0; i < n;) {
            const qint64 hasta = std::min(n, i + (m_porBloque - m_enBloque));
            for (qint64 j = i + (m_enBloque & 1); j < hasta; j += 2)
                m_pico = std::max(m_pico, int(muestras[j]));
            m_enBloque += hasta - i;
            i = hasta;
            if (m_enBloque == m_porBloque)
                Cerrar();
        }
    }
    QList<int> Terminar()
    {
        if (m_enBloque > 0)
            Cerrar();
        return std::move(m_picos);
    }

private:
    void Cerrar()
    {
        m_picos.append(m_pico);
        m_pico = 0;
        m_enBloque = 0;
    }
    qint64 m_porBloque;
    qint64 m_enBloque = 0;
    int m_pico = 0;
    QList<int> m_picos;
};

// The waveform has 2000 blocks of whole frames (and the rest in one more).
qint64 FramesPorBloque(qint64 total)
{
    return total / 2000;
}

// What one decoding pass of a file gives: its length, its last frame of sound and, when asked,
// its waveform. The waveform's blocks are sized from the length the container announces while
// decoding; when the true length sizes them otherwise, the waveform alone is read again.
struct TPasadaAudio
{
    int error = eaOK; // the engine's error number, eaOK when decoded to the end
    bool cancelado = false;
    qint64 total = 0;   // frames
    qint64 ultimo = -1; // last frame at or over the threshold
    bool ondaOk = false;
    QList<int> onda;
};

// The waveform of a file whose length is known, read again.
int LeerOnda(const QString& archivo, qint64 total, QList<int>& onda,
             const TCancelacion& cancelacion)
{
    TDecodificadorAudio decodificador(1);
    if (!decodificador.AbrirArchivo(archivo))
        return decodificador.CodigoError();
    TPicosOnda picos(FramesPorBloque(total));
    std::vector<qint16> lectura(static_cast<size_t>(kMarcosPorLectura));
    for (qint64 leidos = 0; leidos < total;) {
        const qint64 n =
            decodificador.Leer(lectura.data(), std::min(kMarcosPorLectura, total - leidos));
        if (n <= 0 || cancelacion.Pedida())
            return decodificador.Fallo() ? decodificador.CodigoError() : eaDecodificar;
        picos.Agregar(lectura.data(), n);
        leidos += n;
    }
    onda = picos.Terminar();
    return eaOK;
}

TPasadaAudio Decodificar(const QString& archivo, int umbral, bool conOnda,
                         const TCancelacion& cancelacion)
{
    TPasadaAudio r;
    TDecodificadorAudio decodificador(1);
    if (!decodificador.AbrirArchivo(archivo)) {
        r.error = decodificador.CodigoError();
        return r;
    }
    const qint64 porBloqueEstimado = FramesPorBloque(decodificador.MarcosEstimados());
    std::optional<TPicosOnda> picos;
    if (conOnda && porBloqueEstimado > 0)
        picos.emplace(porBloqueEstimado);
    std::vector<qint16> lectura(static_cast<size_t>(kMarcosPorLectura));
    while (true) {
        const qint64 n = decodificador.Leer(lectura.data(), kMarcosPorLectura);
        if (n <= 0)
            break;
        for (qint64 i = n - 1; i >= 0; --i) {
            if (std::abs(int(lectura[size_t(i)])) >= umbral) {
                r.ultimo = r.total + i;
                break;
            }
        }
        if (picos)
            picos->Agregar(lectura.data(), n);
        r.total += n;
        if (cancelacion.Pedida()) {
            r.cancelado = true;
            r.error = eaDesconocido;
            return r;
        }
    }
    if (decodificador.Fallo()) {
        r.error = decodificador.CodigoError();
        return r;
    }
    if (r.total == 0) {
        r.error = eaFormatoArchivo;
        return r;
    }
    if (!conOnda || FramesPorBloque(r.total) <= 0)
        return r;
    if (picos && FramesPorBloque(r.total) == porBloqueEstimado) {
        r.onda = picos->Terminar();
        r.ondaOk = true;
    } else {
        r.ondaOk = LeerOnda(archivo, r.total, r.onda, cancelacion) == eaOK;
        if (!r.ondaOk)
            r.onda.clear();
    }
    return r;
}

void Copiar(const QList<int>& valores, TIntegerList& lista)
{
    lista.BeginUpdate();
    for (int v : valores)
        lista.Add(v);
    lista.EndUpdate();
}

TAnalisisAudio Analisis(const QString& archivo, const TPasadaAudio& p)
{
    TAnalisisAudio r;
    r.Archivo = archivo;
    if (p.cancelado) {
        r.Error = QStringLiteral("Cancelado");
        return r;
    }
    if (p.error != eaOK) {
        r.Error = QStringLiteral("Ocurrió un error al abrir el archivo \"%1\" (%2)")
                      .arg(archivo, NombreErrorBASS(p.error));
        return r;
    }
    r.Duracion = double(p.total) / TDecodificadorAudio::kFrecuencia;
    if (p.ultimo >= 0) {
        const double cue = double(p.total - (p.ultimo + 1)) / TDecodificadorAudio::kFrecuencia;
        r.Cue = cue < 0.1 ? 0.0 : Redondear(1, cue);
    }
    r.Ok = true;
    return r;
}

} // namespace

TAnalisisAudio AnalizarAudio(const QString& archivo, int umbral, const TCancelacion& cancelacion,
                             TIntegerList* onda)
{
    if (onda)
        onda->Clear();
    if (!QFileInfo(archivo).isFile()) {
        TAnalisisAudio r;
        r.Archivo = archivo;
        r.Error = QStringLiteral("El archivo %1 no existe").arg(archivo);
        return r;
    }
    const TPasadaAudio p = Decodificar(archivo, umbral, onda != nullptr, cancelacion);
    if (onda && p.ondaOk)
        Copiar(p.onda, *onda);
    return Analisis(archivo, p);
}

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
    // The threshold plays no part in the waveform.
    const TPasadaAudio p = Decodificar(archivo, 32767, true, cancelacion);
    if (p.error != eaOK)
        return fallar(p.error);
    if (FramesPorBloque(p.total) <= 0)
        return fallar(eaFormatoArchivo);
    if (!p.ondaOk)
        return fallar(eaDecodificar);
    Copiar(p.onda, lista);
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
        // Opened but not readable to its end: the user is told (on the main thread).
        if (error == eaDecodificar)
            emit Ilegible(m_generacion, error);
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
    TContextoTrabajo().Atender();
    return true;
}
