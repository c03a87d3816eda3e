/*
 * Form for assigning audio files. One tab connects to a playout station's database, lists its
 * catalogue of audio files in a grid and assigns those audios. The other tab picks a folder,
 * optionally with subdirectories, and assigns that route. The buttons only gather input from the
 * widgets and pass it to the TFlujoAsignarAudios object, running each call inside a
 * TTrabajoVentana job. That object is created in FormCreate, so every handler needs FormCreate to
 * have run first. The grid's query is rebound on each connect and unbound when the form is
 * destroyed.
 */
#include "AsignarAudiosFrm.h"

#include "AsignarAudios.h"
#include "ColumnasComunes.h"
#include "ControlesVentana.h"
#include "ListaDatos.h"
#include "TGrid.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "ZELUtils.h"
#include "tsmDialogos.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Builds both tabs and their widgets first, then connects the three buttons to their handlers at
// the end.
TfrmAsignarAudios::TfrmAsignarAudios(QWidget* owner)
    : TFrmBtnPanel(owner)
{
    setObjectName(QStringLiteral("frmAsignarAudios"));
    setWindowTitle(QStringLiteral("Asignar audios"));
    auto* capa = new QVBoxLayout(pnlMain());
    m_paginas = new QTabWidget(pnlMain());
    m_paginas->setObjectName(QStringLiteral("pcPaginas"));
    capa->addWidget(m_paginas);

    auto* kestro = new QWidget(m_paginas);
    kestro->setObjectName(QStringLiteral("tsKestro"));
    auto* capaKestro = new QVBoxLayout(kestro);
    auto* fila = new QHBoxLayout;
    m_edEstacion = new QLineEdit(kestro);
    m_edEstacion->setObjectName(QStringLiteral("edEstacion"));
    auto* etiqueta = new QLabel(QStringLiteral("&Estación:"), kestro);
    etiqueta->setBuddy(m_edEstacion);
    auto* conectar = new QPushButton(QStringLiteral("C&onectar"), kestro);
    conectar->setObjectName(QStringLiteral("btnConectar"));
    auto* asignar = new QPushButton(QStringLiteral("&Asignar audios de Kestro"), kestro);
    asignar->setObjectName(QStringLiteral("btnAsignarKestro"));
    fila->addWidget(etiqueta);
    fila->addWidget(m_edEstacion, 1);
    fila->addWidget(conectar);
    fila->addWidget(asignar);
    capaKestro->addLayout(fila);
    for (const QString& texto :
         {QStringLiteral("Esta opción asigna los audios para que se reproduzcan directamente de la "
                         "computadora de Kestro."),
          QStringLiteral("Esta función se recomienda para uso temporal, lo ideal es sacar una "
                         "copia de los adios de Kestro a esta máquina..")}) {
        auto* nota = new QLabel(texto, kestro);
        nota->setWordWrap(true);
        capaKestro->addWidget(nota);
    }
    // The list runs the catalogue SQL through its own query. That query has no connection until
    // Conectar binds one.
    m_lista = new TListaDatos(kestro, QStringLiteral("cxGrid1"), QStringLiteral("tvKestro"),
                              QStringLiteral("QryKestro"), SQLCatalogoKestroArchivos());
    // The grid's stored layout keeps its name: the list adds no level to it.
    m_lista->setObjectName(QString());
    m_lista->Grid()->SetNombreAccesible(QStringLiteral("Audios de Kestro"));
    // On the playout computer's connection (Conectar).
    m_lista->Consulta()->Tag = TEnlaceConeccion::Propia;
    m_lista->Grid()->SetColumnas(
        ColumnasDeCancion({.clave = 80}) << NuevaColumna(
            QStringLiteral("Archivo"), QStringLiteral("Archivo"), TTipoColumna::Texto, 240));
    capaKestro->addWidget(m_lista, 1);
    m_paginas->addTab(kestro, QStringLiteral("Ruta de kestro"));

    auto* ruta = new QWidget(m_paginas);
    ruta->setObjectName(QStringLiteral("tsCambiarRuta"));
    auto* capaRuta = new QGridLayout(ruta);
    m_edRuta = new QLineEdit(ruta);
    m_edRuta->setObjectName(QStringLiteral("edRuta"));
    auto* etiquetaRuta = new QLabel(QStringLiteral("&Ruta de los audios:"), ruta);
    etiquetaRuta->setBuddy(m_edRuta);
    auto* elegir = new QToolButton(ruta);
    elegir->setObjectName(QStringLiteral("btnElegirRuta"));
    elegir->setText(QStringLiteral("..."));
    elegir->setAccessibleName(QStringLiteral("Elegir la ruta de los audios"));
    ::Conectar(elegir, &QToolButton::clicked, this, [this] {
        const QString carpeta =
            Dialogos().ElegirCarpeta(QStringLiteral("Ruta de los audios"), m_edRuta->text());
        if (!carpeta.isEmpty())
            m_edRuta->setText(carpeta);
    });
    m_chkSubdirectorios = new QCheckBox(QStringLiteral("Buscar en &subdirectorios"), ruta);
    m_chkSubdirectorios->setObjectName(QStringLiteral("chkSubdirectorios"));
    auto* cambiar = new QPushButton(QStringLiteral("As&ignar"), ruta);
    cambiar->setObjectName(QStringLiteral("btnAsignarRuta"));
    capaRuta->addWidget(etiquetaRuta, 0, 0);
    capaRuta->addWidget(m_edRuta, 0, 1);
    capaRuta->addWidget(elegir, 0, 2);
    capaRuta->addWidget(m_chkSubdirectorios, 1, 1);
    capaRuta->addWidget(cambiar, 2, 1, Qt::AlignLeft);
    capaRuta->setRowStretch(3, 1);
    capaRuta->setColumnStretch(1, 1);
    m_paginas->addTab(ruta, QStringLiteral("Cambiar ruta"));

    auto* cerrar = NuevaAccion(this, QStringLiteral("actCerrar"), QStringLiteral("&Cerrar"));
    ::Conectar(cerrar, &QAction::triggered, this, &QWidget::close);
    LlenarTiraDeBotones(this, {}, {cerrar});
    ::Conectar(conectar, &QPushButton::clicked, this, &TfrmAsignarAudios::Conectar);
    ::Conectar(asignar, &QPushButton::clicked, this, &TfrmAsignarAudios::AsignarDeKestro);
    ::Conectar(cambiar, &QPushButton::clicked, this, &TfrmAsignarAudios::CambiarRuta);
}

TfrmAsignarAudios::~TfrmAsignarAudios()
{
    // Members, including m_flujo, are destroyed after this body. The query is closed and detached
    // here, so it no longer refers to the connection it got from the flow.
    m_lista->Consulta()->Close();
    m_lista->Consulta()->SetConnection(nullptr);
}

void TfrmAsignarAudios::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    // The flow gets the dialogs and the program's own connection. The station field is prefilled
    // from the configured sending computer.
    m_flujo = std::make_unique<TFlujoAsignarAudios>(Dialogos(), ObtenerConeccion());
    m_edEstacion->setText(ConfiguracionKestro().EnviarComputadora);
}

// Grid and row count are forwarded from the list, so callers see the Kestro catalogue grid.
TGrid* TfrmAsignarAudios::Grid() const
{
    return m_lista->Grid();
}

int TfrmAsignarAudios::NumeroDeFilas() const
{
    return m_lista->NumeroDeFilas();
}

void TfrmAsignarAudios::Conectar()
{
    TTSMZQuery* q = m_lista->Consulta();
    // Closes and unbinds the query before reconnecting, so the grid never stays bound to the
    // previous station's connection.
    q->Close();
    q->SetConnection(nullptr);
    TTrabajoVentana().Ejecutar([this, q](const TContextoTrabajo&) {
        // Connects to the typed station using the configured database. The query is then bound to
        // whatever connection the flow reports, and the list is refreshed.
        m_flujo->Conectar(m_edEstacion->text(), ConfiguracionKestro().EnviarDB);
        q->SetConnection(m_flujo->ConexionKestro());
        m_lista->Refrescar();
    });
}

void TfrmAsignarAudios::AsignarDeKestro()
{
    // Does nothing until Conectar has given the flow a connection to the station.
    if (!m_flujo->ConexionKestro())
        return;
    TTrabajoVentana({pnlMain()}).Ejecutar([this](const TContextoTrabajo& c) {
        m_flujo->AsignarDeKestro(c);
    });
}

void TfrmAsignarAudios::CambiarRuta()
{
    TTrabajoVentana({pnlMain()}).Ejecutar([this](const TContextoTrabajo& c) {
        // The route is trimmed of surrounding spaces, and the checkbox decides whether
        // subdirectories are searched. The job context is passed on to the flow.
        m_flujo->CambiarRuta(m_edRuta->text().trimmed(), m_chkSubdirectorios->isChecked(), c);
    });
}
