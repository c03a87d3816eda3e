#pragma once

#include "tsmUtils.h"
#include "tsmUtilsProgress.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

// The "Por favor espere..." window: one bar and one text line per nesting level of a long
// operation and an optional "Cancelar" button. It is the view of the program-wide progress
// levels (AgregarProgress and siblings); InstalarVentanaProgress makes every new progress show
// it. While it is shown it takes the input of the program's other windows (application modal).
class TTsmfrmProgress : public QDialog, public TVistaProgress
{
    Q_OBJECT
public:
    TTsmfrmProgress();
    ~TTsmfrmProgress() override;

    void AsignarCaption(const QString& caption) override;
    void PonerEnPrimerPlanoNormal() override;
    void AgregarBarra(int maximo, const QString& texto) override;
    void QuitarUltimaBarra() override;
    void AsignarTexto(int barra, const QString& texto) override;
    void AsignarPosicion(int barra, int posicion) override;
    void AsignarMaximo(int barra, int maximo) override;
    void MostrarCancelar() override;
    void Mostrar() override;

    // Keeps the window above every other window of the desktop, or ends that.
    void SiempreVisible(bool activo);

    QPushButton* btnCancelar() const { return m_btnCancelar; }
    const QList<QProgressBar*>& Barras() const { return m_barras; }
    const QList<QLabel*>& Etiquetas() const { return m_etiquetas; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void reject() override {} // Esc and the close box do not end the operation

private:
    void Cancelar();
    QRect Pantalla() const;

    QList<QProgressBar*> m_barras;
    QList<QLabel*> m_etiquetas;
    QPushButton* m_btnCancelar;
    QPointer<QWidget> m_foco;
};

// Every progress from now on shows the window.
void InstalarVentanaProgress();
