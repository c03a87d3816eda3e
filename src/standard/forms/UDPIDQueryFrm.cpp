#include "UDPIDQueryFrm.h"

#include "TsmDBUtils.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The grid's visible columns (field, caption) in order; the other fields follow hidden.
const QList<QPair<QString, QString>> ColumnasVisibles = {
    {QStringLiteral("programa"), QStringLiteral("Programa")},
    {QStringLiteral("Version"), QStringLiteral("Version")},
    {QStringLiteral("Siglas"), QStringLiteral("Siglas")},
    {QStringLiteral("Computadora"), QStringLiteral("Computadora")},
    {QStringLiteral("IP"), QStringLiteral("IP")},
};
} // namespace

TFrmUDPIDQuery::TFrmUDPIDQuery(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmUDPIDQuery"));
    resize(640, 360);

    m_rbIP = new QRadioButton(QStringLiteral("IP"), this);
    m_rbIP->setObjectName(QStringLiteral("rbIP"));
    m_rbComputadora = new QRadioButton(QStringLiteral("Computadora"), this);
    m_rbComputadora->setObjectName(QStringLiteral("rbComputadora"));
    m_rbComputadora->setChecked(true);

    // Columns: the visible ones first, then every other field of the answers, hidden.
    TMemDataset& datos = *m_consulta.Respuestas();
    QStringList campos;
    for (const auto& c : ColumnasVisibles)
        campos << c.first;
    for (int i = 0; i < datos.FieldCount(); ++i)
        if (!campos.contains(datos.FieldDef(i).Name))
            campos << datos.FieldDef(i).Name;
    m_modelo = new QStandardItemModel(0, int(campos.size()), this);
    for (int i = 0; i < campos.size(); ++i) {
        m_modelo->setHeaderData(i, Qt::Horizontal,
                                i < ColumnasVisibles.size() ? ColumnasVisibles[i].second
                                                            : campos[i]);
        m_modelo->setHeaderData(i, Qt::Horizontal, campos[i], Qt::UserRole);
    }

    m_vista = new QTableView(this);
    m_vista->setObjectName(QStringLiteral("dbtvResponses"));
    m_vista->setModel(m_modelo);
    m_vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_vista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_vista->setContextMenuPolicy(Qt::CustomContextMenu);
    m_vista->verticalHeader()->hide();
    m_vista->horizontalHeader()->setStretchLastSection(true);
    for (int i = int(ColumnasVisibles.size()); i < campos.size(); ++i)
        m_vista->setColumnHidden(i, true);

    m_actRefrescar = new QAction(QStringLiteral("Refrescar"), this);
    m_actRefrescar->setObjectName(QStringLiteral("actRefrescar"));
    m_actCopiar = new QAction(QStringLiteral("Copiar celda seleccionada"), this);
    m_actCopiar->setObjectName(QStringLiteral("actCopiarCelda"));
    m_actBEEP = new QAction(QStringLiteral("BEEP"), this);
    m_actBEEP->setObjectName(QStringLiteral("actBEEP"));

    m_btnBEEP = new QPushButton(QStringLiteral("BEEP"), this);
    m_btnBEEP->setObjectName(QStringLiteral("btnBEEP"));
    m_btnBEEP->setVisible(IsDebugMode());
    auto* btnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
    btnAceptar->setDefault(true);
    auto* btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

    auto* eleccion = new QHBoxLayout;
    eleccion->addWidget(m_rbIP);
    eleccion->addWidget(m_rbComputadora);
    eleccion->addStretch();
    auto* botones = new QHBoxLayout;
    botones->addWidget(m_btnBEEP);
    botones->addStretch();
    botones->addWidget(btnAceptar);
    botones->addWidget(btnCancelar);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(eleccion);
    principal->addWidget(m_vista, 1);
    principal->addLayout(botones);

    connect(btnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_vista, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid())
            accept();
    });
    connect(m_vista, &QWidget::customContextMenuRequested, this, &TFrmUDPIDQuery::MostrarMenu);
    connect(m_actRefrescar, &QAction::triggered, this, &TFrmUDPIDQuery::EnviarConsulta);
    connect(m_actCopiar, &QAction::triggered, this, &TFrmUDPIDQuery::CopiarCelda);
    connect(m_actBEEP, &QAction::triggered, this, &TFrmUDPIDQuery::EnviarBeep);
    connect(m_btnBEEP, &QPushButton::clicked, this, &TFrmUDPIDQuery::EnviarBeep);
    connect(&m_consulta, &TConsultaUDPID::RespuestaAgregada, this, &TFrmUDPIDQuery::AgregarFila);
    connect(&m_consulta, &TConsultaUDPID::RespuestasVaciadas, this,
            [this] { m_modelo->removeRows(0, m_modelo->rowCount()); });
    ActualizarCaption();
}

TFrmUDPIDQuery::~TFrmUDPIDQuery() = default;

void TFrmUDPIDQuery::AsignarProgramas(const QString& programas)
{
    m_consulta.AsignarProgramas(programas);
    ActualizarCaption();
}

void TFrmUDPIDQuery::AsignarExcluirEstaPC(bool excluir)
{
    m_consulta.AsignarExcluirEstaPC(excluir);
}

bool TFrmUDPIDQuery::AbrirPuerto()
{
    const TPuertosConsultaUDPID p = PuertosConsultaUDPID();
    const bool ok = m_consulta.Abrir(p.RespuestaInicial, p.RespuestaFinal);
    ActualizarCaption();
    return ok;
}

void TFrmUDPIDQuery::ActualizarCaption()
{
    const QString programas = m_consulta.Programas();
    QString caption = programas.isEmpty() ? QStringLiteral("Seleccionar computadora ...")
                                          : QStringLiteral("Seleccionar computadora de ") +
                                                programas + QStringLiteral(" ...");
    if (m_consulta.Abierto())
        caption +=
            QStringLiteral(" (puerto ") + QString::number(m_consulta.Puerto()) + QLatin1Char(')');
    setWindowTitle(caption);
}

void TFrmUDPIDQuery::EnviarConsulta()
{
    const TPuertosConsultaUDPID p = PuertosConsultaUDPID();
    m_consulta.EnviarConsulta(DestinoConsultaUDPID(), p.AnswerInicial, p.AnswerFinal);
}

void TFrmUDPIDQuery::UsarColumna(const QString& columna)
{
    m_columna = columna;
    if (columna.isEmpty())
        return;
    m_rbIP->setText(columna);
    m_rbIP->setChecked(true);
    m_rbComputadora->hide();
    for (int i = 0; i < m_modelo->columnCount(); ++i)
        if (m_modelo->headerData(i, Qt::Horizontal, Qt::UserRole)
                .toString()
                .compare(columna, Qt::CaseInsensitive) == 0)
            m_vista->setColumnHidden(i, false);
}

void TFrmUDPIDQuery::AgregarFila()
{
    TMemDataset& datos = *m_consulta.Respuestas();
    QList<QStandardItem*> fila;
    for (int i = 0; i < m_modelo->columnCount(); ++i) {
        const QString campo = m_modelo->headerData(i, Qt::Horizontal, Qt::UserRole).toString();
        const QString valor = datos.FieldByName(campo).AsString().trimmed();
        auto* celda = new QStandardItem(valor);
        celda->setToolTip(valor); // the cell's hint
        fila << celda;
    }
    m_modelo->appendRow(fila);
    if (m_modelo->rowCount() == 1)
        m_vista->setCurrentIndex(m_modelo->index(0, 0));
}

TUDPQueryResponse TFrmUDPIDQuery::Respuesta() const
{
    TUDPQueryResponse r;
    r.PorNombre = !m_rbIP->isChecked();
    const int fila = m_vista->currentIndex().isValid() ? m_vista->currentIndex().row() : 0;
    if (m_modelo->rowCount() == 0)
        return r;
    auto valor = [&](const QString& campo) {
        for (int i = 0; i < m_modelo->columnCount(); ++i)
            if (m_modelo->headerData(i, Qt::Horizontal, Qt::UserRole)
                    .toString()
                    .compare(campo, Qt::CaseInsensitive) == 0)
                return m_modelo->item(fila, i)->text();
        return QString();
    };
    r.IP = valor(QStringLiteral("IP"));
    r.Computadora = valor(QStringLiteral("Computadora"));
    r.MacAddress = valor(QStringLiteral("MacAddress"));
    bool ok = false;
    r.Puerto = valor(QStringLiteral("Puerto")).toInt(&ok);
    if (!ok)
        r.Puerto = -1;
    r.Programa = valor(QStringLiteral("programa"));
    r.Version = valor(QStringLiteral("Version"));
    r.Siglas = valor(QStringLiteral("Siglas"));
    r.BD = valor(QStringLiteral("BD"));
    r.Seleccion = !m_columna.isEmpty()  ? valor(m_columna)
                  : m_rbIP->isChecked() ? r.IP
                                        : r.Computadora;
    return r;
}

void TFrmUDPIDQuery::CopiarCelda()
{
    const QModelIndex i = m_vista->currentIndex();
    if (i.isValid())
        QApplication::clipboard()->setText(i.data().toString());
}

void TFrmUDPIDQuery::EnviarBeep()
{
    if (m_modelo->rowCount() == 0 || !IsDebugMode())
        return;
    const TUDPQueryResponse r = Respuesta();
    m_consulta.EnviarBeep(r.IP, r.Puerto);
}

void TFrmUDPIDQuery::MostrarMenu(const QPoint& punto)
{
    QMenu menu(this);
    menu.addAction(m_actRefrescar);
    menu.addAction(m_actCopiar);
    if (IsDebugMode())
        menu.addAction(m_actBEEP);
    menu.exec(m_vista->viewport()->mapToGlobal(punto));
}

bool TFrmUDPIDQuery::Consultar(const QString& programas, bool excluirEstaPC,
                               TUDPQueryResponse& respuesta, const QString& columna)
{
    respuesta = TUDPQueryResponse();
    TFrmUDPIDQuery ventana(QApplication::activeWindow());
    ventana.AsignarProgramas(programas);
    ventana.AsignarExcluirEstaPC(excluirEstaPC);
    if (!ventana.AbrirPuerto()) {
        MostrarError(QStringLiteral("No fué posible abrir un puerto para obtener las respuestas."));
        return false;
    }
    ventana.EnviarConsulta();
    ventana.UsarColumna(columna);
    if (ventana.exec() != QDialog::Accepted || ventana.m_modelo->rowCount() == 0)
        return false;
    respuesta = ventana.Respuesta();
    return true;
}
