/*
 * Builds the player's three buttons into the caller's layout and wires each click to one action.
 * Each action first drives the player and then sets the play and pause check marks through Glifos,
 * so the lit buttons follow what the player reports rather than the click itself.
 */
#include "BotonesReproductor.h"

#include "TrabajoVentana.h"
#include "TsmDXPlayer.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QStyle>

TBotonesReproductor::TBotonesReproductor(TTsmDXPlayer* player, QWidget* padre, QBoxLayout* capa)
    : QObject(padre)
    , m_player(player)
{
    // Play and pause are checkable so they can stay lit. Stop is not, so it never stays pressed.
    const auto boton = [&](const QString& nombre, QStyle::StandardPixmap icono,
                           const QString& ayuda, bool marcable) {
        auto* b = new QPushButton(padre);
        b->setObjectName(nombre);
        b->setIcon(padre->style()->standardIcon(icono));
        b->setToolTip(ayuda);
        b->setAccessibleName(ayuda);
        b->setCheckable(marcable);
        b->setFixedSize(40, 30);
        capa->addWidget(b);
        return b;
    };
    m_play =
        boton(QStringLiteral("btnPlay"), QStyle::SP_MediaPlay, QStringLiteral("Reproducir"), true);
    m_pausa =
        boton(QStringLiteral("btnPause"), QStyle::SP_MediaPause, QStringLiteral("Pausa"), true);
    m_stop =
        boton(QStringLiteral("btnStop"), QStyle::SP_MediaStop, QStringLiteral("Detener"), false);
    Conectar(m_play, &QPushButton::clicked, this, &TBotonesReproductor::Reproducir);
    Conectar(m_pausa, &QPushButton::clicked, this, &TBotonesReproductor::Pausar);
    Conectar(m_stop, &QPushButton::clicked, this, &TBotonesReproductor::Detener);
}

void TBotonesReproductor::Glifos(bool play, bool pausa)
{
    m_play->setChecked(play);
    m_pausa->setChecked(pausa);
}

void TBotonesReproductor::Reproducir()
{
    m_player->Play();
    // Play stays lit only if the player reports playing after Play(), so a start that does not
    // take leaves it dark.
    Glifos(m_player->IsPlaying(), false);
}

void TBotonesReproductor::Pausar()
{
    // A checkable button has already toggled itself before clicked fires. With no file open, this
    // puts pause back to dark and leaves play as it was.
    if (m_player->FileName().isEmpty()) {
        Glifos(m_play->isChecked(), false);
        return;
    }
    if (m_player->IsPaused()) {
        m_player->Play();
        Glifos(true, false);
    } else if (m_player->IsPlaying()) {
        m_player->Pause();
        Glifos(false, true);
    } else {
        Glifos(false, false);
    }
}

void TBotonesReproductor::Detener()
{
    m_player->Stop();
    Glifos(false, false);
}

void TBotonesReproductor::Detenido()
{
    Glifos(false, false);
}
