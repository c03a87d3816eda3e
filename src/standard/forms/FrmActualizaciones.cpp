/*
 * Shows the files that TActualizacionesDisponibles reports as updatable and installs them when the
 * user asks. BuscarActualizaciones stores the rows in m_filas, and Llenar copies them into an
 * in-memory dataset that the grid displays. Dataset row i and m_filas[i] stay in step, so
 * FilaActual, RevisarNotas, AlHacerClic and DesplegarNotas all index m_filas by the grid's source
 * row. A delegate draws the notes column as an icon. The debug chord passes through a gate held in
 * a function-local static that is shared by every window.
 */
#include "FrmActualizaciones.h"

#include "TGrid.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmUtils.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// A function-local static, so the gate exists on first use from any window. It stays an empty
// std::function until EstablecerCompuertaDesarrolladorActualizaciones sets it.
TCompuertaDesarrollador& Compuerta()
{
    static TCompuertaDesarrollador compuerta;
    return compuerta;
}

// The order must match the columnas list in the constructor: colArchivo indexes that list, and
// colNotas picks the delegate's column and the clickable cell.
enum TColumna { colArchivo, colVersion, colFecha, colVersionLocal, colFechaLocal, colNotas };

// The notes picture, centred in its cell, for a row with notes; never the text.
class TDelegadoNotas : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* pintor, const QStyleOptionViewItem& opcion,
               const QModelIndex& indice) const override
    {
        // Works on a copy of the option, filled from the index, so the style can draw the
        // background and selection without the notes text or any icon.
        QStyleOptionViewItem sinIcono(opcion);
        initStyleOption(&sinIcono, indice);
        const QWidget* w0 = opcion.widget;
        // The icon appears only when the notes are non-blank after trimming, which is the same
        // test RevisarNotas and AlHacerClic apply to m_filas.
        const QIcon icono = indice.data(Qt::DisplayRole).toString().trimmed().isEmpty()
                                ? QIcon()
                                : (w0 ? w0->style() : QApplication::style())
                                      ->standardIcon(QStyle::SP_FileDialogInfoView);
        sinIcono.text.clear();
        sinIcono.icon = QIcon();
        // Clearing HasDecoration as well stops the style from reserving icon space, which would
        // otherwise shift the background drawing.
        sinIcono.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget* w = opcion.widget;
        (w ? w->style() : QApplication::style())
            ->drawControl(QStyle::CE_ItemViewItem, &sinIcono, pintor, w);
        if (!icono.isNull()) {
            const QSize tamano = sinIcono.decorationSize;
            // Centres the decoration in the cell. For example, a 16x16 size in a cell centred at
            // (100,10) gives a rect at (92,2) of size 16x16.
            const QRect r(opcion.rect.center() - QPoint(tamano.width() / 2, tamano.height() / 2),
                          tamano);
            icono.paint(pintor, r);
        }
    }
};

// Keeps only the date part. An invalid QDateTime becomes a null QVariant, so the date field stays
// NULL.
QVariant SoloFecha(const QDateTime& fecha)
{
    return fecha.isValid() ? QVariant(fecha.date()) : QVariant();
}
} // namespace

void EstablecerCompuertaDesarrolladorActualizaciones(TCompuertaDesarrollador compuerta)
{
    // Replaces any earlier gate. Passing an empty function switches the chord off again, because
    // CambiarModoDebug tests the function before calling it.
    Compuerta() = std::move(compuerta);
}

TFrmActualizaciones::TFrmActualizaciones(QWidget* owner)
    : TFrmBase(owner)
    , m_logica(Dialogos())
    , m_datos(std::make_unique<TMemDataset>())
{
    setObjectName(QStringLiteral("FrmActualizaciones"));
    setWindowTitle(QStringLiteral("Actualizaciones disponibles"));
    resize(720, 360);

    auto* lblArchivos = new QLabel(
        QStringLiteral("Los siguientes archivos  tienen actualizaciones disponibles:"), this);
    lblArchivos->setObjectName(QStringLiteral("lblArchivos"));
    auto* lblPregunta = new QLabel(QStringLiteral("¿Desea actualizarlos?"), this);
    lblPregunta->setObjectName(QStringLiteral("lblPregunta"));

    // The in-memory table the grid shows.
    m_datos->SetName(QStringLiteral("mdActualizaciones"));
    AgregarCampo(*m_datos, QStringLiteral("Archivo"), TFieldType::ftString);
    AgregarCampo(*m_datos, QStringLiteral("VersionArchivo"), TFieldType::ftString);
    AgregarCampo(*m_datos, QStringLiteral("FechaActualizacion"), TFieldType::ftDate);
    AgregarCampo(*m_datos, QStringLiteral("VersionLocal"), TFieldType::ftString);
    AgregarCampo(*m_datos, QStringLiteral("FechaLocal"), TFieldType::ftDate);
    AgregarCampo(*m_datos, QStringLiteral("Notas"), TFieldType::ftMemo);
    // Opened only after all six fields are defined; Llenar later closes and reopens it to empty
    // it.
    m_datos->Open();

    QList<TColumnDefinition> columnas{
        NuevaColumna(QStringLiteral("Archivo"), QStringLiteral("Archivo"), TTipoColumna::Texto,
                     200),
        NuevaColumna(QStringLiteral("VersionArchivo"), QStringLiteral("Versión"),
                     TTipoColumna::Texto, 0),
        NuevaColumna(QStringLiteral("FechaActualizacion"), QStringLiteral("Fecha"),
                     TTipoColumna::Fecha, 0),
        NuevaColumna(QStringLiteral("VersionLocal"), QStringLiteral("Versión actual"),
                     TTipoColumna::Texto, 0),
        NuevaColumna(QStringLiteral("FechaLocal"), QStringLiteral("Fecha actual"),
                     TTipoColumna::Fecha, 0),
        NuevaColumna(QStringLiteral("Notas"), QStringLiteral("Notas"), TTipoColumna::Texto, 0)};
    columnas[colArchivo].SortIndex = 0;
    columnas[colArchivo].SortOrder = 1;

    m_grid = new TGrid(this);
    m_grid->setObjectName(QStringLiteral("grdActualizaciones"));
    m_grid->SetDataset(m_datos.get());
    m_grid->SetColumnas(columnas);
    m_grid->SetSincronizarCursor(false);
    // The delegate is parented to the view, which owns and deletes it.
    m_grid->Vista()->setItemDelegateForColumn(colNotas, new TDelegadoNotas(m_grid->Vista()));
    lblArchivos->setBuddy(m_grid);

    m_actDesplegarNotas = new QAction(QStringLiteral("Desplegar notas"), this);
    m_actDesplegarNotas->setObjectName(QStringLiteral("actDesplegarNotas"));
    m_actDesplegarNotas->setToolTip(QStringLiteral("Desplegar notas del archivo seleccionado"));
    // Starts disabled; RevisarNotas enables it only when the current row has non-blank notes.
    m_actDesplegarNotas->setEnabled(false);
    auto* btnNotas = new QPushButton(m_actDesplegarNotas->text(), this);
    btnNotas->setObjectName(QStringLiteral("btnDesplegarNotas"));
    btnNotas->setToolTip(m_actDesplegarNotas->toolTip());
    // Starts disabled to match the action; from then on the changed connection below keeps the
    // button's enabled state in step with the action.
    btnNotas->setEnabled(false);
    auto* btnActualizar = new QPushButton(QStringLiteral("&Actualizar"), this);
    btnActualizar->setObjectName(QStringLiteral("btnActualizar"));
    btnActualizar->setDefault(true);
    auto* btnCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    btnCerrar->setObjectName(QStringLiteral("btnCerrar"));

    auto* botones = new QHBoxLayout;
    botones->addWidget(btnNotas);
    botones->addStretch();
    botones->addWidget(lblPregunta);
    botones->addWidget(btnActualizar);
    botones->addWidget(btnCerrar);
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(lblArchivos);
    principal->addWidget(m_grid, 1);
    principal->addLayout(botones);

    // The service and the files may fail: the failure is shown.
    Conectar(btnActualizar, &QPushButton::clicked, this, [this] { Actualizar(); });
    Conectar(btnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    // The button only forwards to the action, so clicks, enabling and DesplegarNotas all go
    // through one path.
    connect(btnNotas, &QPushButton::clicked, m_actDesplegarNotas, &QAction::trigger);
    Conectar(m_actDesplegarNotas, &QAction::changed, btnNotas,
             [this, btnNotas] { btnNotas->setEnabled(m_actDesplegarNotas->isEnabled()); });
    Conectar(m_actDesplegarNotas, &QAction::triggered, this, &TFrmActualizaciones::DesplegarNotas);
    Conectar(m_grid->Vista(), &QTreeView::clicked, this, &TFrmActualizaciones::AlHacerClic);
    Conectar(m_grid, &TGrid::FilaActualCambiada, this, &TFrmActualizaciones::RevisarNotas);
    // F5 searches again and reports when nothing is found. WidgetWithChildrenShortcut lets it fire
    // while focus is inside the grid.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    Conectar(f5, &QShortcut::activated, this, [this] { BuscarActualizaciones(true); });
}

TFrmActualizaciones::~TFrmActualizaciones()
{
    // m_datos is a member and is destroyed before the base class deletes the child grid, so the
    // grid is detached first to keep it from touching a destroyed dataset.
    m_grid->SetDataset(nullptr);
}

QTreeView* TFrmActualizaciones::Vista() const
{
    return m_grid->Vista();
}

void TFrmActualizaciones::AgregarPrograma(const QString& programa, int version,
                                          const TInstalarArchivo& alInstalar)
{
    m_logica.AgregarPrograma(programa, version, alInstalar);
}

void TFrmActualizaciones::BuscarActualizaciones(bool decirSiNoHay)
{
    // Replaces every row. decirSiNoHay goes to the logic object, which decides whether to report
    // an empty result.
    m_filas = m_logica.BuscarActualizaciones(decirSiNoHay);
    Llenar();
    // Runs modally only when something was found and the window is not already open. When F5 is
    // pressed inside the open window, the grid just refreshes.
    if (!m_filas.isEmpty() && !isVisible())
        Mostrar();
}

bool TFrmActualizaciones::Mostrar()
{
    // exec blocks until the window closes; true only when it closed with OK, as Actualizar does
    // through accept.
    return exec() == mrOk;
}

void TFrmActualizaciones::Llenar()
{
    // Controls are disabled so the grid does not react to each Append. Close followed by Open
    // empties the in-memory table before refilling it.
    m_datos->DisableControls();
    m_datos->Close();
    m_datos->Open();
    // Rows are appended in m_filas order, so source row i of the grid is m_filas[i]; FilaActual
    // and AlHacerClic depend on this.
    for (int i = 0; i < m_filas.size(); ++i) {
        const TFilaActualizacion& f = m_filas[i];
        m_datos->Append();
        m_datos->FieldByName(QStringLiteral("Archivo")).SetValue(f.Archivo);
        m_datos->FieldByName(QStringLiteral("VersionArchivo")).SetValue(f.VersionArchivo);
        m_datos->FieldByName(QStringLiteral("FechaActualizacion"))
            .SetValue(SoloFecha(f.FechaActualizacion));
        m_datos->FieldByName(QStringLiteral("VersionLocal")).SetValue(f.VersionLocal);
        m_datos->FieldByName(QStringLiteral("FechaLocal")).SetValue(SoloFecha(f.FechaLocal));
        m_datos->FieldByName(QStringLiteral("Notas")).SetValue(f.Notas);
        m_datos->Post();
    }
    m_datos->EnableControls();
    // The first source row is selected only when rows exist. RevisarNotas still runs on an empty
    // list, so the notes action ends up disabled.
    if (!m_filas.isEmpty())
        m_grid->SeleccionarFilaFuente(0);
    RevisarNotas();
}

int TFrmActualizaciones::FilaActual() const
{
    const int fila = m_grid->FilaFuenteActual();
    // Any index outside m_filas, including -1 for no row, is returned as -1 so callers can index
    // m_filas without further checks.
    return fila >= 0 && fila < m_filas.size() ? fila : -1;
}

void TFrmActualizaciones::RevisarNotas()
{
    const int fila = FilaActual();
    m_actDesplegarNotas->setEnabled(fila >= 0 && !m_filas[fila].Notas.trimmed().isEmpty());
}

void TFrmActualizaciones::AlHacerClic(const QModelIndex& indice)
{
    // Maps the clicked view index, which may be sorted, to its source row and therefore to its
    // m_filas entry.
    const int fila = m_grid->Modelo()->FilaFuente(indice);
    // Only a click on a notes cell with non-blank notes opens them; DesplegarNotas itself reads
    // the current row through FilaActual.
    if (indice.column() == colNotas && fila >= 0 && fila < m_filas.size() &&
        !m_filas[fila].Notas.trimmed().isEmpty())
        DesplegarNotas();
}

void TFrmActualizaciones::DesplegarNotas()
{
    const int fila = FilaActual();
    // The same check is repeated because DesplegarNotas is public and can be called without the
    // action being enabled.
    if (fila < 0 || m_filas[fila].Notas.trimmed().isEmpty())
        return;
    const TFilaActualizacion& f = m_filas[fila];
    Dialogos().MostrarTexto(QStringLiteral("Notas de la versión"),
                            QStringLiteral("Archivo: ") + f.Archivo + QStringLiteral(" v") +
                                f.VersionArchivo,
                            f.Notas, false);
}

void TFrmActualizaciones::Actualizar()
{
    // The window closes before installation starts; m_filas still holds the rows that are handed
    // over.
    accept();
    m_logica.Actualizar(m_filas);
}

void TFrmActualizaciones::CambiarModoDebug()
{
    // With no gate installed, or a gate that returns false, the chord does nothing.
    if (!Compuerta() || !Compuerta()(this))
        return;
    SetDebugMode(!IsDebugMode());
    MostrarInformacion(QStringLiteral("Debug = ") +
                       (IsDebugMode() ? QStringLiteral("True") : QStringLiteral("False")));
}
