/*
 * Drives one stream of the shared audio engine as a player: opening, playing, pausing, stopping
 * and fading a file, and reporting cue, talk-over and end points, position and levels. Every
 * method checks the engine handle m_flujo. Engine syncs fire on the engine's thread and are
 * re-posted to the main thread as queued calls, which first check that the handle is still
 * current. Cue search and waveform threads tag their results with m_generacion, which Open and
 * Close increase so late results are dropped. The progress view and the level meters are linked
 * both ways, and a 33 ms timer drives updates.
 */
#include "TsmDXPlayer.h"

#include "TsmEnlacesAudio.h"
#include "TsmMotorAudio.h"
#include "tsmAudioUtils.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cmath>

namespace {

TMotorAudio& Motor()
{
    return TMotorAudio::Instancia();
}

} // namespace

// ---- links ---------------------------------------------------------------------------------

IProgresoAudio::~IProgresoAudio()
{
    // The player keeps a raw pointer to this view, so that pointer is cleared before the view is
    // gone.
    if (m_player)
        m_player->OlvidarProgreso(this);
}

void IProgresoAudio::SetPlayer(TTsmDXPlayer* player)
{
    // Linking goes through the player's SetAudioProgress, which keeps both back pointers; passing
    // null detaches the view from its current player.
    if (player == m_player)
        return;
    if (player)
        player->SetAudioProgress(this);
    else if (m_player)
        m_player->SetAudioProgress(nullptr);
}

IMedidorNivel::~IMedidorNivel()
{
    // The list is copied first because OlvidarMedidor removes this player from m_players while the
    // loop runs.
    const auto players = m_players;
    for (TTsmDXPlayer* p : players)
        p->OlvidarMedidor(this);
}

// ---- file names ----------------------------------------------------------------------------

TNombreDecodificado DecodificarNombreDeArchivo(const QString& archivo)
{
    // completeBaseName drops only the last extension. "A12 - Singer - Song.mp3" gives code A12,
    // performer Singer and title Song. With one dash, "A12 - Song" gives title Song and uses the
    // code as performer. With no dash, all three fields are the whole name.
    const QString nombre = QFileInfo(archivo).completeBaseName();
    TNombreDecodificado r;
    const int primero = nombre.indexOf(QLatin1Char('-'));
    if (primero < 0) {
        r.Codigo = r.Interprete = r.Titulo = nombre.trimmed();
        return r;
    }
    r.Codigo = nombre.left(primero).trimmed();
    const QString resto = nombre.mid(primero + 1);
    const int segundo = resto.indexOf(QLatin1Char('-'));
    if (segundo < 0) {
        r.Titulo = resto.trimmed();
        r.Interprete = r.Codigo;
    } else {
        r.Interprete = resto.left(segundo).trimmed();
        // Only the first two dashes split the name; later dashes stay in the title.
        r.Titulo = resto.mid(segundo + 1).trimmed();
    }
    return r;
}

// ---- the player ----------------------------------------------------------------------------

TTsmDXPlayer::TTsmDXPlayer(QObject* owner)
    : QObject(owner)
    , m_timer(new QTimer(this))
{
    // Gives about 30 refreshes a second while the timer runs. Exceptions from a refresh are
    // logged, so they never leave the timer slot.
    m_timer->setInterval(33);
    connect(m_timer, &QTimer::timeout, this, [this] {
        try {
            ActualizarPosicion();
        } catch (const std::exception& e) {
            LogSilentExcept(QStringLiteral("TTsmDXPlayer.ActualizarPosicion"), e);
        }
    });
}

TTsmDXPlayer::~TTsmDXPlayer()
{
    // The engine stream stops first, then the timer and both helper threads, before the stream is
    // freed. The view's and meters' back pointers are cleared last, so neither keeps a pointer to
    // this player.
    if (IsPlaying())
        Motor().Detener(m_flujo);
    m_timer->stop();
    DetenerBusquedaDeCue();
    DetenerOnda();
    LiberarFlujo();
    if (m_progreso)
        m_progreso->m_player = nullptr;
    for (IMedidorNivel* m : {m_nivelIzq, m_nivelDer}) {
        if (m)
            m->m_players.removeAll(this);
    }
}

bool TTsmDXPlayer::TimerActivo() const
{
    return m_timer->isActive();
}

void TTsmDXPlayer::SetAudioCode(const QString& v)
{
    m_audioCode = v;
    RefrescarProgreso();
}

void TTsmDXPlayer::SetAudioName(const QString& v)
{
    m_audioName = v;
    RefrescarProgreso();
}

void TTsmDXPlayer::SetPerformerName(const QString& v)
{
    m_performerName = v;
    RefrescarProgreso();
}

void TTsmDXPlayer::SetAuthorName(const QString& v)
{
    m_authorName = v;
    RefrescarProgreso();
}

void TTsmDXPlayer::SetAudioDeviceIndex(int v)
{
    // Returns early when the same device is already up. A failure is swallowed here and raised
    // again by the next Open.
    if (v == m_audioDeviceIndex && m_hayDispositivo)
        return;
    m_audioDeviceIndex = v;
    try {
        InicializarDispositivo();
    } catch (const Exception&) {
        // Without a device the next Open tries again and raises the failure.
    }
}

void TTsmDXPlayer::InicializarDispositivo()
{
    const int numero = Motor().Inicializar(m_audioDeviceIndex);
    // Only results below -1 are failures. The returned number replaces the requested index and is
    // the device that new streams are created on.
    if (numero < -1)
        throw EInOutError(
            QStringLiteral("No fue posible inicializar el dispositivo de audio %1 (%2)")
                .arg(m_audioDeviceIndex)
                .arg(NombreErrorBASS(Motor().Error())));
    m_audioDeviceIndex = numero;
    m_dispositivoIniciado = numero;
    m_hayDispositivo = true;
}

void TTsmDXPlayer::SetAudioProgress(IProgresoAudio* v)
{
    if (v == m_progreso)
        return;
    // The old view forgets this player, and a view taken from another player is removed from it,
    // so a view is linked to one player at a time.
    if (m_progreso)
        m_progreso->m_player = nullptr;
    if (v && v->m_player && v->m_player != this)
        v->m_player->m_progreso = nullptr;
    m_progreso = v;
    if (v)
        v->m_player = this;
    RefrescarProgreso();
}

void TTsmDXPlayer::OlvidarProgreso(IProgresoAudio* p)
{
    if (m_progreso == p)
        m_progreso = nullptr;
}

void TTsmDXPlayer::AsignarMedidor(IMedidorNivel*& destino, IMedidorNivel* nuevo)
{
    if (destino == nuevo)
        return;
    IMedidorNivel* anterior = destino;
    destino = nuevo;
    // The same meter may serve both channels, so this player stays in its list while either slot
    // still holds it.
    if (anterior && anterior != m_nivelIzq && anterior != m_nivelDer)
        anterior->m_players.removeAll(this);
    if (nuevo) {
        if (!nuevo->m_players.contains(this))
            nuevo->m_players.append(this);
        // A new meter starts at its minimum before the first reading.
        nuevo->SetLevel(nuevo->MinValue());
    }
    UpdateLevels();
}

void TTsmDXPlayer::SetLevelLeft(IMedidorNivel* v)
{
    AsignarMedidor(m_nivelIzq, v);
}

void TTsmDXPlayer::SetLevelRight(IMedidorNivel* v)
{
    AsignarMedidor(m_nivelDer, v);
}

void TTsmDXPlayer::OlvidarMedidor(IMedidorNivel* m)
{
    if (m_nivelIzq == m)
        m_nivelIzq = nullptr;
    if (m_nivelDer == m)
        m_nivelDer = nullptr;
    m->m_players.removeAll(this);
}

void TTsmDXPlayer::SetAutoCue(bool v)
{
    if (v == m_autoCue)
        return;
    m_autoCue = v;
    // Turning auto cue off drops a running search; turning it on while a stream is open starts a
    // search at once.
    if (!v)
        DetenerBusquedaDeCue();
    else if (m_flujo)
        StartFindCue();
}

void TTsmDXPlayer::SetVolume(int v)
{
    // Kept in 0..100 and given to the engine as 0.0..1.0, so 75 becomes 0.75.
    m_volume = std::clamp(v, 0, 100);
    if (m_flujo)
        Motor().AsignarVolumen(m_flujo, float(m_volume) / 100.0f);
}

void TTsmDXPlayer::SetLoop(bool v)
{
    m_loop = v;
    if (m_flujo)
        Motor().AsignarLoop(m_flujo, v);
}

void TTsmDXPlayer::SetFadeTimeMS(int v)
{
    m_fadeTimeMS = std::max(v, 0);
    RefrescarProgreso();
}

void TTsmDXPlayer::SetCueInSecs(double v)
{
    m_cueInSecs = std::max(v, 0.0);
    AplicarCueInOut();
}

void TTsmDXPlayer::SetCueInEnabled(bool v)
{
    m_cueInEnabled = v;
    AplicarCueInOut();
}

void TTsmDXPlayer::SetCueOutSecs(double v)
{
    m_cueOutSecs = std::max(v, 0.0);
    AplicarCueInOut();
}

void TTsmDXPlayer::SetCueOutEnabled(bool v)
{
    m_cueOutEnabled = v;
    AplicarCueInOut();
}

void TTsmDXPlayer::SetLoadFileToMemory(bool v)
{
    if (v == m_loadFileToMemory)
        return;
    m_loadFileToMemory = v;
    // Changing the mode reopens the current file, which stops playback.
    if (m_flujo) {
        Stop();
        try {
            Open(m_archivo);
        } catch (const Exception&) {
            // Left without a stream, as a failed Open leaves it.
        }
    }
}

void TTsmDXPlayer::LiberarFlujo()
{
    if (m_flujo)
        Motor().LiberarFlujo(m_flujo);
    m_flujo = 0;
    // The sync handles belong to the freed stream, so they are zeroed too. The memory copy is
    // dropped after the stream made from it is freed.
    m_syncCue = m_syncCueOut = m_syncPisada = 0;
    m_memoria.clear();
}

void TTsmDXPlayer::DetenerBusquedaDeCue()
{
    if (m_hiloCue) {
        // The thread is not waited for; it deletes itself once it finishes, as set up in
        // StartFindCue.
        m_hiloCue->Interrumpir();
        m_hiloCue->disconnect(this); // its result is dropped
        m_hiloCue = nullptr;
    }
}

void TTsmDXPlayer::DetenerOnda()
{
    if (m_hiloOnda) {
        m_hiloOnda->Interrumpir();
        m_hiloOnda->disconnect(this);
        m_hiloOnda = nullptr;
    }
}

void TTsmDXPlayer::Open(const QString& archivo)
{
    const QString anterior = m_archivo;
    m_archivo = archivo;
    // The failure is raised once the player is left as it is after it (no stream).
    QString fallo;
    if (!m_hayDispositivo) {
        try {
            InicializarDispositivo();
        } catch (const Exception& e) {
            // A device failure is kept rather than thrown, so the old stream below is still
            // cleared.
            fallo = e.Message();
        }
    }
    // Clears the old cue and its sync while the old stream still exists.
    SetCue(0);
    DetenerBusquedaDeCue();
    DetenerOnda();
    // Invalidates any cue or waveform result still on its way for the previous file.
    ++m_generacion;
    if (m_flujo && IsPlaying())
        Motor().Detener(m_flujo);
    LiberarFlujo();

    if (!archivo.isEmpty() && QFileInfo(archivo).isFile()) {
        // Reopening the same file keeps its waveform and its names.
        if (archivo != anterior) {
            if (m_progreso)
                m_progreso->ClearWaveSamples();
            if (DecodeFileName) {
                const TNombreDecodificado n = DecodificarNombreDeArchivo(archivo);
                m_audioName = n.Titulo;
                m_performerName = n.Interprete;
                m_audioCode = n.Codigo;
            }
        }
        if (m_hayDispositivo) {
            // In memory mode the whole file is read into m_memoria, and the stream is made from
            // that buffer.
            if (m_loadFileToMemory) {
                QFile f(archivo);
                if (f.open(QIODevice::ReadOnly))
                    m_memoria = f.readAll();
                if (f.error() != QFile::NoError) {
                    fallo = QStringLiteral("Ocurrió un error al abrir el archivo \"%1\" (%2)")
                                .arg(archivo, NombreErrorBASS(2));
                    m_memoria.clear();
                } else {
                    m_flujo = Motor().CrearFlujoMemoria(m_dispositivoIniciado, m_memoria);
                }
            } else {
                m_flujo = Motor().CrearFlujoArchivo(m_dispositivoIniciado, archivo);
            }
        }
        if (m_flujo) {
            const quint32 flujo = m_flujo;
            // Called on the engine's thread before it stops a faded stream: whether it still
            // plays is decided there, and the stop runs on the main thread.
            Motor().AgregarSync(flujo, TMotorAudio::TTipoSync::FinDeslizamiento, 0,
                                [this](quint32 f, quint32) {
                                    const auto e = Motor().Estado(f);
                                    if (e != TMotorAudio::TEstado::Reproduciendo &&
                                        e != TMotorAudio::TEstado::Atascado)
                                        return;
                                    QMetaObject::invokeMethod(
                                        this,
                                        [this, f] {
                                            // A stream replaced in the meantime is left alone.
                                            if (m_flujo == f)
                                                Stop();
                                        },
                                        Qt::QueuedConnection);
                                });
            // The end of the stream is handled by EndSyncproc on the main thread.
            Motor().AgregarSync(flujo, TMotorAudio::TTipoSync::Fin, 0, [this](quint32 f, quint32) {
                QMetaObject::invokeMethod(
                    this, [this, f] { EndSyncproc(f); }, Qt::QueuedConnection);
            });
            Motor().AsignarVolumen(flujo, float(m_volume) / 100.0f);
            // Cue search and waveform extraction start only once a stream exists.
            if (m_autoCue)
                StartFindCue();
            if (AutoGetWave)
                StartGetWave();
        } else if (fallo.isEmpty()) {
            fallo = QStringLiteral("Ocurrió un error al abrir el archivo \"%1\" (%2)")
                        .arg(archivo, NombreErrorBASS(m_hayDispositivo ? Motor().Error() : 8));
        }
    } else if (!archivo.isEmpty()) {
        fallo = QStringLiteral("El archivo %1 no existe").arg(archivo);
    } else {
        // An empty name also clears the remembered file, the points and the title and performer.
        fallo = QStringLiteral("Se paso un nombre de archivo vacio al reproductor");
        m_archivo.clear();
        m_cue = 0;
        m_intro = 0;
        m_audioName.clear();
        m_performerName.clear();
    }
    // The view is refreshed before the failure is raised, so it shows the player as the failure
    // left it.
    RefrescarProgreso();
    if (!fallo.isEmpty())
        throw EInOutError(fallo);
}

void TTsmDXPlayer::Close()
{
    Stop();
    DetenerBusquedaDeCue();
    DetenerOnda();
    ++m_generacion;
    LiberarFlujo();
    m_archivo.clear();
    m_cue = 0;
    m_intro = 0;
    if (m_progreso)
        m_progreso->ClearWaveSamples();
    RefrescarProgreso();
}

void TTsmDXPlayer::Play()
{
    // Both once-per-play flags are reset here, so the cue and talk-over events can fire again.
    m_timer->start();
    m_cueAlcanzado = false;
    m_pisadaAlcanzada = false;
    if (!m_flujo) {
        m_timer->stop();
        return;
    }
    // A stream made on a device other than the one now chosen is reopened through Open.
    if (Motor().DispositivoDe(m_flujo) != m_audioDeviceIndex) {
        try {
            Open(m_archivo);
        } catch (const Exception&) {
            // No stream: nothing plays.
        }
        if (!m_flujo) {
            m_timer->stop();
            return;
        }
    }
    Motor().AsignarVolumen(m_flujo, float(m_volume) / 100.0f);
    // Resuming from pause skips the loop setup and OnPlay. A fresh start that the engine refuses
    // raises OnCueReached at once.
    if (IsPaused()) {
        Motor().Reproducir(m_flujo, false);
    } else {
        Motor().AsignarLoop(m_flujo, m_loop);
        if (!Motor().Reproducir(m_flujo, false))
            LevantarCueReached();
        if (OnPlay)
            OnPlay(this);
    }
    // Applied after starting, so an enabled cue-in moves the position forward from the start.
    AplicarCueInOut();
    RefrescarProgreso();
}

void TTsmDXPlayer::AplicarCueInOut()
{
    if (m_flujo) {
        if (m_cueInEnabled && Position() < m_cueInSecs)
            SetPosition(m_cueInSecs);
        if (m_syncCueOut)
            Motor().QuitarSync(m_flujo, m_syncCueOut);
        m_syncCueOut = 0;
        // A cue-out at or past the end is dropped by setting it to 0.
        if (m_cueOutEnabled && m_cueOutSecs > 0) {
            if (Duration() > m_cueOutSecs) {
                m_syncCueOut = Motor().AgregarSync(m_flujo, TMotorAudio::TTipoSync::Posicion,
                                                   m_cueOutSecs, [this](quint32 f, quint32) {
                                                       QMetaObject::invokeMethod(
                                                           this, [this, f] { EndSyncproc(f); },
                                                           Qt::QueuedConnection);
                                                   });
            } else {
                m_cueOutSecs = 0;
            }
        }
    }
    if (m_progreso)
        m_progreso->Repintar();
}

void TTsmDXPlayer::Pause()
{
    if (!m_flujo)
        return;
    const auto e = Motor().Estado(m_flujo);
    // Toggles the pause: a stream that is Reproduciendo or Atascado is paused, and any other state
    // resumes.
    if (e == TMotorAudio::TEstado::Reproduciendo || e == TMotorAudio::TEstado::Atascado) {
        Motor().Pausar(m_flujo);
        m_timer->stop();
        ReiniciarNiveles();
    } else {
        Motor().Reproducir(m_flujo, false);
        m_timer->start();
    }
}

void TTsmDXPlayer::Stop()
{
    // A stream stopped in the middle of a fade gets its set volume back.
    if (m_flujo && Motor().Deslizando(m_flujo))
        Motor().AsignarVolumen(m_flujo, float(m_volume) / 100.0f);
    m_timer->stop();
    if (m_flujo)
        Motor().Detener(m_flujo);
    if (m_progreso) {
        // ClearProgressItems chooses which displayed items go blank; the levels always drop to 0.
        if (ClearProgressItems & cpPosition)
            m_progreso->SetPosition(0);
        if (ClearProgressItems & cpCue)
            m_progreso->SetCue(0);
        if (ClearProgressItems & cpIntro)
            m_progreso->SetIntro(0);
        if (ClearProgressItems & cpPerformer)
            m_progreso->SetPerformer({});
        if (ClearProgressItems & cpTitle)
            m_progreso->SetTitle({});
        if (ClearProgressItems & cpCode)
            m_progreso->SetCode({});
        m_progreso->SetLeftLevel(0);
        m_progreso->SetRightLevel(0);
    }
    if (OnStop)
        OnStop(this);
    ReiniciarNiveles();
    // Rewound last, so the next Play starts from the beginning.
    if (m_flujo)
        Motor().AsignarPosicion(m_flujo, 0);
}

void TTsmDXPlayer::FadeOut()
{
    if (!m_flujo)
        return;
    // A fade longer than what is left is shortened to end 100 ms before the end: 3000 ms with 2.5
    // s left gives 2400 ms. With 0.05 s left the result is -50, so the stream stops at once.
    int ms = m_fadeTimeMS;
    const double quedan = Duration() - Position();
    if (quedan < double(m_fadeTimeMS) / 1000.0)
        ms = int(std::trunc(quedan * 1000.0)) - 100;
    if (ms <= 0) {
        // Too little left to fade: stop at once.
        Stop();
        return;
    }
    Motor().DeslizarVolumen(m_flujo, -1, ms);
}

void TTsmDXPlayer::LevantarCueReached()
{
    // Fires at most once per Play; the cue sync, the end syncs and a refused start all come here.
    if (m_cueAlcanzado)
        return;
    m_cueAlcanzado = true;
    if (OnCueReached)
        OnCueReached(this);
}

void TTsmDXPlayer::EndSyncproc(quint32 flujo)
{
    // Ignores syncs of a stream that was replaced after they were posted.
    if (flujo != m_flujo)
        return;
    const QString traza =
        QStringLiteral("TsmdxPlayer.EndSyncproc (%1: %2)").arg(objectName(), m_archivo);
    LogEnter(traza, true);
    if (!m_loop) {
        LevantarCueReached();
        // OnCueReached may have opened another stream, so only the same stream is stopped.
        if (flujo == m_flujo)
            Stop();
    } else if (m_cueInEnabled) {
        SetPosition(m_cueInSecs);
        Play();
    } else {
        SetPosition(0);
    }
    LogExit(traza, true);
}

void TTsmDXPlayer::SetPosition(double segundos)
{
    // Positions past the duration are ignored, and negative positions go to 0.
    if (m_flujo && segundos <= Duration())
        Motor().AsignarPosicion(m_flujo, std::max(segundos, 0.0));
}

double TTsmDXPlayer::Position() const
{
    return m_flujo ? Motor().Posicion(m_flujo) : 0.0;
}

double TTsmDXPlayer::Duration() const
{
    return m_flujo ? Motor().Longitud(m_flujo) : 0.0;
}

bool TTsmDXPlayer::IsPlaying() const
{
    if (!m_flujo)
        return false;
    const auto e = Motor().Estado(m_flujo);
    return e == TMotorAudio::TEstado::Reproduciendo || e == TMotorAudio::TEstado::Atascado;
}

bool TTsmDXPlayer::IsPaused() const
{
    return m_flujo && Motor().Estado(m_flujo) == TMotorAudio::TEstado::Pausado;
}

void TTsmDXPlayer::SetCue(double segundos)
{
    if (m_flujo && m_syncCue)
        Motor().QuitarSync(m_flujo, m_syncCue);
    m_syncCue = 0;
    // A cue of 0 or less clears it without a sync.
    if (segundos > 0) {
        m_cue = segundos;
        if (m_flujo) {
            // Counted back from the exact end, known once decoding is over.
            m_syncCue = Motor().AgregarSync(m_flujo, TMotorAudio::TTipoSync::AntesDelFin, segundos,
                                            [this](quint32 f, quint32) {
                                                QMetaObject::invokeMethod(
                                                    this,
                                                    [this, f] {
                                                        // A looping stream never raises cue reached.
                                                        if (f == m_flujo && !m_loop)
                                                            LevantarCueReached();
                                                    },
                                                    Qt::QueuedConnection);
                                            });
        }
    } else {
        m_cue = 0;
    }
    RefrescarProgreso();
}

void TTsmDXPlayer::SetIntro(double segundos)
{
    m_intro = segundos;
    RefrescarProgreso();
}

void TTsmDXPlayer::SetPisada(double segundos)
{
    if (m_flujo && m_syncPisada)
        Motor().QuitarSync(m_flujo, m_syncPisada);
    m_syncPisada = 0;
    if (segundos > 0) {
        m_pisada = segundos;
        if (m_flujo) {
            // The talk-over point is counted from the start, unlike the cue.
            m_syncPisada = Motor().AgregarSync(m_flujo, TMotorAudio::TTipoSync::Posicion, segundos,
                                               [this](quint32 f, quint32) {
                                                   QMetaObject::invokeMethod(
                                                       this,
                                                       [this, f] {
                                                           // Dropped for a replaced stream or while looping.
                                                           // Otherwise the point is marked as reached and
                                                           // OnPisadaReached is called.
                                                           if (f != m_flujo || m_loop)
                                                               return;
                                                           m_pisadaAlcanzada = true;
                                                           if (OnPisadaReached)
                                                               OnPisadaReached(this);
                                                       },
                                                       Qt::QueuedConnection);
                                               });
        }
    } else {
        m_pisada = 0;
    }
    RefrescarProgreso();
}

void TTsmDXPlayer::RefrescarProgreso()
{
    if (!m_progreso)
        return;
    // Pushes every displayed value at once, so each setter can call it after changing a single
    // value.
    m_progreso->SetDuration(Duration());
    m_progreso->SetTitle(m_audioName);
    m_progreso->SetPerformer(m_performerName);
    m_progreso->SetAuthor(m_authorName);
    m_progreso->SetCode(m_audioCode);
    m_progreso->SetCue(m_cue);
    m_progreso->SetPisada(m_pisada);
    m_progreso->SetIntro(m_intro);
    m_progreso->SetFadeTimeMS(m_fadeTimeMS);
}

void TTsmDXPlayer::ActualizarPosicion()
{
    if (OnProgress)
        OnProgress(this);
    if (m_progreso)
        m_progreso->SetPosition(Position());
    UpdateLevels();
}

int TTsmDXPlayer::ValorDeMedidor(int pico)
{
    if (pico <= 0)
        return 0;
    // Turns a 16-bit peak into a meter value, 20·log10(peak/32768) + 90. Full scale 32768 gives
    // 90, 3277 gives 70 and 1 gives 0; a peak of 0 or less is 0.
    return int(std::lround(20.0 * std::log10(double(pico) / 32768.0))) + 90;
}

void TTsmDXPlayer::UpdateLevels()
{
    try {
        const quint32 nivel = m_flujo ? Motor().Nivel(m_flujo) : 0;
        // The engine packs both channels in one value: the low 16 bits hold the left peak and the
        // high 16 bits the right.
        const int izq = ValorDeMedidor(int(nivel & 0xFFFF));
        const int der = ValorDeMedidor(int(nivel >> 16));
        // The view gets levels only when it asks to show them; the meters always get them.
        if (m_progreso && m_progreso->ShowAudioLevel()) {
            m_progreso->SetLeftLevel(izq);
            m_progreso->SetRightLevel(der);
        }
        if (m_nivelIzq)
            m_nivelIzq->SetLevel(izq);
        if (m_nivelDer)
            m_nivelDer->SetLevel(der);
    } catch (const std::exception& e) {
        LogSilentExcept(QStringLiteral("TTsmDXPlayer.UpdateLevels"), e);
    }
}

void TTsmDXPlayer::ReiniciarNiveles()
{
    if (m_nivelIzq)
        m_nivelIzq->SetLevel(m_nivelIzq->MinValue());
    if (m_nivelDer)
        m_nivelDer->SetLevel(m_nivelDer->MinValue());
}

void TTsmDXPlayer::StartFindCue()
{
    // Nothing starts for a missing file, and an earlier search is dropped before a new one starts.
    if (m_archivo.isEmpty() || !QFileInfo(m_archivo).isFile())
        return;
    DetenerBusquedaDeCue();
    // The thread carries the current generation, so EntregarCue drops a result for a file that has
    // since been replaced.
    auto* hilo = new TFindCueThread(m_archivo, CueLevel, m_generacion);
    connect(hilo, &TFindCueThread::EntregarCue, this, &TTsmDXPlayer::EntregarCue,
            Qt::QueuedConnection);
    connect(hilo, &QThread::finished, hilo, &QObject::deleteLater);
    m_hiloCue = hilo;
    hilo->start();
}

void TTsmDXPlayer::EntregarCue(quint64 generacion, double cue)
{
    // Forgets the thread only when it is the current one.
    if (sender() == m_hiloCue)
        m_hiloCue = nullptr;
    if (generacion != m_generacion)
        return; // found for a file no longer open
    // SetCue installs the cue sync on the current stream.
    SetCue(cue);
    if (OnCueFound)
        OnCueFound(this);
}

void TTsmDXPlayer::StartGetWave()
{
    if (m_archivo.isEmpty())
        return;
    DetenerOnda();
    auto* hilo = new TObtenerMuestrasThread(m_archivo, m_generacion);
    connect(hilo, &TObtenerMuestrasThread::EntregarMuestras, this, &TTsmDXPlayer::EntregarMuestras,
            Qt::QueuedConnection);
    connect(hilo, &TObtenerMuestrasThread::Ilegible, this, &TTsmDXPlayer::OndaIlegible,
            Qt::QueuedConnection);
    connect(hilo, &TObtenerMuestrasThread::Terminada, this, &TTsmDXPlayer::OndaTerminada,
            Qt::QueuedConnection);
    connect(hilo, &QThread::finished, hilo, &QObject::deleteLater);
    m_hiloOnda = hilo;
    hilo->start();
}

void TTsmDXPlayer::EntregarMuestras(quint64 generacion, const QList<int>& muestras)
{
    if (sender() == m_hiloOnda)
        m_hiloOnda = nullptr;
    if (generacion != m_generacion)
        return;
    // The samples are copied into a TIntegerList between BeginUpdate and EndUpdate, one Add per
    // sample.
    TIntegerList lista;
    lista.BeginUpdate();
    for (int v : muestras)
        lista.Add(v);
    lista.EndUpdate();
    if (m_progreso)
        m_progreso->SetWaveSamples(lista);
    if (OnSamplesFound)
        OnSamplesFound(this, lista);
}

void TTsmDXPlayer::OndaIlegible(quint64 generacion, int error)
{
    if (generacion != m_generacion)
        return; // a file no longer open
    const QString texto = QStringLiteral("Ocurrió un error al leer la onda del archivo \"%1\" (%2)")
                              .arg(m_archivo, NombreErrorBASS(error));
    // Shown in a dialog when the player has one; otherwise written to the log.
    if (m_dialogos)
        m_dialogos->Mensaje(texto, TTipoMensaje::Error, mbOK);
    else
        WriteLog(QStringLiteral("TTsmDXPlayer: ") + texto);
}

void TTsmDXPlayer::OndaTerminada(quint64 generacion)
{
    if (sender() == m_hiloOnda)
        m_hiloOnda = nullptr;
    // OnWaveEnded fires only for the file that is still open.
    if (generacion == m_generacion && OnWaveEnded)
        OnWaveEnded(this);
}
