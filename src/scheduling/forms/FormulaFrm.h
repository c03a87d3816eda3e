#pragma once

#include "CatalogoKestro.h"
#include "EdicionFormula.h"
#include "FormulasZEL.h"
#include "OkCancelFrm.h"
#include "OperacionesFormula.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class TMemDataset;
class TPanelSelectoresFormula;
class TPastelReloj;

// The choosers the formula editor opens; the program installs them (unset: the action is off).
struct TSelectoresFormula
{
    // "Insertar canción": the song's ID, or -1 when cancelled.
    std::function<int(QWidget* padre, const QString& caption)> ElegirCancion;
    // "Insertar de Kestro".
    std::function<std::optional<TItemKestroElegido>(QWidget* padre, const QString& caption)>
        ElegirKestro;
};
TSelectoresFormula& SelectoresFormula();

// The formula editor ("Formula"): name, rule set, global modifier, the default break length and
// the events of the hour, built by dragging (or double-clicking) modifiers from the selector tabs
// (TPanelSelectoresFormula); the clock of the hour and the proportional view. Modal; nothing is
// stored before "&Aceptar" except the break length, kept when the window closes. Its flow
// (TFlujoFormula) holds the formula and decides.
class TfrmFormula : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TfrmFormula(QWidget* owner = nullptr, TZConnection* coneccion = nullptr);
    ~TfrmFormula() override;

    // Edits the formula; true when it was saved.
    static bool Editar(QWidget* padre, int id, TZConnection* coneccion = nullptr);
    // A new formula; its ID, or -1.
    static int Agregar(QWidget* owner = nullptr, TZConnection* coneccion = nullptr);

    void AsignarIDFormula(int id) { m_id = id; }
    // Editing loads the formula of AsignarIDFormula; false (the failure shown) when it could not
    // be read, and the window must not be used to save it (a count that fails still loads it).
    bool AsignarModo(TModoFormula modo);
    TEdicionFormula& Edicion() { return m_flujo->Edicion(); }

    // ---- What the gestures do
    // The event of the selector list of that kind (its focused row), appended.
    void AgregarDesdeSelector(const QString& tipo);
    // A drop on the event list over a row (-1: past the rows) with the keys held.
    void Soltar(const QString& tipo, int fila, TTeclasSoltar teclas = {});
    void SoltarEnCombinado(const QString& tipo);
    void SoltarEnGlobal(const QString& tipo);
    void InsertarCancion();
    void InsertarKestro();
    void DuplicarRenglon();
    void EliminarRenglones();
    void LigarBloque();
    void DesligarBloque();
    void Pisador();
    void LimpiarRegla();
    void EditarRegla();
    // Asks the parameter of the focused command row (a click on the row) and puts it there.
    void EditarParametroDeComando();

    // ---- State
    QList<int> FilasSeleccionadas() const;
    void SeleccionarFilas(int primera, int ultima);
    // As a drag of a linked row starts, its whole block is shown selected (the focused row stays).
    void SeleccionarBloqueArrastrado();
    // The selector list of that kind (or name), its rows read.
    QTableWidget* Selector(const QString& tipo) const;
    QTableWidget* tvEventos() const { return m_tvEventos; }
    QListWidget* dbgCombinado() const { return m_dbgCombinado; }
    QTabWidget* pcFormula() const { return m_pcFormula; }
    TPastelReloj* pieReloj() const { return m_pieReloj; }
    TPastelReloj* pieProporcional() const { return m_pieProporcional; }
    QAction* Accion(const QString& nombre) const;
    const QList<TFilaCombinada>& Combinados() const { return m_combinados; }

    // The developer's dataset viewer: what the editor holds in memory, as of the call (the events,
    // the combined-event list and the proportional view).
    void AgregarDatasetsDebug(QList<TDataSet*>& lista) override;

protected:
    void PrepararConeccion() override;
    void FormCreate() override;
    void LeerEditores() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* event) override;

public slots:
    void done(int resultado) override;

private:
    // The modifier of the kind from its list's focused row; raises the refusals.
    TModificador ModificadorActual(const QString& tipo);
    TOperadorCombinado Operador() const;
    int FilaActual() const;
    bool UnaFila();
    // An event may go in before the focused row (not inside a linked block).
    bool InsercionEnFocoPermitida() const;
    void Recalcular();
    // After a song or playout item was inserted at the row.
    void MostrarInsertado(int fila);
    void MostrarEventos();
    void MostrarCombinados();
    void MostrarReloj();
    void MostrarVistaProporcional();
    void ActualizarAcciones();
    QAction* NuevaAccionMenu(const char* nombre, const QString& caption, void (TfrmFormula::*m)());

    TZConnection* m_coneccionDada;
    TFlujoFormula* m_flujo = nullptr;
    int m_id = -1;
    int m_arrastrada = -1; // the row a local drag started on
    bool m_borrando = false;
    QList<TFilaCombinada> m_combinados;
    QHash<QString, QAction*> m_acciones;

    QLineEdit* m_edNombre = nullptr;
    QComboBox* m_cboRegla = nullptr;
    QLineEdit* m_edGlobal = nullptr;
    QSpinBox* m_edDuracionCorte = nullptr;
    TPanelSelectoresFormula* m_selectores = nullptr;
    QLabel* m_lblEventoCombinado = nullptr;
    QListWidget* m_dbgCombinado = nullptr;
    QRadioButton* m_rbAND = nullptr;
    QRadioButton* m_rbOR = nullptr;
    QRadioButton* m_rbAndNot = nullptr;
    QTabWidget* m_pcFormula = nullptr;
    QTableWidget* m_tvEventos = nullptr;
    QLabel* m_lblPie = nullptr;
    TPastelReloj* m_pieReloj = nullptr;
    QLabel* m_pnlRelojCaption = nullptr;
    TPastelReloj* m_pieProporcional = nullptr;
    QTableWidget* m_dbtvProporcional = nullptr;
    QLabel* m_lblPieProporcional = nullptr;
    QMenu* m_mnuFormula = nullptr;
    std::unique_ptr<TMemDataset> m_memEventos, m_memCombinados, m_memProporcional;
};
