/*
 * Lists the audio files of a key and plays them, one at a time, through a single player.
 * m_audicion holds the files, their paths and whether a waveform is still being computed. Mostrar
 * fills the list and plays the first row, and each later row change plays that row through
 * TBotonesReproductor. Every close goes through done, which asks m_audicion first and then stops
 * the player. EscucharClaveEnCue creates, loads and runs the window modally.
 */
#include "ReproducirEnCueFrm.h"

#include "BotonesReproductor.h"
#include "ControlesVentana.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "TsmAudioProgress.h"
#include "TsmDXPlayer.h"
#include "ZELUtils.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

TfrmReproducirEnCue::TfrmReproducirEnCue(QWidget* owner)
    : TFrmBtnPanel(owner)
{
    setObjectName(QStringLiteral("frmReproducirEnCue"));
    setWindowTitle(QStringLiteral("Reproducción en CUE ..."));
    resize(520, 300);
    auto* capa = new QVBoxLayout(pnlMain());
    m_player = new TTsmDXPlayer(this);
    m_player->SetDialogos(&Dialogos());
    m_player->setObjectName(QStringLiteral("CuePlayer"));
    // This player always uses audio device index 1.
    m_player->SetAudioDeviceIndex(1);
    m_player->SetAutoCue(false);
    m_player->DecodeFileName = false;
    // A stop clears the position, cue, intro and code marks from the bar.
    m_player->ClearProgressItems = cpPosition | cpCue | cpIntro | cpCode;
    m_progreso = new TTsmAudioProgress(pnlMain());
    m_progreso->setObjectName(QStringLiteral("CueProgress"));
    m_progreso->SetStyle(asSingle);
    m_progreso->SetVisibleElements(m_progreso->VisibleElements() | veLevels);
    m_progreso->SetShowWave(true);
    m_progreso->setMinimumHeight(60);
    m_player->SetAudioProgress(m_progreso);
    capa->addWidget(m_progreso);

    auto* botones = new QHBoxLayout;
    m_botones = new TBotonesReproductor(m_player, pnlMain(), botones);
    botones->addStretch();
    capa->addLayout(botones);
    m_archivos = new QListWidget(pnlMain());
    m_archivos->setObjectName(QStringLiteral("grdArchivos"));
    m_archivos->setAccessibleName(QStringLiteral("Archivos"));
    capa->addWidget(m_archivos, 1);

    auto* cerrar = NuevaAccion(this, QStringLiteral("actCerrar"), QStringLiteral("Cerrar"));
    Conectar(cerrar, &QAction::triggered, this, [this] { done(mrCancel); });
    LlenarTiraDeBotones(this, {}, {cerrar});

    // A row that cannot be played (a stored name that leaves its share) says why; what plays
    // goes on.
    Conectar(m_archivos, &QListWidget::currentRowChanged, this, [this](int fila) {
        // m_cargando keeps clear, addItem and setCurrentRow in Mostrar from starting playback.
        if (!m_cargando)
            ReproducirFila(fila);
    });
    // Only the open file's waveform reaches here (the player drops the others).
    m_player->OnWaveEnded = [this](TTsmDXPlayer*) { m_audicion.OndaPendiente(false); };
    m_player->OnStop = [this](TTsmDXPlayer*) {
        m_botones->Detenido();
        m_progreso->SetLeftLevel(0);
        m_progreso->SetRightLevel(0);
    };
}

TfrmReproducirEnCue::~TfrmReproducirEnCue()
{
    // The callbacks are cleared before the final Stop, so it cannot reach the buttons or the bar
    // of a closing window.
    m_player->OnWaveEnded = nullptr;
    m_player->OnStop = nullptr;
    m_player->Stop();
}

void TfrmReproducirEnCue::CargarClave(const QString& clave, TZConnection* coneccion)
{
    // Without a given connection, the one from ObtenerConeccion is used.
    m_audicion.CargarClave(coneccion ? coneccion : ObtenerConeccion(), clave);
    Mostrar();
}

void TfrmReproducirEnCue::CargarClaveKestro(const QString& clave)
{
    m_audicion.CargarClaveKestro(ConfiguracionKestro().EnviarComputadora.trimmed(), clave,
                                 QStringLiteral("Kestro"));
    Mostrar();
}

void TfrmReproducirEnCue::CargarArchivos(const TArchivosDeClave& archivos,
                                         const QString& hostKestro)
{
    m_audicion.CargarArchivos(archivos, hostKestro);
    Mostrar();
}

void TfrmReproducirEnCue::Mostrar()
{
    m_cargando = true;
    m_archivos->clear();
    for (const TArchivoDeClave& a : m_audicion.Archivos())
        m_archivos->addItem(a.Archivo);
    m_cargando = false;
    // With no files, the bar shows a small-font message, the height is left as it is and nothing
    // plays.
    if (m_audicion.Archivos().isEmpty()) {
        QFont letra = m_progreso->font();
        letra.setPointSize(8);
        m_progreso->setFont(letra);
        m_progreso->SetPerformer(QStringLiteral("No se encontraron archivos"));
        m_progreso->SetTitle(QString());
        return;
    }
    // The window is 180 px high for a single file and 300 px for more.
    setFixedHeight(m_audicion.Archivos().size() == 1 ? 180 : 300);
    m_cargando = true;
    m_archivos->setCurrentRow(0);
    m_cargando = false;
    // The list is shown whatever the first row gives: another row may still be played.
    SinFalla([this] { ReproducirFila(0); });
}

void TfrmReproducirEnCue::ReproducirFila(int fila)
{
    const QString ruta = m_audicion.Ruta(fila);
    // An empty or missing path returns silently, with the row still selected and what was playing
    // left as it is.
    if (ruta.isEmpty() || !QFileInfo::exists(ruta))
        return;
    const TArchivoDeClave& a = m_audicion.Archivos()[fila];
    try {
        m_player->Open(ruta);
    } catch (const std::exception& e) {
        // Nothing to play or wait for: the window can close.
        WriteLog(QStringLiteral("TfrmReproducirEnCue.ReproducirFila: ") + MensajeDeExcepcion(e));
        m_audicion.OndaPendiente(false);
        return;
    }
    m_player->SetAudioName(a.Titulo);
    m_player->SetPerformerName(a.Artista);
    m_progreso->SetTitle(a.Titulo);
    m_progreso->SetPerformer(a.Artista);
    // A row without a stored waveform has the player compute one, and the waveform stays pending
    // until OnWaveEnded clears it.
    if (!a.ConOnda) {
        m_audicion.OndaPendiente(true);
        m_player->StartGetWave();
    } else {
        m_audicion.OndaPendiente(false);
        TIntegerList muestras;
        muestras.SetAsString(a.Wave);
        m_progreso->SetWaveSamples(muestras);
    }
    m_botones->Reproducir();
}

void TfrmReproducirEnCue::done(int resultado)
{
    // When m_audicion refuses, the window stays open and the player keeps going.
    if (!m_audicion.PuedeCerrar(Dialogos()))
        return;
    m_player->Stop();
    TFrmBtnPanel::done(resultado);
}

void EscucharClaveEnCue(QWidget* padre, const QString& clave, bool deKestro)
{
    std::unique_ptr<TfrmReproducirEnCue> ventana(TFrmBase::Crear<TfrmReproducirEnCue>(padre));
    ventana->setWindowTitle(QStringLiteral("Reproduciendo..."));
    // If loading fails, the window is never shown, and the unique_ptr deletes it on return.
    if (!SinFalla([&ventana, &clave, deKestro] {
            if (deKestro)
                ventana->CargarClaveKestro(clave);
            else
                ventana->CargarClave(clave);
        }))
        return;
    ventana->exec();
}
