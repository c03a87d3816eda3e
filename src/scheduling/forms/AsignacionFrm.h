#pragma once

#include "AsignacionZEL.h"
#include "BaseFrm.h"
#include "OkCancelFrm.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QMimeData;
class QSpinBox;
class QTabBar;
class QTabWidget;
class TListaDatos;
class TPastelReloj;

// "Copiar asignacion...": where a set of hours is copied to (weekdays, a day of the year or a
// range of dates).
class TFrmCopiarAsignacion : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TFrmCopiarAsignacion(QWidget* owner = nullptr);

    void DeshabilitarDiaOrigen(int dia);
    void AsignarDiaAnual(int indice);
    void AsignarFechaInicio(const QDate& fecha);
    void AsignarFechaFin(const QDate& fecha);
    void AsignarTipo(int pagina);
    // Where the set is copied to, after "&Aceptar".
    const TDestinoCopia& Destino() const;

protected:
    void LeerEditores() override;

private:
    void LlenarDias();

    TFlujoCopiarAsignacion* m_flujo;
    QTabWidget* m_pcTipo;
    QListWidget* m_lstSemanal;
    QComboBox* m_edMes;
    QComboBox* m_edDia;
    QDateEdit* m_edFechaInicio;
    QDateEdit* m_edFechaFin;
};

// "Asignación de fórmulas": the formula (or repeat of another hour) of every hour of each
// weekday, day of the year and special date, hosted in the main window.
class TfrmAsignacion : public TFrmBase
{
    Q_OBJECT
public:
    explicit TfrmAsignacion(QWidget* owner = nullptr);
    ~TfrmAsignacion() override;

    bool PermitirConfiguracionDeVistas() const override { return false; }

    // The set shown; false when the page has no selected date.
    bool ConjuntoActual(TConjuntoAsignacion& c) const;
    void MostrarAsignaciones();
    void CargarAsignacionesAnuales();
    void CargarAsignacionesEspeciales();
    void SeleccionarFechaAnual(int mes, int dia);
    void SeleccionarFechaEspecial(const QDate& fecha);
    TListaDatos* Asignaciones() const { return m_asignaciones; }
    TListaDatos* Formulas() const { return m_formulas; }
    TFlujoAsignacion& Flujo() { return *m_flujo; }
    TPastelReloj* Reloj() const { return m_reloj; }

    // What a drag of this window carries: the window's own mark and, from the formula list, the
    // formula (ID and name) of the list's current row; from the command, the repeat.
    std::unique_ptr<QMimeData> DatosDeArrastre(bool deFormula) const;
    // Whether the drag is one of this window's (another window's or another running copy's
    // carries another mark).
    bool EsArrastrePropio(const QMimeData& datos) const;
    // A drop onto an hour row (the row of the list, from 0): the formula or the repeat the drag
    // carries. A drag that is not this window's is refused (false) and changes nothing.
    bool Soltar(const QMimeData& datos, int filaHora);
    void LimpiarHora();
    void actAsignarExecute();
    // Opens the formula editor on the formula chosen in the list.
    void actEditarFormulaExecute();
    void btnAgregarAnualClick();
    void btnAgregarEspecialClick();
    void btnBorrarAnualClick();
    void btnBorrarEspecialClick();
    void btnCopiarDiaClick();

protected:
    void FormCreate() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QWidget* PaginaFechas(const QString& pagina, const QString& lista, const QString& agregar,
                          const QString& borrar, QListWidget*& destino);
    void AlCambiarHora();
    void PintarPaginas();
    int IDDeFila(int filaHora) const;
    void SoltarFormula(int filaHora, int idFormula, const QString& nombre);
    void SoltarRepeticion(int filaHora);

    std::unique_ptr<TFlujoAsignacion> m_flujo;
    QTabWidget* m_pcTipo;
    QTabBar* m_dias;
    QListWidget* m_lstAnual;
    QListWidget* m_lstFechas;
    QLabel* m_lblConjunto;
    TListaDatos* m_asignaciones = nullptr;
    TListaDatos* m_formulas = nullptr;
    QComboBox* m_cmbDia;
    QComboBox* m_cmbHora;
    QSpinBox* m_edPrioridad;
    TPastelReloj* m_reloj;
    QPoint m_inicioArrastre;
    // Carried by every drag of this window.
    const QByteArray m_marca;
    bool m_cargando = false;
};
