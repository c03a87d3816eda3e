#pragma once

#include "ArchivosDeClave.h"
#include "BtnPanelFrm.h"

class QListWidget;
class TBotonesReproductor;
class TTsmAudioProgress;
class TTsmDXPlayer;
class TZConnection;

// The cue audition: plays the files of one song key, from this system's database or from the
// playout computer, on the cue output. It cannot close while a waveform is being computed; the
// computation always reports its end, also when it fails.
class TfrmReproducirEnCue : public TFrmBtnPanel
{
    Q_OBJECT
public:
    explicit TfrmReproducirEnCue(QWidget* owner = nullptr);
    ~TfrmReproducirEnCue() override;

    void CargarClave(const QString& clave, TZConnection* coneccion = nullptr);
    void CargarClaveKestro(const QString& clave);
    // The files, given directly (the audition of a list the caller read).
    void CargarArchivos(const TArchivosDeClave& archivos, const QString& hostKestro = {});

    TTsmDXPlayer* CuePlayer() const { return m_player; }
    TTsmAudioProgress* Progreso() const { return m_progreso; }
    QListWidget* grdArchivos() const { return m_archivos; }
    const TAudicionClave& Audicion() const { return m_audicion; }

public slots:
    void done(int resultado) override;

protected:
    bool CerrarConEscape() const override { return true; }

private:
    void Mostrar();
    void ReproducirFila(int fila);

    TAudicionClave m_audicion;
    TTsmDXPlayer* m_player;
    TTsmAudioProgress* m_progreso;
    QListWidget* m_archivos;
    TBotonesReproductor* m_botones;
    bool m_cargando = false;
};

// Plays a key's files in the audition window ("Reproduciendo..."), shown modally: this system's
// files, or the playout computer's. A failure to reach the computer is shown as an error.
void EscucharClaveEnCue(QWidget* padre, const QString& clave, bool deKestro = false);
