/*
 * Runs the artist management window: a role filter and the artist list on the left, and the
 * selected artist's songs on the right. Control runs from FormCreate through CargarRoles, then
 * CargarArtistas, then Localizar, which ends in CargarCanciones. Changing the role or the current
 * artist goes back into that same chain. Moving, editing and deleting go through m_flujo, which
 * FormCreate creates, so these actions need it to have run. m_ocupado is shared between Localizar
 * and the row-change handler so that a refresh loads the songs only once.
 */
#include "InterpretesFrm.h"

#include "ArtistasZEL.h"
#include "CancionesFrm.h"
#include "EnlaceDatos.h"
#include "ExportarGridVentana.h"
#include "InterpreteFrm.h"
#include "ListaDatos.h"
#include "ListasBiblioteca.h"
#include "MostrarCatalogo.h"
#include "RolFrm.h"
#include "TGrid.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "ZELdm.h"
#include "tsmContextoTrabajo.h"
#include "tsmDialogos.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

TfrmInterpretes::TfrmInterpretes(QWidget* owner)
    : TFrmBtnPanel(owner)
{
    setObjectName(QStringLiteral("frmInterpretes"));
    setWindowTitle(QStringLiteral("Manejo de artistas"));
    auto* capa = new QVBoxLayout(pnlMain());
    auto* divisor = new QSplitter(pnlMain());
    divisor->setObjectName(QStringLiteral("splArtistas"));
    m_izquierda = new QWidget(divisor);
    m_izquierda->setObjectName(QStringLiteral("pnlArtistas"));
    auto* ci = new QVBoxLayout(m_izquierda);
    ci->setContentsMargins(0, 0, 0, 0);
    ci->addWidget(
        Titulo(m_izquierda, QStringLiteral("pnlTitulo"), QStringLiteral("Catálogo de artistas")));
    m_cboRoles = new QComboBox(m_izquierda);
    m_cboRoles->setObjectName(QStringLiteral("cboRoles"));
    auto* filtro = new QHBoxLayout;
    filtro->addWidget(EtiquetaNombrada(m_izquierda, QStringLiteral("&Rol:"), m_cboRoles,
                                       QStringLiteral("lblRoles")));
    filtro->addWidget(m_cboRoles, 1);
    ci->addLayout(filtro);
    m_artistas =
        new TListaDatos(m_izquierda, QStringLiteral("cxArtistas"), QStringLiteral("tvArtistas"),
                        QStringLiteral("qryArtistas"), SQLArtistas(0));
    m_artistas->Grid()->SetColumnas(
        {NuevaColumna(QStringLiteral("Nombre"), QStringLiteral("Nombre"), TTipoColumna::Texto, 220),
         NuevaColumna(QStringLiteral("Genero"), QStringLiteral("Género"), TTipoColumna::Texto, 80),
         NuevaColumna(QStringLiteral("TiempoSeparacionArtista"), QStringLiteral("Separación"),
                      TTipoColumna::Texto, 80)});
    ci->addWidget(m_artistas, 1);
    auto* derecha = new QWidget(divisor);
    auto* cd = new QVBoxLayout(derecha);
    cd->setContentsMargins(0, 0, 0, 0);
    cd->addWidget(Nivel(derecha, QStringLiteral("lblCanciones"),
                        QStringLiteral("Canciones del artista señalado")));
    m_canciones =
        new TListaDatos(derecha, QStringLiteral("cxCanciones"), QStringLiteral("tvCanciones"),
                        QStringLiteral("qryCanciones"), QString());
    cd->addWidget(m_canciones, 1);
    for (TListaDatos* l : {m_artistas, m_canciones})
        l->Consulta()->Tag = TEnlaceConeccion::TomarSinAbrir;
    Nombrar(m_artistas->Grid()->Vista(), QStringLiteral("Catálogo de artistas"));
    Nombrar(m_canciones->Grid()->Vista(), QStringLiteral("Canciones del artista señalado"));
    FocoAlMostrar(this, m_artistas->Grid()->Vista());
    // The song pane, at index 1, gets twice the stretch weight, so it takes most of the extra
    // width when the window is resized.
    divisor->setStretchFactor(1, 2);
    capa->addWidget(divisor, 1);

    // A new role reloads the artists, and through Localizar the songs as well.
    Conectar(m_cboRoles, &QComboBox::currentIndexChanged, this, [this] { CargarArtistas(); });
    // While Localizar is refreshing, m_ocupado is set and these row changes are ignored, because
    // Localizar loads the songs itself once it has finished.
    Conectar(m_artistas->Grid(), &TGrid::FilaActualCambiada, this, [this](int) {
        if (!m_ocupado)
            SinFalla([this] { CargarCanciones(); });
    });
    // Reads the ID of the given row, not of the current row, so a drop target can be checked
    // against the artist being shown.
    const auto idEnFila = [this](int fila) {
        return qryArtistas()
            ->ValorEnFila(fila, qryArtistas()->FieldIndex(QStringLiteral("ID")))
            .toInt();
    };
    HabilitarArrastre(tvCanciones(), {});
    // Songs of this window move from the artist shown to another one.
    HabilitarSoltar(
        tvArtistas(), {tvCanciones()},
        [this, idEnFila](int fila) { return idEnFila(fila) != IDActual(); },
        [this, idEnFila](int fila) { MoverCancionesAArtista(idEnFila(fila)); });
    RuedaMueveFila(tvCanciones());
    // The role names are passed as a function, so they are read from the connection when needed
    // and not fixed at construction.
    OrdenarComoCanciones(tvCanciones(), [this] { return NombresDeRoles(ObtenerConeccion()); });

    TAccionesLista acciones(this, m_artistas);
    acciones.DeCatalogo([this] { actAgregarExecute(); }, [this] { actEditarExecute(); },
                        [this] { actBorrarExecute(); });
    acciones.Agregar(QStringLiteral("actRoles"), QStringLiteral("R&oles"),
                     [this] { actRolesExecute(); });
    acciones.Agregar(QStringLiteral("actExportar"), QStringLiteral("E&xportar"), [this] {
        // The suggested file name is the current artist's name.
        ExportarConDialogo(tvCanciones()->VistaVisible(),
                           {.sugerido = m_artistas->Texto(QStringLiteral("Nombre"))});
    });
    acciones.Agregar(QStringLiteral("actImprimir"), QStringLiteral("&Imprimir"), [this] {
        tvCanciones()->VistaPreviaDeImpresion(QStringLiteral("Listado de caciones: ") +
                                              m_artistas->Texto(QStringLiteral("Nombre")));
    });
    acciones.Cerrar();

    // Both lists fit their columns or go back to the design's layout.
    QMenu* menuArtistas = m_artistas->Menu();
    menuArtistas->addSeparator();
    ComandoDeMenu(menuArtistas, QStringLiteral("Ajustar columnas"), this, [this] {
        tvArtistas()->AjustarColumnas();
    })->setObjectName(QStringLiteral("mnuAjustarColumnasArtistas"));
    ComandoDeMenu(menuArtistas, QStringLiteral("Restaurar columnas"), this, [this] {
        // Clears the saved view settings of this window and then closes it.
        BorrarConfiguracionDeVistas(this);
        close();
    })->setObjectName(QStringLiteral("mnuRestaurarColumnasArtistas"));

    QMenu* menu = m_canciones->Menu();
    menu->setObjectName(QStringLiteral("mnuCanciones"));
    // Song commands act on the current song's ID, and their follow-up reloads the artists, which
    // in turn reloads the songs.
    AgregarComandosDeCancion(
        menu, this, [this] { return m_canciones->IDActual(); }, [this] { CargarArtistas(); });
    ComandoDeMenu(menu, QStringLiteral("Ajustar columnas"), this,
                  [this] { tvCanciones()->AjustarColumnas(); });
    ComandoDeMenu(menu, QStringLiteral("Restaurar columnas"), this, [this] {
        BorrarConfiguracionDeVistas(this);
        close();
    });
}

TfrmInterpretes::~TfrmInterpretes() = default;

void TfrmInterpretes::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    // Created here rather than in the constructor, because it needs the dialogs and the connection
    // that FormCreate makes available.
    m_flujo = std::make_unique<TFlujoInterpretes>(Dialogos(), ObtenerConeccion());
    CargarRoles();
}

TGrid* TfrmInterpretes::tvArtistas() const
{
    return m_artistas->Grid();
}

TGrid* TfrmInterpretes::tvCanciones() const
{
    return m_canciones->Grid();
}

TTSMZQuery* TfrmInterpretes::qryArtistas() const
{
    return m_artistas->Consulta();
}

TTSMZQuery* TfrmInterpretes::qryCanciones() const
{
    return m_canciones->Consulta();
}

void TfrmInterpretes::CargarRoles()
{
    // Blocks the combo's signals so that refilling it does not trigger CargarArtistas once per
    // change; it is called once, explicitly, at the end.
    const QSignalBlocker bloqueo(m_cboRoles);
    const int rol = RolFiltro();
    TOpcionesLista roles{{0, QStringLiteral("Todos")}};
    for (auto& r : OpcionesDeConsulta(ObtenerConeccion(), SQLRolesPorID()))
        roles.push_back({r.first.toInt(), r.second});
    LlenarCombo(m_cboRoles, roles);
    m_cboRoles->setCurrentIndex(std::max(0, m_cboRoles->findData(rol)));
    CargarArtistas();
}

int TfrmInterpretes::RolFiltro() const
{
    return m_cboRoles->currentIndex() > 0 ? m_cboRoles->currentData().toInt() : 0;
}

int TfrmInterpretes::IDActual() const
{
    return m_artistas->IDActual();
}

void TfrmInterpretes::Localizar(int id)
{
    // Set before the refresh, so the row changes caused by refreshing and locating do not each
    // reload the songs.
    m_ocupado = true;
    qryArtistas()->SetSQL(SQLArtistas(RolFiltro()));
    m_artistas->Refrescar();
    // An id of -1 means no particular artist is looked for after the refresh.
    if (id != -1)
        m_artistas->Localizar(id);
    AnchoSegunContenido(m_izquierda, tvArtistas());
    m_ocupado = false;
    // Loads the songs once, for whichever artist is current after the refresh.
    CargarCanciones();
}

void TfrmInterpretes::CargarArtistas()
{
    Localizar(-1);
}

void TfrmInterpretes::CargarCanciones()
{
    QString roles;
    int posicion = -1;
    TVistaDeColumnas vista;
    // Without dmZEL, roles stays empty and vista has no columns, so no column is treated as a role
    // column.
    if (dmZEL)
        dmZEL->AgregarColumnasDeRoles(&vista, posicion, roles, true, QStringLiteral("ai"),
                                      QStringLiteral("i"), ObtenerConeccion());
    AbrirDetalle(m_canciones, SQLCancionesDeArtista(IDActual(), RolFiltro(), roles));
    // Roles made or renamed since the last load change the columns.
    QStringList campos;
    for (int i = 0; i < qryCanciones()->FieldCount(); ++i)
        campos << qryCanciones()->Fields(i).FieldName();
    // If the field names match the previous load, the columns are left as they were. They are
    // rebuilt from the source only when the set of fields has changed.
    if (campos == m_camposDeCanciones)
        return;
    m_camposDeCanciones = campos;
    tvCanciones()->ColumnasDeFuente();
    QList<TColumnDefinition> columnas = tvCanciones()->Columnas();
    static const QStringList ocultas{"ID",       "Album",        "Year",          "Ritmo",
                                     "Disquera", "DuracionTIme", "Fecha_Entrada", "Idioma",
                                     "Ranking"};
    static const QList<std::pair<QString, QString>> primeras{{"Clave", "Clave"},
                                                             {"Interprete", "Intérprete"},
                                                             {"Titulo", "Título"},
                                                             {"Categorias", "Categorías"}};
    // Role columns other than the performer's start hidden (offered in the column chooser).
    QStringList deRol;
    // Every role column except Interprete is collected, compared case-insensitively.
    for (const TColumnDefinition& c : std::as_const(vista.Columnas))
        if (c.FieldName.compare(QStringLiteral("Interprete"), Qt::CaseInsensitive) != 0)
            deRol << c.FieldName;
    // A column stays visible unless it is in ocultas or is a role column other than Interprete.
    for (TColumnDefinition& c : columnas)
        c.Visible = !ocultas.contains(c.FieldName, Qt::CaseInsensitive) &&
                    !deRol.contains(c.FieldName, Qt::CaseInsensitive);
    // Key, performer, title and categories first, then the other roles.
    for (int i = int(primeras.size()) - 1; i >= 0; --i)
        for (int c = 0; c < columnas.size(); ++c)
            if (columnas[c].FieldName.compare(primeras[i].first, Qt::CaseInsensitive) == 0) {
                TColumnDefinition columna = columnas.takeAt(c);
                columna.Caption = primeras[i].second;
                columnas.prepend(columna);
                break;
            }
    tvCanciones()->SetColumnas(columnas);
}

QList<int> TfrmInterpretes::CancionesSeleccionadas() const
{
    QList<int> ids;
    const int col = qryCanciones()->FieldIndex(QStringLiteral("ID"));
    // IDs are collected in the order FilasSeleccionadas returns the rows.
    for (int f : FilasSeleccionadas(tvCanciones()))
        ids << qryCanciones()->ValorEnFila(f, col).toInt();
    return ids;
}

void TfrmInterpretes::MoverCancionesAArtista(int destino)
{
    const int origen = IDActual();
    // Nothing happens when no artist is current (negative ID) or when the target is the artist
    // already shown.
    if (origen < 0 || destino == origen)
        return;
    SinFalla([&] {
        // The move is limited by the current role filter, and the song list is reloaded
        // afterwards.
        m_flujo->MoverCanciones(CancionesSeleccionadas(), origen, RolFiltro(), destino);
        CargarCanciones();
    });
}

void TfrmInterpretes::actAgregarExecute()
{
    // NewItem returns -1 when no record was created; otherwise the list reloads positioned on the
    // new artist.
    const int id = TFrmItem::NewItem<TFrmInterprete>(ObtenerConeccion());
    if (id != -1)
        Localizar(id);
}

void TfrmInterpretes::actEditarExecute()
{
    int id = IDActual();
    if (id < 0)
        return;
    // The name before the edit is kept so that DespuesDeEditar receives both the ID and the
    // previous name.
    const QString antes = m_artistas->Texto(QStringLiteral("Nombre"));
    if (!TFrmItem::EditItem<TFrmInterprete>(id, ObtenerConeccion()))
        return;
    // The follow-up runs on a work context over the main panel and the button panel.
    TTrabajoVentana({pnlMain(), pnlBotones()}).Ejecutar([&](const TContextoTrabajo& c) {
        m_flujo->DespuesDeEditar(id, antes, c);
    });
    Localizar(id);
}

void TfrmInterpretes::actBorrarExecute()
{
    const int id = IDActual();
    // Borrar receives the ID and the name; when it returns true, the list reloads without
    // positioning on any artist.
    if (id >= 0 && m_flujo->Borrar(id, m_artistas->Texto(QStringLiteral("Nombre"))))
        Localizar(-1);
}

void TfrmInterpretes::actRolesExecute()
{
    // The roles catalogue is shown modally and deleted when this scope ends. The roles are then
    // reloaded, keeping the filter if that role still exists.
    std::unique_ptr<TFrmZELCatalog> lista(
        TFrmBase::Crear<TFrmZELCatalog>(this, &TipoItem<TfrmRol>(), ObtenerConeccion()));
    lista->exec();
    CargarRoles();
}
