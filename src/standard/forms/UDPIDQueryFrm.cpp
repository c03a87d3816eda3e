/*
 * Implements the dialog that lists answers to the identification query and returns the chosen one.
 * The constructor builds the grid's columns from the answer dataset, the actions, the debug-only
 * BEEP button, the layout and the connections. Consultar is the usual entry: it sets the programs
 * and the exclusion, opens the reply port (and fails if it cannot), sends the query, applies the
 * column, runs the dialog modally and reads Respuesta when the user accepts with answers present.
 * Answers arrive through RespuestaAgregada, and the first one is selected. Respuesta reads the
 * grid's current source row.
 */
#include "UDPIDQueryFrm.h"

#include "CoolPanel.h"
#include "TGrid.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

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

TFrmUDPIDQuery::TFrmUDPIDQuery(QWidget* owner)
    : TFrmOKCancel(owner)
{
    setObjectName(QStringLiteral("FrmUDPIDQuery"));
    resize(640, 360);

    m_rbIP = new QRadioButton(QStringLiteral("IP"), pnlMain());
    m_rbIP->setObjectName(QStringLiteral("rbIP"));
    m_rbComputadora = new QRadioButton(QStringLiteral("Computadora"), pnlMain());
    m_rbComputadora->setObjectName(QStringLiteral("rbComputadora"));
    // "Computadora" starts ticked, so Respuesta returns PorNombre true and the computer name as
    // Seleccion unless the user picks "IP".
    m_rbComputadora->setChecked(true);

    // Columns: the visible ones first, then every other field of the answers, hidden; each
    // cell's hint is its own value.
    TMemDataset& datos = *m_consulta.Respuestas();
    QList<TColumnDefinition> columnas;
    QStringList pistas;
    for (const auto& c : ColumnasVisibles) {
        TColumnDefinition columna;
        columna.FieldName = c.first;
        columna.Caption = c.second;
        columnas << columna;
    }
    // The comparison ignores case, so a field named "ip" or "PROGRAMA" matches its visible column
    // and is not added again as a hidden one.
    for (int i = 0; i < datos.FieldCount(); ++i) {
        const QString campo = datos.FieldDef(i).Name;
        if (std::none_of(columnas.begin(), columnas.end(), [&](const TColumnDefinition& c) {
                return c.FieldName.compare(campo, Qt::CaseInsensitive) == 0;
            })) {
            TColumnDefinition columna;
            columna.FieldName = campo;
            columna.Visible = false;
            columnas << columna;
        }
    }
    // Each hint maps a field to itself, joined by ';', for example
    // "programa=programa;Version=Version;...".
    for (const TColumnDefinition& c : columnas)
        pistas << c.FieldName + QLatin1Char('=') + c.FieldName;

    m_grid = new TGrid(pnlMain());
    m_grid->setObjectName(QStringLiteral("dbtvResponses"));
    m_grid->SetSincronizarCursor(false);
    // The dataset belongs to m_consulta; the destructor detaches it from the grid.
    m_grid->SetDataset(&datos);
    m_grid->SetColumnas(columnas);
    m_grid->Modelo()->SetMapaDePistas(pistas.join(QLatin1Char(';')));
    // A right click emits customContextMenuRequested, handled by MostrarMenu.
    m_grid->Vista()->setContextMenuPolicy(Qt::CustomContextMenu);

    m_actRefrescar = new QAction(QStringLiteral("Refrescar"), this);
    m_actRefrescar->setObjectName(QStringLiteral("actRefrescar"));
    m_actCopiar = new QAction(QStringLiteral("Copiar celda seleccionada"), this);
    m_actCopiar->setObjectName(QStringLiteral("actCopiarCelda"));
    m_actBEEP = new QAction(QStringLiteral("BEEP"), this);
    m_actBEEP->setObjectName(QStringLiteral("actBEEP"));

    m_btnBEEP = new QPushButton(QStringLiteral("BEEP"), pnlBotones());
    m_btnBEEP->setObjectName(QStringLiteral("btnBEEP"));
    m_btnBEEP->setAutoDefault(false);
    // The button is shown only in debug mode and goes first in the button layout, at its left.
    m_btnBEEP->setVisible(IsDebugMode());
    CapaBotones()->insertWidget(0, m_btnBEEP);
    // Enter in the dialog accepts it.
    btnAceptar()->setDefault(true);

    auto* eleccion = new QHBoxLayout;
    eleccion->addWidget(m_rbIP);
    eleccion->addWidget(m_rbComputadora);
    eleccion->addStretch();
    auto* principal = new QVBoxLayout(pnlMain());
    principal->addLayout(eleccion);
    principal->addWidget(m_grid, 1);

    // Activating a row (double click or Enter) accepts the dialog through actOK; this connection
    // is a plain connect, not a guarded one.
    connect(m_grid, &TGrid::Activado, actOK(), &QAction::trigger);
    Conectar(m_grid->Vista(), &QWidget::customContextMenuRequested, this,
             &TFrmUDPIDQuery::MostrarMenu);
    Conectar(m_actRefrescar, &QAction::triggered, this, &TFrmUDPIDQuery::EnviarConsulta);
    Conectar(m_actCopiar, &QAction::triggered, this, &TFrmUDPIDQuery::CopiarCelda);
    Conectar(m_actBEEP, &QAction::triggered, this, &TFrmUDPIDQuery::EnviarBeep);
    Conectar(m_btnBEEP, &QPushButton::clicked, this, &TFrmUDPIDQuery::EnviarBeep);
    Conectar(&m_consulta, &TConsultaUDPID::RespuestaAgregada, this,
             &TFrmUDPIDQuery::AlAgregarRespuesta);
    // Called before any programs are set, so the title starts as "Seleccionar computadora ...".
    ActualizarCaption();
}

TFrmUDPIDQuery::~TFrmUDPIDQuery()
{
    // The grid is a child widget and outlives m_consulta, whose dataset it shows; detaching it
    // here keeps the grid from using a dataset already destroyed.
    m_grid->SetDataset(nullptr);
}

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
    const bool ok = m_consulta.AbrirRespuestas(Dialogos());
    // Updated whether or not the port opened, so the title shows the port only when it is open.
    ActualizarCaption();
    return ok;
}

void TFrmUDPIDQuery::ActualizarCaption()
{
    const QString programas = m_consulta.Programas();
    // For example, programs "ABC" with port 5000 open give "Seleccionar computadora de ABC ...
    // (puerto 5000)".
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
    // The reply port range from PuertosConsultaUDPID goes with the query to DestinoConsultaUDPID.
    m_consulta.EnviarConsulta(DestinoConsultaUDPID(), p.AnswerInicial, p.AnswerFinal);
}

void TFrmUDPIDQuery::UsarColumna(const QString& columna)
{
    m_columna = columna;
    // An empty column clears m_columna and leaves the choices as they are.
    if (columna.isEmpty())
        return;
    m_rbIP->setText(columna);
    m_rbIP->setChecked(true);
    m_rbComputadora->hide();
    // The column is made visible even when it was one of the hidden fields.
    m_grid->ConfigurarColumna(columna, [](TColumnDefinition& c) { c.Visible = true; });
}

QTreeView* TFrmUDPIDQuery::Vista() const
{
    return m_grid->Vista();
}

void TFrmUDPIDQuery::AlAgregarRespuesta()
{
    // Only the first answer selects row 0, so Aceptar has a row without a click; later answers
    // leave the selection where it is.
    if (m_consulta.Respuestas()->NumeroDeFilas() == 1)
        m_grid->SeleccionarFilaFuente(0);
}

TUDPQueryResponse TFrmUDPIDQuery::Respuesta() const
{
    TUDPQueryResponse r;
    // PorNombre is false only when "IP" is ticked, which UsarColumna always does.
    r.PorNombre = !m_rbIP->isChecked();
    TMemDataset& datos = *m_consulta.Respuestas();
    // With no answers, only PorNombre is set.
    if (datos.NumeroDeFilas() == 0)
        return r;
    // With no current row (-1), the first row is read.
    const int fila = std::max(m_grid->FilaFuenteActual(), 0);
    auto valor = [&](const QString& campo) {
        return datos.ValorEnFila(fila, datos.FieldIndex(campo)).toString().trimmed();
    };
    r.IP = valor(QStringLiteral("IP"));
    r.Computadora = valor(QStringLiteral("Computadora"));
    r.MacAddress = valor(QStringLiteral("MacAddress"));
    bool ok = false;
    // An empty or non-numeric port gives -1.
    r.Puerto = valor(QStringLiteral("Puerto")).toInt(&ok);
    if (!ok)
        r.Puerto = -1;
    r.Programa = valor(QStringLiteral("programa"));
    r.Version = valor(QStringLiteral("Version"));
    r.Siglas = valor(QStringLiteral("Siglas"));
    r.BD = valor(QStringLiteral("BD"));
    // Seleccion takes the chosen column's value when one was given, otherwise the IP or the
    // computer name, following the ticked choice.
    r.Seleccion = !m_columna.isEmpty()  ? valor(m_columna)
                  : m_rbIP->isChecked() ? r.IP
                                        : r.Computadora;
    return r;
}

void TFrmUDPIDQuery::CopiarCelda()
{
    const QModelIndex i = m_grid->Vista()->currentIndex();
    // Copies the current cell's displayed text; nothing happens when no cell is current.
    if (i.isValid())
        QApplication::clipboard()->setText(i.data().toString());
}

void TFrmUDPIDQuery::EnviarBeep()
{
    // Runs only in debug mode and with at least one answer, whether it comes from the button or
    // from the menu.
    if (m_consulta.Respuestas()->NumeroDeFilas() == 0 || !IsDebugMode())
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
    // The position comes in the viewport's coordinates, so it is mapped from the viewport to place
    // the menu.
    menu.exec(m_grid->Vista()->viewport()->mapToGlobal(punto));
}

bool TFrmUDPIDQuery::Consultar(QWidget* padre, const QString& programas, bool excluirEstaPC,
                               TUDPQueryResponse& respuesta, const QString& columna)
{
    // Reset first, so every false return leaves a default response.
    respuesta = TUDPQueryResponse();
    // The unique_ptr deletes the window on every return path.
    std::unique_ptr<TFrmUDPIDQuery> ventana(TFrmBase::Crear<TFrmUDPIDQuery>(padre));
    ventana->AsignarProgramas(programas);
    ventana->AsignarExcluirEstaPC(excluirEstaPC);
    if (!ventana->AbrirPuerto())
        return false;
    ventana->EnviarConsulta();
    ventana->UsarColumna(columna);
    // Succeeds only when the user accepts and at least one answer arrived.
    if (ventana->exec() != mrOk || ventana->m_consulta.Respuestas()->NumeroDeFilas() == 0)
        return false;
    respuesta = ventana->Respuesta();
    return true;
}
