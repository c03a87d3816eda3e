#include "FrmActualizaciones.h"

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
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {
TCompuertaDesarrollador& Compuerta()
{
    static TCompuertaDesarrollador compuerta;
    return compuerta;
}

enum TColumna { colArchivo, colVersion, colFecha, colVersionLocal, colFechaLocal, colNotas };

// The notes picture, centred in its cell.
class TDelegadoNotas : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* pintor, const QStyleOptionViewItem& opcion,
               const QModelIndex& indice) const override
    {
        QStyleOptionViewItem sinIcono(opcion);
        initStyleOption(&sinIcono, indice);
        const QIcon icono = sinIcono.icon;
        sinIcono.icon = QIcon();
        sinIcono.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget* w = opcion.widget;
        (w ? w->style() : QApplication::style())
            ->drawControl(QStyle::CE_ItemViewItem, &sinIcono, pintor, w);
        if (!icono.isNull()) {
            const QSize tamano = sinIcono.decorationSize;
            const QRect r(opcion.rect.center() - QPoint(tamano.width() / 2, tamano.height() / 2),
                          tamano);
            icono.paint(pintor, r);
        }
    }
};

QString SoloFecha(const QDateTime& fecha)
{
    return fecha.isValid() ? fecha.date().toString(FormatSettings().ShortDateFormat) : QString();
}
} // namespace

void EstablecerCompuertaDesarrolladorActualizaciones(TCompuertaDesarrollador compuerta)
{
    Compuerta() = std::move(compuerta);
}

TFrmActualizaciones::TFrmActualizaciones(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmActualizaciones"));
    setWindowTitle(QStringLiteral("Actualizaciones disponibles"));
    resize(720, 360);

    auto* lblArchivos = new QLabel(
        QStringLiteral("Los siguientes archivos  tienen actualizaciones disponibles:"), this);
    lblArchivos->setObjectName(QStringLiteral("lblArchivos"));
    auto* lblPregunta = new QLabel(QStringLiteral("¿Desea actualizarlos?"), this);
    lblPregunta->setObjectName(QStringLiteral("lblPregunta"));

    m_modelo = new QStandardItemModel(0, 6, this);
    m_modelo->setHorizontalHeaderLabels({QStringLiteral("Archivo"), QStringLiteral("Versión"),
                                         QStringLiteral("Fecha"), QStringLiteral("Versión actual"),
                                         QStringLiteral("Fecha actual"), QStringLiteral("Notas")});
    m_vista = new QTableView(this);
    m_vista->setObjectName(QStringLiteral("grdActualizaciones"));
    m_vista->setModel(m_modelo);
    m_vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_vista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_vista->verticalHeader()->hide();
    m_vista->horizontalHeader()->setStretchLastSection(true);
    m_vista->setItemDelegateForColumn(colNotas, new TDelegadoNotas(m_vista));
    m_vista->setColumnWidth(colArchivo, 200);
    lblArchivos->setBuddy(m_vista);

    m_actDesplegarNotas = new QAction(QStringLiteral("Desplegar notas"), this);
    m_actDesplegarNotas->setObjectName(QStringLiteral("actDesplegarNotas"));
    m_actDesplegarNotas->setToolTip(QStringLiteral("Desplegar notas del archivo seleccionado"));
    m_actDesplegarNotas->setEnabled(false);
    auto* btnNotas = new QPushButton(m_actDesplegarNotas->text(), this);
    btnNotas->setObjectName(QStringLiteral("btnDesplegarNotas"));
    btnNotas->setToolTip(m_actDesplegarNotas->toolTip());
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
    principal->addWidget(m_vista, 1);
    principal->addLayout(botones);

    connect(btnActualizar, &QPushButton::clicked, this, &TFrmActualizaciones::Actualizar);
    connect(btnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnNotas, &QPushButton::clicked, m_actDesplegarNotas, &QAction::trigger);
    connect(m_actDesplegarNotas, &QAction::changed, btnNotas,
            [this, btnNotas] { btnNotas->setEnabled(m_actDesplegarNotas->isEnabled()); });
    connect(m_actDesplegarNotas, &QAction::triggered, this, &TFrmActualizaciones::DesplegarNotas);
    connect(m_vista, &QTableView::clicked, this, &TFrmActualizaciones::AlHacerClic);
    connect(m_vista->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFrmActualizaciones::RevisarNotas);
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, [this] { BuscarActualizaciones(true); });
    auto* acorde = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_D), this);
    connect(acorde, &QShortcut::activated, this, &TFrmActualizaciones::CambiarModoDebug);
}

TFrmActualizaciones::~TFrmActualizaciones() = default;

void TFrmActualizaciones::AgregarPrograma(const QString& programa, int version,
                                          const TInstalarArchivo& alInstalar)
{
    m_logica.AgregarPrograma(programa, version, alInstalar);
}

void TFrmActualizaciones::BuscarActualizaciones(bool decirSiNoHay)
{
    m_filas = m_logica.BuscarActualizaciones(decirSiNoHay);
    Llenar();
    if (!m_filas.isEmpty() && !isVisible())
        Mostrar();
}

bool TFrmActualizaciones::Mostrar()
{
    return exec() == QDialog::Accepted;
}

void TFrmActualizaciones::Llenar()
{
    m_modelo->removeRows(0, m_modelo->rowCount());
    const QIcon notas = style()->standardIcon(QStyle::SP_FileDialogInfoView);
    for (const TFilaActualizacion& f : m_filas) {
        QList<QStandardItem*> fila{new QStandardItem(f.Archivo),
                                   new QStandardItem(f.VersionArchivo),
                                   new QStandardItem(SoloFecha(f.FechaActualizacion)),
                                   new QStandardItem(f.VersionLocal),
                                   new QStandardItem(SoloFecha(f.FechaLocal)),
                                   new QStandardItem()};
        // A cell with notes shows the notes picture instead of the text.
        if (!f.Notas.trimmed().isEmpty()) {
            fila[colNotas]->setIcon(notas);
            fila[colNotas]->setToolTip(QStringLiteral("Desplegar notas del archivo seleccionado"));
        }
        m_modelo->appendRow(fila);
    }
    if (!m_filas.isEmpty())
        m_vista->setCurrentIndex(m_modelo->index(0, 0));
    RevisarNotas();
}

void TFrmActualizaciones::RevisarNotas()
{
    const int fila = m_vista->currentIndex().row();
    m_actDesplegarNotas->setEnabled(fila >= 0 && fila < m_filas.size() &&
                                    !m_filas[fila].Notas.trimmed().isEmpty());
}

void TFrmActualizaciones::AlHacerClic(const QModelIndex& indice)
{
    if (indice.column() == colNotas && indice.row() < m_filas.size() &&
        !m_filas[indice.row()].Notas.trimmed().isEmpty())
        DesplegarNotas();
}

void TFrmActualizaciones::DesplegarNotas()
{
    const int fila = m_vista->currentIndex().row();
    if (fila < 0 || fila >= m_filas.size() || m_filas[fila].Notas.trimmed().isEmpty())
        return;
    const TFilaActualizacion& f = m_filas[fila];
    Dialogos().MostrarTexto(QStringLiteral("Notas de la versión"),
                            QStringLiteral("Archivo: ") + f.Archivo + QStringLiteral(" v") +
                                f.VersionArchivo,
                            f.Notas, false);
}

void TFrmActualizaciones::Actualizar()
{
    accept();
    m_logica.Actualizar(m_filas);
}

void TFrmActualizaciones::CambiarModoDebug()
{
    if (!Compuerta() || !Compuerta()(this))
        return;
    SetDebugMode(!IsDebugMode());
    MostrarInformacion(QStringLiteral("Debug = ") +
                       (IsDebugMode() ? QStringLiteral("True") : QStringLiteral("False")));
}
