/*
 * Builds a fixed-size frameless window whose rounded panel holds a bold, centred label above a
 * progress bar with no text. The widgets are placed by fixed geometry, and the window is centred
 * on the primary screen's available area. MostrarMensaje changes the label, shows the window when
 * it is hidden, and forces a paint before further work.
 */
#include "MensajesFrm.h"

#include "CoolPanel.h"
#include "tsmUtils.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

TfrmMensajes::TfrmMensajes(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmMensajes"));
    setFixedSize(434, 108);
    m_panel = new TCoolPanel(this);
    m_panel->setObjectName(QStringLiteral("pnlMensaje"));
    m_panel->SetPanelStyle(psRised);
    m_panel->SetBorderArc(20);
    m_panel->SetRoundedCorners(kTodasLasEsquinas);
    // The panel covers the whole window, which setFixedSize keeps constant.
    m_panel->setGeometry(rect());
    m_lblMensaje = new QLabel(m_panel);
    m_lblMensaje->setObjectName(QStringLiteral("lblMensaje"));
    QFont letra = m_lblMensaje->font();
    letra.setBold(true);
    m_lblMensaje->setFont(letra);
    m_lblMensaje->setAlignment(Qt::AlignCenter);
    m_lblMensaje->setGeometry(16, 32, 401, 20);
    m_prgGraba = new QProgressBar(m_panel);
    m_prgGraba->setObjectName(QStringLiteral("prgGraba"));
    m_prgGraba->setTextVisible(false);
    m_prgGraba->setGeometry(16, 59, 401, 17);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect pantalla = s->availableGeometry();
        // The window's centre is placed on the screen's centre; without a primary screen it keeps
        // its default position.
        move(pantalla.center() - rect().center());
    }
}

void TfrmMensajes::MostrarMensaje(const QString& texto)
{
    m_lblMensaje->setText(texto);
    if (isHidden())
        show();
    // repaint paints the label now instead of waiting for the event loop, which a busy caller may
    // not reach soon.
    m_lblMensaje->repaint();
    TContextoTrabajo().Atender();
}
