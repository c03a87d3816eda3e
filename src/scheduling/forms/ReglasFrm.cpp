/*
 * Lists the rule sets in an upper grid and the lines of the selected rule in a lower one. Both
 * queries are read whole. The lower grid is narrowed by a row filter on id_regla, which
 * FiltrarDefiniciones sets again whenever the current rule changes or the rule list opens. Adding
 * and editing go through the TFrmRegla item form and deleting goes through TFlujoReglas. Each ends
 * by re-reading both lists with Refrescar, which locates the affected rule by id when it is given
 * one.
 */
#include "ReglasFrm.h"

#include "ListaDatos.h"
#include "ListasProgramacion.h"
#include "ReglaFrm.h"
#include "TGrid.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "tsmDialogos.h"

#include <QLabel>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

TfrmReglas::TfrmReglas(QWidget* owner)
    : TFrmBtnPanel(owner)
{
    setObjectName(QStringLiteral("frmReglas"));
    setWindowTitle(QStringLiteral("Reglas de programación"));
    auto* capa = new QVBoxLayout(pnlMain());
    capa->addWidget(TituloDeLista(pnlMain(), QStringLiteral("Reglas de programación")));
    auto* divisor = new QSplitter(Qt::Vertical, pnlMain());
    m_reglas = new TListaDatos(divisor, QStringLiteral("cxGrid1"), QStringLiteral("tvReglas"),
                               QStringLiteral("qryReglas"), TFlujoReglas::SQLLista());
    m_reglas->Grid()->Vista()->setAccessibleName(QStringLiteral("Reglas de programación"));
    m_reglas->Grid()->SetColumnas(
        {NuevaColumna(QStringLiteral("descripcion"), QStringLiteral("Regla"), TTipoColumna::Texto,
                      380)
             .Ordenada(0, 1),
         NuevaColumna(QStringLiteral("Asignada"), QStringLiteral("Asignada"), TTipoColumna::Casilla,
                      70)});
    m_definiciones =
        new TListaDatos(divisor, QStringLiteral("cxGrid2"), QStringLiteral("tvDefiniciones"),
                        QStringLiteral("qryDefinicionReglas"), TFlujoReglas::SQLDefiniciones());
    m_definiciones->Grid()->Vista()->setAccessibleName(QStringLiteral("Restricciones"));
    m_definiciones->Grid()->SetColumnas(
        {NuevaColumna(QStringLiteral("texto"), QStringLiteral("Restricción"), TTipoColumna::Texto,
                      520)
             .Ordenada(0, 1),
         NuevaColumna(QStringLiteral("quebrantable"), QStringLiteral("Quebrantable"),
                      TTipoColumna::Casilla, 90)});
    divisor->setStretchFactor(0, 2);
    divisor->setStretchFactor(1, 1);
    capa->addWidget(divisor, 1);
    // Without these two refilters the lower grid would keep showing the lines of the rule that was
    // current before.
    Conectar(m_reglas->Grid(), &TGrid::FilaActualCambiada, this, [this] { FiltrarDefiniciones(); });
    m_reglas->alAbrir = [this] { FiltrarDefiniciones(); };

    TAccionesLista acciones(this, m_reglas);
    AccionesDePolitica(
        acciones, m_reglas, [this] { actAgregarExecute(); }, [this] { actEditarExecute(); },
        [this] { actBorrarExecute(); });
    acciones.Cerrar();
}

TfrmReglas::~TfrmReglas() = default;

void TfrmReglas::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    // m_flujo exists only from here on, so actBorrarExecute relies on FormCreate having run.
    m_flujo = std::make_unique<TFlujoReglas>(Dialogos(), ObtenerConeccion());
    Refrescar();
}

void TfrmReglas::Refrescar(int id)
{
    // The lines are re-read before the rules, so any refilter set off while the rule list reloads
    // reads the new lines.
    m_definiciones->Refrescar();
    m_reglas->Refrescar();
    // With the default -1 no rule is located, and the current row stays wherever the rule list's
    // own Refrescar leaves it.
    if (id > 0)
        m_reglas->Localizar(id);
    FiltrarDefiniciones();
    m_reglas->ActualizarAcciones();
}

void TfrmReglas::FiltrarDefiniciones()
{
    const int regla = m_reglas->IDActual();
    TTSMZQuery* q = m_definiciones->Consulta();
    // The filter reads the current rule: set it again to apply the new one.
    m_definiciones->Grid()->SetFiltro([q, regla](int fila) {
        // An inactive query shows no rows. The rule id was captured when the filter was set.
        return q->Active() &&
               q->ValorEnFila(fila, q->FieldIndex(QStringLiteral("id_regla"))).toInt() == regla;
    });
}

int TfrmReglas::DefinicionesVisibles() const
{
    TTSMZQuery* q = m_definiciones->Consulta();
    const int regla = m_reglas->IDActual();
    int n = 0;
    // Counts the rows the filter accepts, reading the query directly rather than the grid. With
    // lines of rules 3, 3 and 5 and rule 3 current, the count is 2.
    for (int f = 0; q->Active() && f < q->RecordCount(); ++f)
        n += q->ValorEnFila(f, q->FieldIndex(QStringLiteral("id_regla"))).toInt() == regla;
    return n;
}

void TfrmReglas::actAgregarExecute()
{
    // Only an id above zero, returned for a saved item, re-reads the lists and selects the new
    // rule.
    const int id = TFrmItem::NewItem<TFrmRegla>(ObtenerConeccion());
    if (id > 0)
        Refrescar(id);
}

void TfrmReglas::actEditarExecute()
{
    int id = m_reglas->IDActual();
    if (id > 0 && TFrmItem::EditItem<TFrmRegla>(id, ObtenerConeccion()))
        Refrescar(id);
}

void TfrmReglas::actBorrarExecute()
{
    // A failure is shown and the lists read again all the same.
    bool respondido = true;
    const int id = m_reglas->IDActual();
    // If Borrar throws, respondido is still true and the lists are re-read. Only a false answer
    // from Borrar skips the re-read.
    SinFalla([&] { respondido = m_flujo->Borrar(id); });
    if (respondido)
        Refrescar();
}
