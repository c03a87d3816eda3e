#pragma once

#include "BtnPanelFrm.h"

#include "InicioZEL.h"

#include <QDateTime>

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class TGrid;
class TListaDatos;
class TZConnection;

// The start window: the broadcasters of the catalogue, entering one (with its automatic backup),
// adding and editing them, manual backups and restores. Modal result mrOk: the current row was
// chosen; mrAbort: a restore finished and the program must end; otherwise none.
class TFrmInicio : public TFrmBtnPanel
{
    Q_OBJECT
public:
    // `coneccion`: the catalogue (nullptr: the data module's dbEstaciones). Without `edicion` the
    // commands that add or edit broadcasters are hidden.
    TFrmInicio(QWidget* owner, TZConnection* coneccion = nullptr, bool edicion = true);
    ~TFrmInicio() override;

    // The chosen row.
    QString Computadora() const;
    QString BD() const;
    QString Siglas() const;
    int IDActual() const;
    int NumeroDeFilas() const;

    void AgregarEstacion();
    void EditarEstacion();
    void ActualizarListaDeSiglas();
    // Selects the row of that ID (false when it is not listed).
    bool Localizar(int id);

    QAction* actEntrar() const { return m_actEntrar; }
    QAction* actAgregarEstacion() const { return m_actAgregarEstacion; }
    QAction* actCerrar() const { return m_actCerrar; }
    TGrid* dbtvEstaciones() const;

protected:
    void PrepararConeccion() override;
    void FormCreate() override;
    void showEvent(QShowEvent* event) override;

private:
    void AbrirLista();
    // The list, the identification answers' initials and the older list file's import.
    void LeerCatalogo();
    void PintarSegunRespaldos();
    void PintarBotonRespaldar(TColor color);
    // The current row (nullopt when the list is empty).
    std::optional<TFilaEstacion> FilaElegida() const;

    TZConnection* m_catalogo;
    bool m_edicion;
    // The list could not be read when the window was made (told then): showing it asks again
    // without a second message.
    bool m_listaFallida = false;
    std::unique_ptr<TFlujoInicio> m_flujo;
    TListaDatos* m_lista;
    TColor m_colorRespaldar = clBlack; // the button's text colour
    QLabel* m_lblStatus;
    QProgressBar* m_gProgress;
    QAction* m_actAgregarEstacion;
    QAction* m_actEntrar;
    QAction* m_actCerrar;
    QPushButton* m_btnRespaldar;
    QPushButton* m_btnAceptar;
};
