#pragma once

#include <QObject>

class QBoxLayout;
class QPushButton;
class QWidget;
class TTsmDXPlayer;

// Play, pause and stop of a player as three buttons that show its state: play lit while it
// plays, pause lit while it is paused, both dark when it is stopped. Pause does nothing without a
// file; on a paused player it resumes. The window tells it when the player stops by itself
// (Detenido, from the player's OnStop).
class TBotonesReproductor : public QObject
{
    Q_OBJECT
public:
    // The buttons (btnPlay, btnPause, btnStop) go into `capa`, in `padre`.
    TBotonesReproductor(TTsmDXPlayer* player, QWidget* padre, QBoxLayout* capa);

    void Reproducir();
    void Pausar();
    void Detener();
    // The player stopped: both glyphs dark.
    void Detenido();

    QPushButton* btnPlay() const { return m_play; }
    QPushButton* btnPause() const { return m_pausa; }
    QPushButton* btnStop() const { return m_stop; }

private:
    void Glifos(bool play, bool pausa);

    TTsmDXPlayer* m_player;
    QPushButton* m_play;
    QPushButton* m_pausa;
    QPushButton* m_stop;
};
