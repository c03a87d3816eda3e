#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class TCoolPanel;

// A borderless floating window with one line of text and a progress bar, for steps that keep the
// main thread busy. The caller creates it, calls MostrarMensaje per step, moves prgGraba itself
// and frees it at the end.
class TfrmMensajes : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmMensajes(QWidget* parent = nullptr);

    // Shows the text (and the window when hidden) and lets it paint at once.
    void MostrarMensaje(const QString& texto);

    QLabel* lblMensaje() const { return m_lblMensaje; }
    QProgressBar* prgGraba() const { return m_prgGraba; }
    TCoolPanel* Panel() const { return m_panel; }

private:
    TCoolPanel* m_panel;
    QLabel* m_lblMensaje;
    QProgressBar* m_prgGraba;
};
