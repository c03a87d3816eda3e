/*
 * Lists the categories in one grid and, for the current category, its songs and the songs of its
 * packages in two grids beside it. When the current category changes, CargarCanciones reopens both
 * song queries. When the current song row changes, MostrarPaquete filters the package grid to that
 * row's package. Category actions and package menu commands go through the TFlujoCategorias flow
 * made in FormCreate, and after a change RefrescarCategorias rereads the categories and the songs.
 * Songs dragged from either song grid onto another category's row move there. While m_refrescando
 * is above zero, category row moves do not reload the songs.
 */
#include "CategoriasFrm.h"

#include "ArtistasZEL.h"
#include "BaseFrmLogica.h"
#include "CancionesFrm.h"
#include "CategoriaFrm.h"
#include "ColumnasComunes.h"
#include "ListaDatos.h"
#include "ListasBiblioteca.h"
#include "SelectItemFrm.h"
#include "TGrid.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "ZELUtils.h"
#include "ZELdm.h"
#include "tsmDialogos.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {
// The song columns, the role columns (performer first) after the title.
QList<TColumnDefinition> ColumnasDeCanciones(const TVistaDeColumnas& roles = {})
{
    // The key column's summary counts the rows, which gives the number of songs listed.
    TColumnDefinition clave = ColumnaClave(90);
    clave.Sumario = TSumario::Cuenta;
    QList<TColumnDefinition> r{clave, ColumnaInterprete(220, QStringLiteral("InterpreteAMostrar")),
                               ColumnaTitulo(250)};
    // One column per role, hidden: the user shows them through the column chooser. The
    // performer's role is the shown performer already; its column only serves sorting.
    for (const TColumnDefinition& c : roles.Columnas) {
        TColumnDefinition columna =
            NuevaColumna(c.FieldName, c.Caption, TTipoColumna::Texto, 225).Oculta();
        columna.Personalizable = c.FieldName != QLatin1String("Interprete");
        r << columna;
    }
    return r << NuevaColumna(QStringLiteral("Genero"), QStringLiteral("Género"),
                             TTipoColumna::Texto, 80)
                    .Oculta()
             << NuevaColumna(QStringLiteral("FechaCategoria"), QStringLiteral("Fecha Cat"),
                             TTipoColumna::Fecha, 90)
                    .Oculta()
             << NuevaColumna(QStringLiteral("Fecha_Entrada"), QStringLiteral("Fecha entrada"),
                             TTipoColumna::Fecha, 90)
                    .Oculta()
             << NuevaColumna(QStringLiteral("Year"), QStringLiteral("Año"), TTipoColumna::Texto, 60)
                    .Oculta();
}
} // namespace

TfrmCategorias::TfrmCategorias(QWidget* owner)
    : TFrmBtnPanel(owner)
{
    setObjectName(QStringLiteral("frmCategorias"));
    setWindowTitle(QStringLiteral("Manejo de categorias"));
    EsquinaConUnClic();
    auto* capa = new QVBoxLayout(pnlMain());
    capa->addWidget(
        Titulo(pnlMain(), QStringLiteral("pnlTitulo"), QStringLiteral("Catálogo de categorias")));
    auto* divisor = new QSplitter(pnlMain());
    divisor->setObjectName(QStringLiteral("splCategorias"));
    m_categorias =
        new TListaDatos(divisor, QStringLiteral("cxCategorias"), QStringLiteral("tvCategorias"),
                        QStringLiteral("qryCategorias"), SQLListaCategorias());
    m_categorias->Grid()->SetColumnas(
        {NuevaColumna(QStringLiteral("descripcion"), QStringLiteral("Descripción"),
                      TTipoColumna::Texto, 200)
             .ColorDe(QStringLiteral("ColorCategoria")),
         NuevaColumna(QStringLiteral("canciones"), QStringLiteral("Canciones"),
                      TTipoColumna::Entero, 70),
         NuevaColumna(QStringLiteral("Prioridad"), QStringLiteral("Prioridad"),
                      TTipoColumna::Entero, 60),
         NuevaColumna(QStringLiteral("AgruparInterpretes"), QStringLiteral("Agrupar"),
                      TTipoColumna::Casilla, 60),
         NuevaColumna(QStringLiteral("EsVestidura"), QStringLiteral("Vestidura"),
                      TTipoColumna::Casilla, 60),
         NuevaColumna(QStringLiteral("DuracionPromedio"), QStringLiteral("Dur. promedio"),
                      kTipoDuracion, 80)
             .Oculta()});
    auto* derecha = new QSplitter(Qt::Vertical, divisor);
    derecha->setObjectName(QStringLiteral("splCanciones"));
    m_canciones =
        new TListaDatos(derecha, QStringLiteral("cxCanciones"), QStringLiteral("tvCanciones"),
                        QStringLiteral("qryCanciones"), QString());
    m_paquete = new TListaDatos(derecha, QStringLiteral("cxCancionesPack"),
                                QStringLiteral("dbtvCancionesPack"),
                                QStringLiteral("qryCancionesPack"), QString());
    Nombrar(m_categorias->Grid()->Vista(), QStringLiteral("Categorías"));
    Nombrar(m_canciones->Grid()->Vista(), QStringLiteral("Canciones de la categoría"));
    Nombrar(m_paquete->Grid()->Vista(), QStringLiteral("Canciones del paquete"));
    FocoAlMostrar(this, m_categorias->Grid()->Vista());
    for (TListaDatos* l : {m_categorias, m_canciones, m_paquete}) {
        // Every query gets this tag; the category list is first read by RefrescarCategorias in
        // FormCreate, and the song lists by CargarCanciones.
        l->Consulta()->Tag = TEnlaceConeccion::TomarSinAbrir;
        // The song grids start without role columns; CargarCanciones replaces these columns once
        // it has read the roles.
        if (l != m_categorias)
            l->Grid()->SetColumnas(ColumnasDeCanciones());
    }
    // Package rows in the command style.
    TTSMZQuery* canciones = qryCanciones();
    tvCanciones()->Modelo()->SetColorDeFila([canciones](int fila) {
        // The field index is looked up on each call because the query is reopened with new SQL. No
        // colour is given when the query is closed, has no ID_Paquete column, or the row's
        // ID_Paquete is -1, which marks a song outside any package.
        const int c = canciones->FieldIndex(QStringLiteral("ID_Paquete"));
        if (!canciones->Active() || c < 0 || canciones->ValorEnFila(fila, c).toInt() == -1)
            return QVariant();
        return QVariant(qint64(ColorEstiloComando));
    });
    // The song side grows twice as much as the categories, and the songs grid three times as much
    // as the package grid.
    divisor->setStretchFactor(1, 2);
    derecha->setStretchFactor(0, 3);
    capa->addWidget(divisor, 1);

    Conectar(tvCategorias(), &TGrid::FilaActualCambiada, this, [this](int) {
        // During RefrescarCategorias the counter is above zero and that method loads the songs
        // itself afterwards, so skipping here avoids a second load and a load with the wrong
        // enSuLugar.
        if (m_refrescando == 0)
            SinFalla([this] { CargarCanciones(); });
    });
    // The package filter depends on the current song row, so it is rebuilt on every row change.
    Conectar(tvCanciones(), &TGrid::FilaActualCambiada, this, [this](int) { MostrarPaquete(); });
    for (auto [grid, dePaquete] :
         {std::pair{tvCanciones(), false}, std::pair{dbtvCancionesPack(), true}}) {
        // The structured binding is copied into its own capture because lambdas can't capture
        // structured bindings before C++20. When a drag starts, the selected songs and the grid
        // they came from are stored here, for the drop handler to use.
        HabilitarArrastre(grid, [this, dePaquete = dePaquete] {
            m_arrastradas = CancionesSeleccionadas(dePaquete);
            m_arrastreDePaquete = dePaquete;
        });
    }
    const auto categoriaEnFila = [this](int fila) {
        return qryCategorias()
            ->ValorEnFila(fila, qryCategorias()->FieldIndex(QStringLiteral("id")))
            .toInt();
    };
    // Songs of this window move from the current category to another one.
    HabilitarSoltar(
        tvCategorias(), {tvCanciones(), dbtvCancionesPack()},
        [this, categoriaEnFila](int fila) { return categoriaEnFila(fila) != CategoriaActual(); },
        [this, categoriaEnFila](int fila) {
            MoverCancionesA(categoriaEnFila(fila), m_arrastradas);
        });
    RuedaMueveFila(tvCanciones());
    // The role names are read from the connection each time the list is sorted, not once here.
    OrdenarComoCanciones(tvCanciones(), [this] { return NombresDeRoles(ObtenerConeccion()); });

    const auto accion = [this](const char* nombre, const char* caption,
                               void (TfrmCategorias::*metodo)()) {
        return NuevaAccionDeMenu(QString::fromLatin1(nombre), QString::fromUtf8(caption), metodo);
    };
    m_categorias->AgregarAccion(this, QStringLiteral("ActContraer"),
                                QStringLiteral("Contraer todo"),
                                [this] { tvCategorias()->ContraerTodo(); });
    m_categorias->AgregarAccion(this, QStringLiteral("actExpandir"),
                                QStringLiteral("Expandir todo"),
                                [this] { tvCategorias()->ExpandirTodo(); });
    TAccionesLista acciones(this, m_categorias);
    // Each catalogue action runs inside SinFalla through Protegido.
    acciones.DeCatalogo(Protegido(&TfrmCategorias::actAgregarExecute),
                        Protegido(&TfrmCategorias::actEditarExecute),
                        Protegido(&TfrmCategorias::actBorrarExecute));
    acciones.Agregar(QStringLiteral("actBarajar"), QStringLiteral("B&arajar"),
                     Protegido(&TfrmCategorias::actBarajarExecute));
    acciones.Cerrar();

    QMenu* menu = mnuCanciones();
    menu->setObjectName(QStringLiteral("mnuCanciones"));
    // The song commands act on CancionActual, and after a change they reread the categories
    // without moving to a specific category.
    AgregarComandosDeCancion(
        menu, this, [this] { return CancionActual(); }, [this] { RefrescarCategorias(-1); });
    m_mnuPaquetes = menu->addMenu(QStringLiteral("Paquetes"));
    m_mnuPaquetes->setObjectName(QStringLiteral("mnuPaquetes"));
    m_mnuPaquetes->addAction(accion("actNuevoPaquete", "Agregar a paquete nuevo",
                                    &TfrmCategorias::actNuevoPaqueteExecute));
    m_mnuPaquetes->addAction(accion("ActAgregarAPaquete", "Agregar a paquete existente",
                                    &TfrmCategorias::ActAgregarAPaqueteExecute));
    menu->addAction(accion("actSacarDePaquete", "Sacar canción de paquete",
                           &TfrmCategorias::SacarDePaqueteExecute));
    menu->addAction(accion("actPaqueteRenombrar", "Renombrar paquete",
                           &TfrmCategorias::actPaqueteRenombrarExecute));
    menu->addAction(
        accion("actBorrarPaquete", "Borrar paquete", &TfrmCategorias::BorrarPaqueteExecute));
    menu->addSeparator();
    ComandoDeMenu(menu, QStringLiteral("Ajustar columnas"), this, [this] {
        tvCanciones()->AjustarColumnas();
        dbtvCancionesPack()->AjustarColumnas();
    });
    ComandoDeMenu(menu, QStringLiteral("Restaurar columnas"), this,
                  [this] { BorrarConfiguracionDeVistas(this); });
    // The package view offers the same commands.
    m_paquete->Menu()->addActions(menu->actions());
    // Both menus share the same actions, so PrepararMenu records which grid opened the menu before
    // the actions run.
    Conectar(menu, &QMenu::aboutToShow, this, [this] { PrepararMenu(false); });
    Conectar(m_paquete->Menu(), &QMenu::aboutToShow, this, [this] { PrepararMenu(true); });
}

// The returned callable keeps this as a raw pointer, so it must not outlive the form; the actions
// that hold it are created with the form as owner.
std::function<void()> TfrmCategorias::Protegido(void (TfrmCategorias::*metodo)())
{
    return [this, metodo] { SinFalla([this, metodo] { (this->*metodo)(); }); };
}

QAction* TfrmCategorias::NuevaAccionDeMenu(const QString& nombre, const QString& caption,
                                           void (TfrmCategorias::*metodo)())
{
    return m_categorias->AgregarAccion(this, nombre, caption, Protegido(metodo));
}

// Actions are found by object name among the form's children, using the names given through
// NuevaAccionDeMenu or AgregarAccion.
QAction* TfrmCategorias::Accion(const QString& nombre) const
{
    return findChild<QAction*>(nombre);
}

TGrid* TfrmCategorias::tvCategorias() const
{
    return m_categorias->Grid();
}

TGrid* TfrmCategorias::tvCanciones() const
{
    return m_canciones->Grid();
}

TGrid* TfrmCategorias::dbtvCancionesPack() const
{
    return m_paquete->Grid();
}

TTSMZQuery* TfrmCategorias::qryCategorias() const
{
    return m_categorias->Consulta();
}

TTSMZQuery* TfrmCategorias::qryCanciones() const
{
    return m_canciones->Consulta();
}

TTSMZQuery* TfrmCategorias::qryCancionesPack() const
{
    return m_paquete->Consulta();
}

QMenu* TfrmCategorias::mnuCanciones() const
{
    return m_canciones->Menu();
}

TfrmCategorias::~TfrmCategorias() = default;

void TfrmCategorias::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    // The flow must exist before RefrescarCategorias and before any action or menu that calls it.
    m_flujo = std::make_unique<TFlujoCategorias>(Dialogos(), ObtenerConeccion());
    RefrescarCategorias(-1);
    AnchoSegunContenido(m_categorias, tvCategorias());
}

void TfrmCategorias::BorrarConfiguracionDeVistas(QWidget* componente)
{
    TFrmBtnPanel::BorrarConfiguracionDeVistas(componente);
    // Only clearing the whole window's view settings closes it; clearing a single component's
    // settings leaves it open.
    if (componente == this)
        close();
}

int TfrmCategorias::CategoriaActual() const
{
    return m_categorias->IDActual();
}

QString TfrmCategorias::DescripcionActual() const
{
    return m_categorias->Texto(QStringLiteral("descripcion"));
}

bool TfrmCategorias::AgrupaInterpretes() const
{
    // Only a stored 1 counts as grouping performers; any other value or null does not.
    return m_categorias->Valor(QStringLiteral("AgruparInterpretes")).toInt() == 1;
}

int TfrmCategorias::PaqueteActual() const
{
    // The result is -1 when there is no current song row. Otherwise it is the row's ID_Paquete,
    // which is -1 for a song outside any package.
    return m_canciones->FilaActual() ? m_canciones->Valor(QStringLiteral("ID_Paquete")).toInt()
                                     : -1;
}

int TfrmCategorias::CancionActual() const
{
    // A menu opened from the package grid acts on that grid's current song. On the songs grid, a
    // package row gives -1, so song commands do not treat a package as a song.
    if (m_menuDePaquete)
        return m_paquete->IDActual();
    return PaqueteActual() == -1 ? m_canciones->IDActual() : -1;
}

void TfrmCategorias::CargarCanciones(bool enSuLugar)
{
    const int categoria = CategoriaActual();
    QString roles;
    int posicion = -1;
    TVistaDeColumnas vista;
    // Without dmZEL, no role columns are added and the role SQL stays empty.
    if (dmZEL)
        dmZEL->AgregarColumnasDeRoles(&vista, posicion, roles, true, QStringLiteral("ai"),
                                      QStringLiteral("i"), ObtenerConeccion());
    const int nRoles = NumeroDeRoles(ObtenerConeccion());
    // Roles made or renamed since the last load change the columns.
    QStringList campos;
    // Each role column is keyed by field and caption joined by a tab, so renaming a role changes
    // the list as much as adding one. SetColumnas runs only when this list differs from the last
    // load.
    for (const TColumnDefinition& c : std::as_const(vista.Columnas))
        campos << c.FieldName + u'\t' + c.Caption;
    if (campos != m_columnasDeRoles) {
        m_columnasDeRoles = campos;
        for (TGrid* g : {tvCanciones(), dbtvCancionesPack()})
            g->SetColumnas(ColumnasDeCanciones(vista));
        // New columns replace the old ones, so the key column's search is set again.
        tvCanciones()->SetColumnaBusqueda(tvCanciones()->ColumnaDeCampo(QStringLiteral("Clave")));
    }
    // enSuLugar sets new SQL on the open query and calls Refrescar, which keeps the row and
    // scroll; otherwise the list is opened afresh through AbrirDetalle.
    const auto abrir = [enSuLugar](TListaDatos* lista, const QString& sql) {
        if (!enSuLugar) {
            AbrirDetalle(lista, sql);
            return;
        }
        lista->Consulta()->SetSQL(sql);
        lista->Refrescar();
    };
    abrir(m_canciones, SQLCancionesDeCategoria(categoria, DescripcionActual(), roles, nRoles));
    // With no current category, the package query is closed, and MostrarPaquete's filter then
    // accepts no row because the query is inactive.
    if (categoria != -1)
        abrir(m_paquete, SQLCancionesDePaquetes(categoria, roles));
    else
        qryCancionesPack()->Close();
    MostrarPaquete();
}

void TfrmCategorias::MostrarPaquete()
{
    const int paquete = PaqueteActual();
    TTSMZQuery* q = qryCancionesPack();
    // The filter holds the package ID taken now, so it must be rebuilt whenever the song row
    // changes, which the FilaActualCambiada connection does.
    dbtvCancionesPack()->SetFiltro([q, paquete](int fila) {
        return q->Active() &&
               q->ValorEnFila(fila, q->FieldIndex(QStringLiteral("ID_Paquete"))).toInt() == paquete;
    });
}

void TfrmCategorias::RefrescarCategorias(int id)
{
    const int antes = CategoriaActual();
    // A counter rather than a flag, so nested refreshes leave it above zero until the outermost
    // one ends.
    ++m_refrescando;
    m_categorias->Refrescar();
    if (id != -1)
        m_categorias->Localizar(id);
    --m_refrescando;
    // The same category keeps the song list's row and scroll.
    CargarCanciones(qryCanciones()->Active() && CategoriaActual() == antes);
}

QList<int> TfrmCategorias::CancionesSeleccionadas(bool vistaDePaquete) const
{
    TGrid* grid = vistaDePaquete ? dbtvCancionesPack() : tvCanciones();
    TTSMZQuery* q = vistaDePaquete ? qryCancionesPack() : qryCanciones();
    QList<TFilaCancion> filas;
    const int id = q->FieldIndex(QStringLiteral("ID"));
    const int paquete = q->FieldIndex(QStringLiteral("ID_Paquete"));
    // Each selected row gives its song ID and package ID, and CancionesDeFilas turns those rows
    // into the list of song IDs for the grid they came from.
    for (int f : FilasSeleccionadas(grid))
        filas << TFilaCancion{q->ValorEnFila(f, id).toInt(), q->ValorEnFila(f, paquete).toInt()};
    return CancionesDeFilas(filas, vistaDePaquete);
}

void TfrmCategorias::MoverCancionesA(int destino, const QList<int>& canciones)
{
    const int actual = CategoriaActual();
    // The lists are reread only when the flow reports the move. The source category is located
    // again so it stays current.
    if (m_flujo->MoverCanciones(canciones, actual, destino))
        RefrescarCategorias(actual);
}

void TfrmCategorias::actAgregarExecute()
{
    const int id = TFrmItem::NewItem<TfrmCategoria>(ObtenerConeccion());
    // A negative ID means the form was closed without creating a category.
    if (id >= 0) {
        RefrescarCategorias(id);
        AnchoSegunContenido(m_categorias, tvCategorias());
    }
}

void TfrmCategorias::actEditarExecute()
{
    int id = CategoriaActual();
    if (id < 0)
        return;
    // The description before the edit goes to the flow together with the ID, because the edit may
    // have changed it.
    const QString antes = DescripcionActual();
    if (!TFrmItem::EditItem<TfrmCategoria>(id, ObtenerConeccion()))
        return;
    m_flujo->DespuesDeEditar(id, antes);
    RefrescarCategorias(id);
    AnchoSegunContenido(m_categorias, tvCategorias());
}

void TfrmCategorias::actBorrarExecute()
{
    const int id = CategoriaActual();
    if (id < 0)
        return;
    // After a deletion nothing is located, so whatever row the refresh leaves becomes current.
    if (TFrmItem::DeleteItem<TfrmCategoria>(id, nullptr, true, true, ObtenerConeccion()))
        RefrescarCategorias(-1);
}

void TfrmCategorias::actBarajarExecute()
{
    const int id = CategoriaActual();
    if (id >= 0)
        BarajarCategoria(ObtenerConeccion(), id, DescripcionActual());
}

void TfrmCategorias::actNuevoPaqueteExecute()
{
    const int categoria = CategoriaActual();
    const QList<int> canciones = CancionesSeleccionadas(false);
    // No package is made without a category or selected songs, nor in a category that groups
    // performers; PrepararMenu also disables the package menu in that case.
    if (categoria < 0 || AgrupaInterpretes() || canciones.isEmpty())
        return;
    const int paquete = m_flujo->NuevoPaquete(categoria, canciones);
    if (paquete < 0)
        return;
    RefrescarCategorias(categoria);
    // The refresh moves the cursor, so the new package's row is located and selected, and the
    // package grid is filtered to it.
    if (qryCanciones()->Locate(QStringLiteral("ID_Paquete"), paquete))
        tvCanciones()->SeleccionarFilaDelCursor();
    MostrarPaquete();
}

void TfrmCategorias::ActAgregarAPaqueteExecute()
{
    const int categoria = CategoriaActual();
    const QList<int> canciones = CancionesSeleccionadas(false);
    if (categoria < 0 || AgrupaInterpretes() || canciones.isEmpty())
        return;
    const TItemArray elegido =
        ElegirItems(this, TFlujoCategorias::PeticionPaqueteExistente(categoria, PaqueteActual()),
                    ObtenerConeccion());
    if (elegido.empty())
        return;
    // Only the first chosen package is used.
    const int paquete = elegido.front().Clave.toInt();
    AgregarAPaquete(ObtenerConeccion(), paquete, canciones);
    RefrescarCategorias(categoria);
    if (qryCanciones()->Locate(QStringLiteral("ID_Paquete"), paquete))
        tvCanciones()->SeleccionarFilaDelCursor();
    MostrarPaquete();
}

void TfrmCategorias::actPaqueteRenombrarExecute()
{
    const int paquete = PaqueteActual();
    if (paquete < 0)
        return;
    if (!m_flujo->RenombrarPaquete(paquete))
        return;
    // A rename changes only the songs list, so the categories are not reread, and the renamed
    // package's row is selected again.
    CargarCanciones();
    if (qryCanciones()->Locate(QStringLiteral("ID_Paquete"), paquete))
        tvCanciones()->SeleccionarFilaDelCursor();
}

void TfrmCategorias::BorrarPaqueteExecute()
{
    const int paquete = PaqueteActual();
    if (paquete < 0)
        return;
    // The current row's title is passed to the flow along with the package ID.
    if (m_flujo->BorrarPaquete(paquete, m_canciones->Texto(QStringLiteral("Titulo"))))
        RefrescarCategorias(-1);
}

void TfrmCategorias::SacarDePaqueteExecute()
{
    // The songs are taken from the package grid's selection.
    if (m_flujo->SacarDePaquete(CancionesSeleccionadas(true)))
        RefrescarCategorias(-1);
}

void TfrmCategorias::PrepararMenu(bool vistaDePaquete)
{
    // CancionActual reads this flag to pick the grid whose song the commands act on.
    m_menuDePaquete = vistaDePaquete;
    const bool real = CategoriaActual() >= 0;
    const bool paquetes = real && !AgrupaInterpretes();
    const bool filaPaquete = !vistaDePaquete && PaqueteActual() >= 0;
    for (QAction* a : mnuCanciones()->actions())
        a->setEnabled(true);
    m_mnuPaquetes->menuAction()->setEnabled(paquetes);
    Accion(QStringLiteral("actNuevoPaquete"))
        ->setEnabled(paquetes && !vistaDePaquete && !filaPaquete);
    Accion(QStringLiteral("actSacarDePaquete"))->setEnabled(vistaDePaquete);
    Accion(QStringLiteral("actBorrarPaquete"))->setEnabled(filaPaquete && paquetes);
    Accion(QStringLiteral("actPaqueteRenombrar"))->setEnabled(filaPaquete);
    for (const char* nombre : {"mnuReproducir", "mnuMostrar", "mnuEditar"})
        findChild<QAction*>(QString::fromLatin1(nombre))->setEnabled(!filaPaquete);
    // The category's packages are read last: when they cannot be, the failure is shown and the
    // menu opens without "Agregar a paquete existente".
    QAction* agregarAPaquete = Accion(QStringLiteral("ActAgregarAPaquete"));
    // This is disabled before the flow is asked. If TienePaquetes fails, the action does not keep
    // the enabled state set in the loop above.
    agregarAPaquete->setEnabled(false);
    agregarAPaquete->setEnabled(paquetes && !vistaDePaquete && !filaPaquete &&
                                m_flujo->TienePaquetes(CategoriaActual()));
}
