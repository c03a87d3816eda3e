#pragma once

#include "OkCancelFrm.h"
#include "TransicionMezcla.h"

#include <QFrame>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class TTsmAudioProgress;
class TTsmDXPlayer;
class TfrmRealMix2;

// One event of the transition: its controls at the left, its bar on the shared time line at the
// right, placed under the point where it starts in the event before.
class TfraMixElement : public QFrame
{
    Q_OBJECT
public:
    TfraMixElement(TfrmRealMix2* editor, int indice, QWidget* padre);
    ~TfraMixElement() override;

    TTsmAudioProgress* Progress() const { return m_progress; }
    TTsmDXPlayer* Player() const { return m_player; }
    QCheckBox* chkFadeOnCue() const { return m_chkFadeOnCue; }
    QCheckBox* chkPisador() const { return m_chkPisador; }
    QSlider* slFadeOut() const { return m_slFadeOut; }
    QSlider* slVolPrincipalPisada() const { return m_slVolumen; }
    QPushButton* btnPlay() const { return m_btnPlay; }
    QPushButton* btnPlayMix() const { return m_btnPlayMix; }
    QPushButton* btnStop() const { return m_btnStop; }
    int Izquierda() const;

    // Loads the model's event into the player and the bar (a waveform the event lacks is looked
    // up in `ondas`).
    void Cargar(int dispositivo, const TOrigenOndas& ondas);
    // Shows the model's values: controls, bands, width and left edge.
    void Actualizar(int izquierda, int ancho);
    void Detener();
    void Reproducir();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    TTransicionMezcla& Modelo() const;
    void CueEncontrado();

    TfrmRealMix2* m_editor;
    int m_i;
    QWidget* m_controles;
    QWidget* m_pista;
    TTsmAudioProgress* m_progress;
    TTsmDXPlayer* m_player;
    QLabel* m_lblTitulo;
    QCheckBox* m_chkFadeOnCue;
    QCheckBox* m_chkPisador;
    QWidget* m_pnlFade;
    QLabel* m_lblFade;
    QSlider* m_slFadeOut;
    QLabel* m_lblVolumen;
    QSlider* m_slVolumen;
    QPushButton* m_btnPlay;
    QPushButton* m_btnPlayMix;
    QPushButton* m_btnStop;
    int m_xArrastre = -1;
    bool m_tocabaAlArrastrar = false;
    bool m_movido = false;
    bool m_mostrando = false;
};

// The transition editor: three consecutive events heard and shaped together. Editar loads them,
// shows the editor and, on "&Aceptar", gives back the edited cue, fade, talk-over point, talk-over
// flag and volume.
class TfrmRealMix2 : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TfrmRealMix2(QWidget* owner = nullptr);
    ~TfrmRealMix2() override;

    // Where the stored waveforms are looked up (on a connection made for it, the program's
    // account): host, database, table, its file column matched by the full path or by the name
    // alone.
    void AsignarServidor(const QString& host) { m_ondas.host = host; }
    void AsignarBaseDeDatos(const QString& bd) { m_ondas.baseDatos = bd; }
    void AsignarTablaArchivos(const QString& tabla) { m_ondas.tabla = tabla; }
    void AsignarSoloNombreArchivo(bool soloNombre) { m_ondas.soloNombre = soloNombre; }
    void AsignarFadeMSPorOmision(int ms) { m_modelo.FadeMSPorOmision = ms; }

    // Loads the events and the devices without showing the window (Editar does both).
    void CargarEventos(const TEvento& e1, const TEvento& e2, const TEvento& e3, int dispositivo);
    bool Editar(TEvento& e1, TEvento& e2, TEvento& e3, int dispositivo);

    TTransicionMezcla& Modelo() { return m_modelo; }
    TfraMixElement* Elemento(int i) const { return m_elementos[size_t(i)]; }
    QCheckBox* chkProportional() const { return m_chkProporcional; }
    void Reubicar();
    void DetenerTodo();
    // Plays the transition into element `i`: its previous main element from shortly before.
    void ReproducirMezcla(int i);

private:
    friend class TfraMixElement;

    TTransicionMezcla m_modelo;
    std::array<TfraMixElement*, TTransicionMezcla::kElementos> m_elementos{};
    QCheckBox* m_chkProporcional;
    TOrigenOndas m_ondas;
    bool m_cargando = false;
};
