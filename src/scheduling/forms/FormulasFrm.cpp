/*
 * Builds the window of the formula catalogue: a read-only list of formulas with their rule set and
 * an "Asignada" check column, fed by the SQL of TFlujoFormulas::SQLLista, plus add, edit,
 * duplicate and delete actions. Adding and editing open the modal formula editor (TfrmFormula);
 * duplicating and deleting go through the flow that FormCreate builds on the window's connection.
 * After a change, Refrescar reads the list again and, when given an ID, moves to that row. The two
 * free functions at the end show this window or the rule-set window embedded once in a host.
 */
#include "FormulasFrm.h"

#include "FormulaFrm.h"
#include "FormulasZEL.h"
#include "ListaDatos.h"
#include "ListasProgramacion.h"
#include "ReglasFrm.h"
#include "TGrid.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "tsmDialogos.h"

#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

TfrmFormulas::TfrmFormulas(QWidget* owner)
    : TFrmBtnPanel(owner)
{
    setObjectName(QStringLiteral("frmFormulas"));
    setWindowTitle(QStringLiteral("Catálogo de formulas de programación"));
    auto* capa = new QVBoxLayout(pnlMain());
    capa->addWidget(TituloDeLista(pnlMain(), QStringLiteral("Formulas de programación")));
    m_lista = new TListaDatos(pnlMain(), QStringLiteral("cxGrid1"), QStringLiteral("tvFormulas"),
                              QStringLiteral("qryFormulas"), TFlujoFormulas::SQLLista());
    // The footer counts the rows, so twelve formulas show "Total = 12".
    TColumnDefinition nombre =
        NuevaColumna(QStringLiteral("Nombre"), QStringLiteral("Nombre"), TTipoColumna::Texto, 320)
            .Ordenada(0, 1)
            .ConSumario(TSumario::Cuenta, QStringLiteral("Total = %1"));
    m_lista->Grid()->SetColumnas(
        {nombre,
         NuevaColumna(QStringLiteral("Regla"), QStringLiteral("Regla"), TTipoColumna::Texto, 260),
         NuevaColumna(QStringLiteral("asignadaAHora"), QStringLiteral("Asignada"),
                      TTipoColumna::Casilla, 70)});
    m_lista->Grid()->SetSoloLectura(true);
    m_lista->Grid()->Vista()->setAccessibleName(QStringLiteral("Formulas de programación"));
    capa->addWidget(m_lista, 1);
    TAccionesLista acciones(this, m_lista);
    AccionesDePolitica(
        acciones, m_lista, [this] { actAgregarExecute(); }, [this] { actEditarExecute(); },
        [this] { actBorrarExecute(); });
    // Duplicar is enabled only while the list has at least one row, and it also appears in the
    // list's menu.
    acciones.Agregar(
        QStringLiteral("actDuplicar"), QStringLiteral("Duplicar"), [this] { actDuplicarExecute(); },
        {.permitida = [this] { return m_lista->NumeroDeFilas() > 0; }, .enMenu = true});
    acciones.Cerrar();
}

TfrmFormulas::~TfrmFormulas() = default;

void TfrmFormulas::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    // The flow is built here, on the connection the window obtains, before the list is read for
    // the first time.
    m_flujo = std::make_unique<TFlujoFormulas>(Dialogos(), ObtenerConeccion());
    Refrescar();
}

void TfrmFormulas::Refrescar(int id)
{
    m_lista->Refrescar();
    // An ID of 0 or less, such as the default -1 or the -1 that Agregar returns on cancel, leaves
    // the row where the refresh puts it.
    if (id > 0)
        m_lista->Localizar(id);
    m_lista->ActualizarAcciones();
}

void TfrmFormulas::actAgregarExecute()
{
    // The list is read again even when no formula was added (id -1).
    const int id = TfrmFormula::Agregar(this, ObtenerConeccion());
    Refrescar(id);
}

void TfrmFormulas::actEditarExecute()
{
    const int id = m_lista->IDActual();
    // The list is read again only when the editor reports the formula saved.
    if (id > 0 && TfrmFormula::Editar(this, id, ObtenerConeccion()))
        Refrescar(id);
}

void TfrmFormulas::actDuplicarExecute()
{
    const int id = m_lista->IDActual();
    if (id <= 0)
        return;
    int copia = -1;
    // SinFalla shows a failure and returns false; the list moves to the copy only when the flow
    // returned a positive ID.
    if (SinFalla([&] { copia = m_flujo->Duplicar(id); }) && copia > 0)
        Refrescar(copia);
}

void TfrmFormulas::actBorrarExecute()
{
    const int id = m_lista->IDActual();
    if (id <= 0)
        return;
    // A failure is shown and the list read again all the same.
    bool respondido = true;
    SinFalla([&] { respondido = m_flujo->Borrar(id); });
    // When Borrar returns false the list is left as it is; no ID is passed because the formula's
    // row is gone.
    if (respondido)
        Refrescar();
}

void MostrarReglas(QWidget* anfitrion)
{
    TFrmBase::MostrarIncrustadaUnaVez<TfrmReglas>(anfitrion);
}

void MostrarFormulas(QWidget* anfitrion)
{
    TFrmBase::MostrarIncrustadaUnaVez<TfrmFormulas>(anfitrion);
}
