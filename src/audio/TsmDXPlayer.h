#pragma once

#include "TsmLists.h"
#include "tsmContextoTrabajo.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

class IProgresoAudio;
class IMedidorNivel;
class TDialogos;
class QTimer;
class TFindCueThread;
class TObtenerMuestrasThread;

enum TClearProgressItem {
    cpPosition = 0x01,
    cpCue = 0x02,
    cpIntro = 0x04,
    cpPerformer = 0x08,
    cpTitle = 0x10,
    cpCode = 0x20,
};
using TClearProgressItems = int;
constexpr TClearProgressItems kTodosLosClearProgressItems =
    cpPosition | cpCue | cpIntro | cpPerformer | cpTitle | cpCode;

// Code, performer and title taken from a file name ("K001 - Artista - Titulo.mp3").
struct TNombreDecodificado
{
    QString Codigo;
    QString Interprete;
    QString Titulo;
};
TNombreDecodificado DecodificarNombreDeArchivo(const QString& archivo);

// Plays one audio file at a time on a chosen output and raises events at its cue, talk-over and
// end. Events run on the main thread. See TsmMotorAudio.h for the device numbers.
class TTsmDXPlayer : public QObject
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TTsmDXPlayer* sender)>;
    using TIntegerListEvent = std::function<void(TTsmDXPlayer* sender, const TIntegerList& lista)>;

    explicit TTsmDXPlayer(QObject* owner = nullptr);
    ~TTsmDXPlayer() override;

    // ---- properties ----
    int TipoAudio = 0;
    bool EsMusica = false;
    int PlayerNumber = -1;
    bool IsAssigned = false;
    int CueLevel = 4000;
    bool DecodeFileName = true;
    bool AutoGetWave = false;
    TClearProgressItems ClearProgressItems = kTodosLosClearProgressItems;

    TNotifyEvent OnCueReached;
    TNotifyEvent OnPisadaReached;
    TNotifyEvent OnStop;
    TNotifyEvent OnPlay;
    TNotifyEvent OnCueFound;
    TNotifyEvent OnProgress;
    TIntegerListEvent OnSamplesFound;
    // A waveform job of the open file ended, with samples (after OnSamplesFound) or without.
    TNotifyEvent OnWaveEnded;

    QString AudioCode() const { return m_audioCode; }
    void SetAudioCode(const QString& v);
    QString AudioName() const { return m_audioName; }
    void SetAudioName(const QString& v);
    QString PerformerName() const { return m_performerName; }
    void SetPerformerName(const QString& v);
    QString AuthorName() const { return m_authorName; }
    void SetAuthorName(const QString& v);

    int AudioDeviceIndex() const { return m_audioDeviceIndex; }
    void SetAudioDeviceIndex(int v);

    IProgresoAudio* AudioProgress() const { return m_progreso; }
    void SetAudioProgress(IProgresoAudio* v);
    IMedidorNivel* LevelLeft() const { return m_nivelIzq; }
    void SetLevelLeft(IMedidorNivel* v);
    IMedidorNivel* LevelRight() const { return m_nivelDer; }
    void SetLevelRight(IMedidorNivel* v);

    bool AutoCue() const { return m_autoCue; }
    void SetAutoCue(bool v);
    int Volume() const { return m_volume; }
    void SetVolume(int v);
    bool Loop() const { return m_loop; }
    void SetLoop(bool v);
    int FadeTimeMS() const { return m_fadeTimeMS; }
    void SetFadeTimeMS(int v);
    double CueInSecs() const { return m_cueInSecs; }
    void SetCueInSecs(double v);
    bool CueInEnabled() const { return m_cueInEnabled; }
    void SetCueInEnabled(bool v);
    double CueOutSecs() const { return m_cueOutSecs; }
    void SetCueOutSecs(double v);
    bool CueOutEnabled() const { return m_cueOutEnabled; }
    void SetCueOutEnabled(bool v);
    bool LoadFileToMemory() const { return m_loadFileToMemory; }
    void SetLoadFileToMemory(bool v);
    QString FileName() const { return m_archivo; }
    // Where the player tells the user what went wrong in the background (a waveform that cannot
    // be read): the dialogs its owner hands it (not owned; they outlive the player). Without
    // them only the log hears of it.
    TDialogos* Dialogos() const { return m_dialogos; }
    void SetDialogos(TDialogos* dialogos) { m_dialogos = dialogos; }

    // ---- operations ----
    // Loads the file (stopping what played); raises EInOutError with the reason when it cannot
    // (the player is then left without a stream).
    void Open(const QString& archivo);
    // Lets the file go: what plays stops (OnStop), the stream is freed, the searches under way
    // are dropped and the file is forgotten, its cue and intro with it; the display shows none.
    // Nothing of it plays, is measured or found afterwards.
    void Close();
    void Play();
    void Pause();
    void Stop();
    void FadeOut();
    void SetPosition(double segundos);
    double Position() const;
    double Duration() const;
    bool IsPlaying() const;
    bool IsPaused() const;
    void SetCue(double segundos);
    double Cue() const { return m_cue; }
    void SetIntro(double segundos);
    double Intro() const { return m_intro; }
    void SetPisada(double segundos);
    double Pisada() const { return m_pisada; }
    void StartFindCue();
    // The waveform in the background; a file that opens but cannot be read says so to the user
    // through the player's dialogs (an error message with the engine's error, on the main
    // thread), unless another file was opened meanwhile.
    void StartGetWave();
    void UpdateLevels();
    void ActualizarPosicion();

    // The engine's stream (0 when nothing is open), the position timer and a running search.
    quint32 Flujo() const { return m_flujo; }
    bool TimerActivo() const;
    bool BuscandoCue() const { return !m_hiloCue.isNull(); }
    bool CalculandoOnda() const { return !m_hiloOnda.isNull(); }
    // Bumped by each Open: results of workers started for an earlier file are dropped.
    quint64 Generacion() const { return m_generacion; }

    // The meter value of a 16-bit peak (0..90).
    static int ValorDeMedidor(int pico);

private:
    friend class IProgresoAudio;
    friend class IMedidorNivel;

    void InicializarDispositivo();
    void LiberarFlujo();
    void DetenerBusquedaDeCue();
    void DetenerOnda();
    void AplicarCueInOut();
    void RefrescarProgreso();
    void ReiniciarNiveles();
    void LevantarCueReached();
    void EndSyncproc(quint32 flujo);
    void AsignarMedidor(IMedidorNivel*& destino, IMedidorNivel* nuevo);
    void OlvidarProgreso(IProgresoAudio* p);
    void OlvidarMedidor(IMedidorNivel* m);
    void EntregarCue(quint64 generacion, double cue);
    void EntregarMuestras(quint64 generacion, const QList<int>& muestras);
    void OndaIlegible(quint64 generacion, int error);
    void OndaTerminada(quint64 generacion);

    QString m_audioCode, m_audioName, m_performerName, m_authorName;
    int m_audioDeviceIndex = -1;
    int m_dispositivoIniciado = -1;
    bool m_hayDispositivo = false;
    IProgresoAudio* m_progreso = nullptr;
    IMedidorNivel* m_nivelIzq = nullptr;
    IMedidorNivel* m_nivelDer = nullptr;
    bool m_autoCue = true;
    int m_volume = 100;
    bool m_loop = false;
    int m_fadeTimeMS = 3000;
    double m_cueInSecs = 0;
    bool m_cueInEnabled = false;
    double m_cueOutSecs = 0;
    bool m_cueOutEnabled = false;
    bool m_loadFileToMemory = false;

    TDialogos* m_dialogos = nullptr;
    quint32 m_flujo = 0;
    QString m_archivo;
    QByteArray m_memoria;
    double m_cue = 0;
    double m_intro = 0;
    double m_pisada = 0;
    quint32 m_syncCue = 0;
    quint32 m_syncCueOut = 0;
    quint32 m_syncPisada = 0;
    bool m_cueAlcanzado = false;
    bool m_pisadaAlcanzada = false;
    QTimer* m_timer = nullptr;
    quint64 m_generacion = 0;
    QPointer<TFindCueThread> m_hiloCue;
    QPointer<TObtenerMuestrasThread> m_hiloOnda;
};

// ---- Analyses of a file, on their own decoding stream ----

// Seconds of quiet tail (no sample of magnitude `umbral` or more), counted back from the end and
// rounded to one decimal; 0 below 0.1 s, for a file without sound, and for a file that cannot be
// read. The stop request is asked between blocks; once asked the search ends with 0.
double FindCue(const QString& archivo, int umbral, const TCancelacion& cancelacion = {});
// The 2,000-block waveform (block peaks 0..32767). False when the file cannot be read or is too
// short, or when a stop was asked; `error` then says why (eaDecodificar: the file opened but could
// not be read to its end).
bool ObtenerMuestras(const QString& archivo, TIntegerList& lista,
                     const TCancelacion& cancelacion = {}, int* error = nullptr);

// Worker threads that free themselves when done. Their results reach the receiver queued, on
// the main thread, tagged with the generation they were started for.
class TFindCueThread : public QThread
{
    Q_OBJECT
public:
    TFindCueThread(const QString& archivo, int umbral, quint64 generacion);
    double Cue() const { return m_cue; }
    // Stops the search; nothing is delivered.
    void Interrumpir();
signals:
    void EntregarCue(quint64 generacion, double cue);

protected:
    void run() override;

private:
    QString m_archivo;
    int m_umbral;
    quint64 m_generacion;
    double m_cue = 0;
    TCancelacion m_cancelacion;
};

class TObtenerMuestrasThread : public QThread
{
    Q_OBJECT
public:
    TObtenerMuestrasThread(const QString& archivo, quint64 generacion);
    // Stops the reading; nothing is delivered.
    void Interrumpir();
signals:
    void EntregarMuestras(quint64 generacion, const QList<int>& muestras);
    // The file opened but could not be read (the engine's error number).
    void Ilegible(quint64 generacion, int error);
    // The job ended (with samples or without), unless it was stopped.
    void Terminada(quint64 generacion);

protected:
    void run() override;

private:
    QString m_archivo;
    quint64 m_generacion;
    TCancelacion m_cancelacion;
};

// Analysis threads still running (tests and the end of the program wait for them).
int HilosDeAnalisisActivos();
bool EsperarHilosDeAnalisis(int limiteMs);
