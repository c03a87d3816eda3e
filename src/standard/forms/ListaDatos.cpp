/*
 * Wraps a threaded query and a read-only grid into one list widget. The constructor ties the
 * grid's activation, row and filter signals to the list's own signals and to ActualizarAcciones,
 * and ties the query's Leida to TerminarLectura. Every reopening goes through Reabrir, which
 * records the current ID, the selected IDs and the scroll before opening and restores them after:
 * both Refrescar's synchronous one and the hand-over of a background read. FilaActual moves the
 * query's cursor to the focused row, so Valor, Texto and IDActual read the row the user sees.
 */
#include "ListaDatos.h"

#include "ConsultaEnHilo.h"
#include "ControlesVentana.h"
#include "TGrid.h"
#include "TModeloGrid.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <QSet>

TListaDatos::TListaDatos(QWidget* padre, const QString& nombreGrid, const QString& nombreVista,
                         const QString& nombreQuery, const QString& sql)
    : QWidget(padre)
{
    setObjectName(nombreGrid + QStringLiteral("Lista"));
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    m_qry = new TConsultaEnHilo(nullptr, this);
    m_qry->SetName(nombreQuery);
    m_qry->SetSQL(sql);
    m_grid = new TGrid(this);
    m_grid->setObjectName(nombreGrid);
    m_grid->SetNombreVista(nombreVista);
    m_grid->SetDataset(m_qry);
    m_grid->SetSoloLectura(true);
    capa->addWidget(m_grid);
    Conectar(m_grid, &TGrid::Activado, this, [this](int) { emit Activada(); });
    Conectar(m_grid, &TGrid::FilaActualCambiada, this, [this](int) { emit FilaCambiada(); });
    // A filter changes the rows shown: what needs a row is asked again.
    Conectar(m_grid, &TGrid::FiltroAplicado, this, &TListaDatos::ActualizarAcciones);
    Conectar(m_qry, &TConsultaEnHilo::Leida, this, [this] { TerminarLectura(); });

    // The list's menu, also from the keyboard (MenuConTeclado.h); a screen reader reads it by
    // the list's name.
    m_menu = new QMenu(this);
    m_menu->setObjectName(nombreGrid + QStringLiteral("Menu"));
    m_grid->Vista()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens only when at least one entry is visible and the list shows rows; otherwise
    // the request is ignored.
    Conectar(m_grid->Vista(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        bool alguna = false;
        for (QAction* a : m_menu->actions())
            alguna = alguna || a->isVisible();
        if (!alguna || NumeroDeFilas() == 0)
            return;
        // The view's accessible name is copied at each opening, so a name set after construction
        // is still the one the menu carries.
        m_menu->setAccessibleName(m_grid->Vista()->accessibleName());
        m_menu->exec(m_grid->Vista()->viewport()->mapToGlobal(p));
    });
}

TTSMZQuery* TListaDatos::Consulta() const
{
    return m_qry;
}

void TListaDatos::Refrescar()
{
    // A background read still running is dropped first, so TerminarLectura cannot later hand over
    // its older rows on top of this reopening.
    m_qry->DetenerLectura();
    Reabrir(
        [this] {
            if (m_qry->Active())
                m_qry->Close();
            m_qry->Open();
        },
        -1);
}

void TListaDatos::Reabrir(const std::function<void()>& abrir, int localizar)
{
    // A non-negative localizar takes the place of the current row: with localizar 57, the row with
    // ID 57 is sought even if ID 12 was current.
    const int actual = localizar >= 0 ? localizar : IDActual();
    QSet<int> seleccionados;
    const int columnaID = m_qry->FieldIndex(QStringLiteral("ID"));
    QItemSelectionModel* seleccion = m_grid->Vista()->selectionModel();
    // Selected IDs are gathered only when there is an ID column; otherwise the set stays empty and
    // no multiple selection is rebuilt.
    if (columnaID >= 0)
        for (int fila : m_grid->FilasFuenteSeleccionadas())
            seleccionados.insert(m_qry->ValorEnFila(fila, columnaID).toInt());
    QScrollBar* barra = m_grid->Vista()->verticalScrollBar();
    // The scroll position is saved before abrir because the reopening may move it.
    const int desplazamiento = barra->value();
    abrir();
    // alAbrir may walk the query, so the cursor is put back on the first row as a known starting
    // point for the fallback below.
    if (alAbrir) {
        alAbrir();
        m_qry->First();
    }
    // Fallback order is the saved ID, then the cursor's row if the grid shows it, then the first
    // row shown. If ID 57 was deleted, Locate fails and the cursor's row is used instead.
    if (!Localizar(actual) &&
        !(FilaMostrada(m_qry->FilaActual()) && m_grid->SeleccionarFilaDelCursor()))
        m_grid->SeleccionarPrimeraFila();
    // The ID column is looked up again because the reopened query may have a different column
    // layout.
    const int columna = m_qry->FieldIndex(QStringLiteral("ID"));
    // Only a multiple selection is rebuilt, since Localizar already restored a single one. Every
    // row is scanned by ID, so IDs that no longer exist simply drop out.
    if (seleccionados.size() > 1 && columna >= 0 && seleccion) {
        QItemSelection filas;
        for (int fila = 0; fila < m_qry->NumeroDeFilas(); ++fila)
            if (seleccionados.contains(m_qry->ValorEnFila(fila, columna).toInt())) {
                const QModelIndex i = m_grid->Modelo()->IndiceDeFilaFuente(fila);
                if (i.isValid())
                    filas.select(i, i);
            }
        seleccion->select(filas, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The scroll is restored last, after the selection steps, so that it is the value that stays.
    barra->setValue(desplazamiento);
}

void TListaDatos::RefrescarEnSegundoPlano(int localizar)
{
    // The target ID waits here until TerminarLectura hands the rows over.
    m_localizar = localizar;
    m_qry->LeerEnHilo();
}

bool TListaDatos::Leyendo() const
{
    return m_qry->Leyendo();
}

void TListaDatos::TerminarLectura()
{
    // Nothing happens when no read is pending, which also covers repeated calls.
    if (!m_qry->Leyendo())
        return;
    // The target is taken and cleared before reopening, so a later read without a target does not
    // reuse it.
    const int localizar = m_localizar;
    m_localizar = -1;
    // Entregar acts as the opening, so the current row, selection and scroll survive the swap to
    // the rows just read.
    SinFalla([this, localizar] { Reabrir([this] { m_qry->Entregar(); }, localizar); });
    emit Leida();
}

void TListaDatos::DetenerLectura()
{
    m_qry->DetenerLectura();
    // The target is cleared as well, so a dropped read's ID is not applied to a later read.
    m_localizar = -1;
}

bool TListaDatos::Localizar(int id)
{
    const int antes = m_qry->FilaActual();
    // Requires an open query with an ID column; a successful Locate moves the cursor.
    if (!TieneID() || !m_qry->Locate(QStringLiteral("ID"), id))
        return false;
    if (!FilaMostrada(m_qry->FilaActual())) {
        // Hidden by the filter: not listed, and the cursor goes back to the current row.
        if (antes >= 0)
            m_qry->IrAFila(antes);
        return false;
    }
    m_grid->SeleccionarFilaDelCursor();
    return true;
}

bool TListaDatos::FilaMostrada(int fila) const
{
    // A negative row (no cursor) counts as not shown.
    return fila >= 0 && m_grid->Modelo()->FilaPasaFiltros(fila);
}

int TListaDatos::NumeroDeFilas() const
{
    if (!m_qry->Active())
        return 0;
    const TModeloGrid* modelo = m_grid->Modelo();
    // With 200 records and a filter that leaves 15, the result is 15; without a filter,
    // RecordCount is used.
    return modelo->Filtrado() ? modelo->FilasVisibles() : m_qry->RecordCount();
}

bool TListaDatos::FilaActual() const
{
    if (NumeroDeFilas() == 0)
        return false;
    // The focused row; with none (a group row, or nothing focused yet) the cursor's row, but
    // only while the list shows it.
    int fila = m_grid->FilaFuenteActual();
    if (fila < 0) {
        fila = m_qry->FilaActual();
        if (!FilaMostrada(fila))
            return false;
    }
    // Although FilaActual is const, it moves the query's cursor, which is why the field readers
    // can read the focused row.
    if (m_qry->FilaActual() != fila)
        m_qry->IrAFila(fila);
    return true;
}

int TListaDatos::IDActual(int ninguno) const
{
    // TieneID is checked first, so the cursor is not moved when the query has no ID column.
    return TieneID() && FilaActual() ? m_qry->FieldByName(QStringLiteral("ID")).AsInteger()
                                     : ninguno;
}

bool TListaDatos::TieneID() const
{
    return m_qry->Active() && m_qry->FieldIndex(QStringLiteral("ID")) >= 0;
}

QVariant TListaDatos::Valor(const QString& campo) const
{
    if (!FilaActual())
        return {};
    const TField f = m_qry->FieldByName(campo);
    // A NULL field gives the same invalid QVariant as having no current row.
    return f.IsNull() ? QVariant() : f.AsVariant();
}

QString TListaDatos::Texto(const QString& campo) const
{
    return FilaActual() ? m_qry->FieldByName(campo).AsString() : QString();
}

QAction* TListaDatos::AgregarAccion(QWidget* ventana, const QString& nombre, const QString& caption,
                                    std::function<void()> ejecutar, std::function<bool()> permitida,
                                    std::function<bool()> ofrecida)
{
    QAction* a = NuevaAccion(ventana, nombre, caption);
    // What the action does fails without leaving the event: the failure is shown.
    Conectar(a, &QAction::triggered, this, std::move(ejecutar));
    m_acciones.append({a, std::move(permitida), std::move(ofrecida)});
    // The new action's visible and enabled state is set at once, and every other action is
    // re-evaluated too.
    ActualizarAcciones();
    return a;
}

QPushButton* TListaDatos::Boton(QWidget* padre, const QString& nombre, QAction* accion, int ancho)
{
    return BotonQueSigueAccion(padre, nombre, accion, ancho);
}

void TListaDatos::AgregarAlMenu(QAction* accion)
{
    m_menu->addAction(accion);
}

void TListaDatos::ActualizarAcciones()
{
    for (const TAccionLista& a : m_acciones) {
        // A missing ofrecida counts as offered and a missing permitida as permitted; an action not
        // offered is both hidden and disabled.
        const bool ofrecida = !a.ofrecida || a.ofrecida();
        a.accion->setVisible(ofrecida);
        a.accion->setEnabled(ofrecida && (!a.permitida || a.permitida()));
    }
}
