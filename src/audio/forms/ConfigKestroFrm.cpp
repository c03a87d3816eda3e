/*
 * Holds the dialog that edits the link with the playout system: main and backup computers, port,
 * version, the 7zip folder and which tabs to offer. The flow is made in FormCreate from the
 * database connection and fills the editors from stored values. LeerEditores copies them back into
 * the flow's Editores. Refrescar reads the tab list from the main computer in a worker, and
 * TabsConservadas decides which earlier checks carry over. Configurar shows the dialog modally and
 * answers true only for OK.
 */
#include "ConfigKestroFrm.h"

#include "ConfigKestro.h"
#include "ControlesVentana.h"
#include "EstructuraBDZel.h"
#include "TrabajoVentana.h"
#include "TsmNetshare.h"
#include "UDPIDQueryFrm.h"
#include "ZELUtils.h"
#include "tsmDialogos.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* BotonPequeno(QWidget* padre, const QString& nombre, const QString& texto,
                          const QString& ayuda)
{
    auto* boton = new QToolButton(padre);
    boton->setObjectName(nombre);
    boton->setText(texto);
    boton->setToolTip(ayuda);
    boton->setAccessibleName(ayuda);
    return boton;
}
} // namespace

TfrmConfigKestro::TfrmConfigKestro(QWidget* owner)
    : TFrmOKCancel(owner)
{
    setObjectName(QStringLiteral("frmConfigKestro"));
    setWindowTitle(QStringLiteral("Configuración Kestro"));
    resize(560, 560);
    auto* capa = new QVBoxLayout(pnlMain());
    auto* titulo = new QLabel(
        QStringLiteral("Enlace con Kestro, el sistema de automatización de Tezmo"), pnlMain());
    titulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont letra = titulo->font();
    letra.setBold(true);
    letra.setPointSize(letra.pointSize() + 2);
    titulo->setFont(letra);
    capa->addWidget(titulo);

    auto* rejilla = new QGridLayout;
    capa->addLayout(rejilla);
    // Builds row n: 0 is the main computer, 1 the backup. Each is limited to the length of its own
    // column, and the suffix keeps button names apart, as in btnBuscarEnviar and
    // btnProbarRespaldo.
    const auto fila = [&](int n, const QString& texto, const QString& nombre,
                          const QString& sufijo) {
        auto* campo = new QLineEdit(pnlMain());
        campo->setObjectName(nombre);
        LimitarAColumna(campo, LargoDeColumnaZel(QStringLiteral("ConfigZELKestro"),
                                                 n == 0 ? QStringLiteral("ENVIARCOMPUTADORA")
                                                        : QStringLiteral("ENVIARRESPALDO")));
        rejilla->addWidget(Etiqueta(pnlMain(), texto, campo), n, 0);
        rejilla->addWidget(campo, n, 1);
        auto* buscar =
            BotonPequeno(pnlMain(), QStringLiteral("btnBuscar") + sufijo, QStringLiteral("Buscar"),
                         QStringLiteral("Buscar computadoras con Kestro en la red"));
        auto* probar =
            BotonPequeno(pnlMain(), QStringLiteral("btnProbar") + sufijo, QStringLiteral("Probar"),
                         QStringLiteral("Probar conecciòn ..."));
        rejilla->addWidget(buscar, n, 2);
        rejilla->addWidget(probar, n, 3);
        // The search result is written into this row's field.
        Conectar(buscar, &QToolButton::clicked, this, [this, campo] { BuscarComputadora(campo); });
        // The test passes whether this is the main computer (n == 0). It reads m_flujo at click
        // time, so it relies on FormCreate having created the flow.
        Conectar(probar, &QToolButton::clicked, this,
                 [this, campo, n] { m_flujo->ProbarConexion(campo->text(), n == 0); });
        return campo;
    };
    m_edEstacionEnviar = fila(0, QStringLiteral("PC &Principal"),
                              QStringLiteral("edEstacionEnviar"), QStringLiteral("Enviar"));
    m_edRespaldoEnviar = fila(1, QStringLiteral("PC &Respaldo"), QStringLiteral("edRespaldoEnviar"),
                              QStringLiteral("Respaldo"));
    m_edEstacionPuerto = new QSpinBox(pnlMain());
    m_edEstacionPuerto->setObjectName(QStringLiteral("edEstacionPuerto"));
    // The flow's port bounds apply first; LimitarAColumna then limits to what the column can
    // store.
    m_edEstacionPuerto->setRange(TFlujoConfigKestro::kPuertoMinimo,
                                 TFlujoConfigKestro::kPuertoMaximo);
    LimitarAColumna(m_edEstacionPuerto, RangoDeColumnaZel(QStringLiteral("ConfigZELKestro"),
                                                          QStringLiteral("ENVIARPUERTO")));
    // This value and the version list below are placeholders until FormCreate loads the stored
    // ones.
    m_edEstacionPuerto->setValue(6001);
    rejilla->addWidget(Etiqueta(pnlMain(), QStringLiteral("P&uerto:"), m_edEstacionPuerto), 2, 0);
    rejilla->addWidget(m_edEstacionPuerto, 2, 1, Qt::AlignLeft);
    m_seVersionKestro = new QComboBox(pnlMain());
    m_seVersionKestro->setObjectName(QStringLiteral("seVersionKestro"));
    m_seVersionKestro->setAccessibleName(QStringLiteral("Versión"));
    MostrarVersiones(12);
    rejilla->addWidget(Etiqueta(pnlMain(), QStringLiteral("&Versión:"), m_seVersionKestro), 3, 0);
    rejilla->addWidget(m_seVersionKestro, 3, 1, Qt::AlignLeft);

    m_edEnviarCarpeta7zip = new QLineEdit(pnlMain());
    m_edEnviarCarpeta7zip->setObjectName(QStringLiteral("edEnviarCarpeta7zip"));
    LimitarAColumna(m_edEnviarCarpeta7zip, LargoDeColumnaZel(QStringLiteral("ConfigZELKestro"),
                                                             QStringLiteral("ENVIARCARPETA7ZIP")));
    auto* elegir = BotonPequeno(pnlMain(), QStringLiteral("btnCarpeta7zip"), QStringLiteral("..."),
                                QStringLiteral("Elegir la carpeta"));
    Conectar(elegir, &QToolButton::clicked, this, [this] {
        // An empty answer means nothing was chosen and the field is left as it was.
        const QString carpeta = ElegirCarpetaParaGuardar(Dialogos(), QStringLiteral("Carpeta"),
                                                         m_edEnviarCarpeta7zip->text());
        if (!carpeta.isEmpty())
            PonerTextoElegido(m_edEnviarCarpeta7zip, carpeta, Dialogos());
    });
    rejilla->addWidget(Etiqueta(pnlMain(), QStringLiteral("&Carpeta:"), m_edEnviarCarpeta7zip), 4,
                       0);
    rejilla->addWidget(m_edEnviarCarpeta7zip, 4, 1);
    rejilla->addWidget(elegir, 4, 2);
    auto* nota = new QLabel(QStringLiteral("Genera un archivo comprimido (7zip) compatible con el "
                                           "sistema de entradas automáticas de Kestro."),
                            pnlMain());
    nota->setWordWrap(true);
    rejilla->addWidget(nota, 5, 1, 1, 3);

    auto* grupo = new QGroupBox(QStringLiteral("Pestañas de kestro"), pnlMain());
    grupo->setObjectName(QStringLiteral("gbTabs"));
    auto* capaGrupo = new QVBoxLayout(grupo);
    m_chkTabs = new QListWidget(grupo);
    m_chkTabs->setObjectName(QStringLiteral("chkTabs"));
    // Tabs are laid out left to right and wrap into 160×22 cells as the group is resized.
    m_chkTabs->setFlow(QListView::LeftToRight);
    m_chkTabs->setWrapping(true);
    m_chkTabs->setResizeMode(QListView::Adjust);
    m_chkTabs->setGridSize(QSize(160, 22));
    auto* explicacion = new QLabel(
        QStringLiteral("Al agregar audio de kestro a las fórmulas o programaciones, solo se "
                       "mostrarán los audios que pertenezcan a las siguientes pestañas:"),
        grupo);
    explicacion->setWordWrap(true);
    explicacion->setBuddy(m_chkTabs);
    auto* refrescar = new QPushButton(QStringLiteral("Re&frescar"), grupo);
    refrescar->setObjectName(QStringLiteral("btnRefrescarTabs"));
    Conectar(refrescar, &QPushButton::clicked, this, &TfrmConfigKestro::RefrescarTabs);
    auto* capaExplicacion = new QHBoxLayout;
    capaExplicacion->addWidget(explicacion, 1);
    capaExplicacion->addWidget(refrescar, 0, Qt::AlignTop);
    capaGrupo->addLayout(capaExplicacion);
    capaGrupo->addWidget(m_chkTabs);
    capa->addWidget(grupo, 1);
}

TfrmConfigKestro::~TfrmConfigKestro() = default;

bool TfrmConfigKestro::Configurar(QWidget* owner)
{
    // The dialog is deleted when this scope ends, after exec returns.
    std::unique_ptr<TfrmConfigKestro> f(TFrmBase::Crear<TfrmConfigKestro>(owner));
    return f->exec() == mrOk;
}

void TfrmConfigKestro::FormCreate()
{
    TFrmOKCancel::FormCreate();
    // The flow needs the form's database connection, which is why it is made here rather than in
    // the constructor.
    auto flujo = std::make_unique<TFlujoConfigKestro>(Dialogos(), ObtenerConeccion());
    m_flujo = flujo.get();
    AsignarFlujo(std::move(flujo));
    const TValoresConfigKestro v = m_flujo->CargarEditores();
    m_edEstacionEnviar->setText(v.Computadora);
    m_edRespaldoEnviar->setText(v.Respaldo);
    m_edEstacionPuerto->setValue(*v.Puerto);
    MostrarVersiones(*v.Version);
    m_edEnviarCarpeta7zip->setText(v.Carpeta7Zip);
    // Only checked tabs are stored (LeerEditores takes TabsMarcadas), so on load the list shows
    // each stored tab checked. Unchecked ones are not known until Refrescar.
    MostrarTabs(v.Tabs, v.Tabs);
}

void TfrmConfigKestro::MostrarVersiones(int actual)
{
    m_seVersionKestro->clear();
    for (int version : TFlujoConfigKestro::VersionesAOfrecer(actual))
        m_seVersionKestro->addItem(QString::number(version), version);
    // findData selects the entry for actual. If actual is not among the offered versions, the
    // index is -1, nothing is selected and Version() returns 0.
    m_seVersionKestro->setCurrentIndex(m_seVersionKestro->findData(actual));
}

int TfrmConfigKestro::Version() const
{
    return m_seVersionKestro->currentData().toInt();
}

void TfrmConfigKestro::MostrarTabs(const QStringList& tabs, const QStringList& marcadas)
{
    m_chkTabs->clear();
    for (const QString& tab : tabs) {
        auto* item = new QListWidgetItem(tab, m_chkTabs);
        // Each tab becomes a checkbox item, checked only when its name is in marcadas.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(marcadas.contains(tab) ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList TfrmConfigKestro::TabsMarcadas() const
{
    QStringList r;
    for (int i = 0; i < m_chkTabs->count(); ++i)
        if (m_chkTabs->item(i)->checkState() == Qt::Checked)
            r << m_chkTabs->item(i)->text();
    return r;
}

void TfrmConfigKestro::RefrescarTabs()
{
    // The checks are read before clearing so they survive the reload. With no main computer the
    // list stays empty.
    const QStringList marcadas = TabsMarcadas();
    m_chkTabs->clear();
    if (m_edEstacionEnviar->text().trimmed().isEmpty())
        return;
    QStringList tabs;
    // The tabs are read from the main computer in a worker. If that fails, the list stays empty
    // and the earlier checks are dropped.
    if (TTrabajoVentana().Ejecutar([this, &tabs](const TContextoTrabajo&) {
            tabs = TFlujoConfigKestro::TabsDeKestro(m_edEstacionEnviar->text());
        }))
        MostrarTabs(tabs, TFlujoConfigKestro::TabsConservadas(marcadas, tabs));
}

void TfrmConfigKestro::BuscarComputadora(QLineEdit* campo)
{
    TUDPQueryResponse respuesta;
    // The field is only written when the search dialog returns a selection.
    if (TFrmUDPIDQuery::Consultar(this, QStringLiteral("KESTRO"), false, respuesta))
        PonerTextoElegido(campo, respuesta.Seleccion, Dialogos());
}

void TfrmConfigKestro::LeerEditores()
{
    // The values are written straight into the flow's Editores; only the checked tabs are kept.
    TValoresConfigKestro& v = m_flujo->Editores;
    v.Computadora = m_edEstacionEnviar->text();
    v.Respaldo = m_edRespaldoEnviar->text();
    v.Carpeta7Zip = m_edEnviarCarpeta7zip->text();
    v.Version = Version();
    v.Puerto = m_edEstacionPuerto->value();
    v.Tabs = TabsMarcadas();
}
