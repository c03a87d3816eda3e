/*
 * Dialog that lists the rows of a table whose names resemble a new one and asks whether to add the
 * new one anyway. Each setter for column, table or name reruns the query once all three are
 * non-empty, so the extra condition has to be set before them. Revisar sets everything, shows the
 * dialog only when the query is open and has rows, and fills the captions and the grid column just
 * before showing it.
 */
#include "NombresParecidosFrm.h"

#include "CatalogoConsulta.h"
#include "TGrid.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "tsmDialogos.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

TfrmNombresParecidos::TfrmNombresParecidos(QWidget* owner)
    : TFrmOKCancel(owner)
    , m_qry(new TTSMZQuery(nullptr, this))
{
    m_qry->SetName(QStringLiteral("qryParecidos"));
    m_qry->Tag = TEnlaceConeccion::TomarSinAbrir;
    auto* capa = new QVBoxLayout(pnlMain());
    m_lblMensaje = new QLabel(pnlMain());
    m_lblMensaje->setObjectName(QStringLiteral("lblMensaje"));
    m_lblMensaje->setWordWrap(true);
    m_grid = new TGrid(pnlMain());
    m_grid->setObjectName(QStringLiteral("dbtvCatalog"));
    m_grid->SetSoloLectura(true);
    // The message label is the grid's buddy, so the accessible-name code names the grid after the
    // message.
    m_lblMensaje->setBuddy(m_grid);
    capa->addWidget(m_lblMensaje);
    capa->addWidget(m_grid);
    resize(420, 320);
}

void TfrmNombresParecidos::FormCreate()
{
    TFrmOKCancel::FormCreate();
    actOK()->setText(QStringLiteral("&Si"));
    actCancel()->setText(QStringLiteral("&No"));
    // Set after the base FormCreate, which turns the flag off.
    CancelarSiInvalido(true);
}

void TfrmNombresParecidos::SetColumna(const QString& columna)
{
    m_columna = columna;
    Consultar();
}

void TfrmNombresParecidos::SetTabla(const QString& tabla)
{
    m_tabla = tabla;
    Consultar();
}

void TfrmNombresParecidos::SetNombre(const QString& nombre)
{
    m_nombre = nombre;
    Consultar();
}

void TfrmNombresParecidos::Consultar()
{
    // The column starts as "Nombre", so in practice the query waits for table and name.
    if (m_columna.isEmpty() || m_tabla.isEmpty() || m_nombre.isEmpty())
        return;
    m_qry->Close();
    // The SQL is rebuilt from the current fields each time, including the extra condition.
    m_qry->SetSQL(SQLNombresParecidos(m_columna, m_tabla, m_nombre, m_condicionExtra));
    m_qry->Open();
}

void TfrmNombresParecidos::PrepararTextos()
{
    setWindowTitle(TituloNombresParecidos(m_plural));
    m_lblMensaje->setText(MensajeNombresParecidos(m_plural, m_femenino));
    TColumnDefinition c;
    c.FieldName = QStringLiteral("Nombre");
    c.Caption = Capitalizar(m_plural);
    m_grid->SetNombreVista(QStringLiteral("dbtvCatalog"));
    m_grid->SetDataset(m_qry);
    m_grid->SetColumnas({c});
}

bool TfrmNombresParecidos::Revisar(const QString& nombre, const QString& tabla,
                                   TZConnection* coneccion, const QString& condicionExtra,
                                   bool femenino, const QString& columna, const QString& plural)
{
    // The unique_ptr frees the dialog on every return path.
    std::unique_ptr<TfrmNombresParecidos> forma(Crear<TfrmNombresParecidos>());
    if (coneccion)
        forma->AsignarConeccion(coneccion);
    // Set before the table, column and name, because the query runs as soon as all three are set,
    // in practice at SetNombre.
    forma->SetCondicionExtra(condicionExtra);
    forma->SetFemenino(femenino);
    forma->SetPlural(plural);
    forma->SetTabla(tabla);
    forma->SetColumna(columna);
    forma->SetNombre(nombre);
    // If the query is not active or found no similar names, no dialog is shown and false is
    // returned.
    if (!forma->qryParecidos().Active() || forma->qryParecidos().IsEmpty())
        return false;
    forma->PrepararTextos();
    // "&No" is the Cancel action, so mrCancel means the user declined to add the new row.
    return forma->exec() == mrCancel;
}
