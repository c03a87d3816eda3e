#include "AsignarAudiosFrm.h"

#include "AsignarAudios.h"
#include "CabinaKestro.h"
#include "ControlesVentana.h"
#include "CoolPanel.h"
#include "TGrid.h"
#include "TsmDBUtils.h"
#include "ZELUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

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
    m_grid = new TGrid(kestro);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->SetNombreVista(QStringLiteral("tvKestro"));
    m_grid->SetNombreAccesible(QStringLiteral("Audios de Kestro"));
    m_grid->SetColumnas(
        {NuevaColumna(QStringLiteral("Clave"), QStringLiteral("Clave"), TTipoColumna::Texto, 80),
         NuevaColumna(QStringLiteral("Interprete"), QStringLiteral("Intérprete"),
                      TTipoColumna::Texto, 200),
         NuevaColumna(QStringLiteral("Titulo"), QStringLiteral("Título"), TTipoColumna::Texto, 220),
         NuevaColumna(QStringLiteral("Archivo"), QStringLiteral("Archivo"), TTipoColumna::Texto,
                      240)});
    capaKestro->addWidget(m_grid, 1);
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
    connect(elegir, &QToolButton::clicked, this, [this] {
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
    connect(cerrar, &QAction::triggered, this, &QWidget::close);
    CapaBotones()->addStretch();
    CapaBotones()->addWidget(BotonDeAccion(pnlBotones(), QStringLiteral("btnCerrar"), cerrar));
    connect(conectar, &QPushButton::clicked, this, &TfrmAsignarAudios::Conectar);
    connect(asignar, &QPushButton::clicked, this, &TfrmAsignarAudios::AsignarDeKestro);
    connect(cambiar, &QPushButton::clicked, this, &TfrmAsignarAudios::CambiarRuta);
}

TfrmAsignarAudios::~TfrmAsignarAudios()
{
    m_grid->SetDataset(nullptr);
}

void TfrmAsignarAudios::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    m_edEstacion->setText(ConfiguracionKestro().EnviarComputadora);
}

int TfrmAsignarAudios::NumeroDeFilas() const
{
    return m_qryKestro && m_qryKestro->Active() ? m_qryKestro->RecordCount() : 0;
}

void TfrmAsignarAudios::Conectar()
{
    TGuardaCursorEspera cursor;
    m_grid->SetDataset(nullptr);
    m_qryKestro.reset();
    m_connectionKestro.reset();
    m_computadora = m_edEstacion->text().trimmed();
    try {
        if (!m_computadora.isEmpty())
            m_connectionKestro =
                ConectarKestroLectura(m_computadora, ConfiguracionKestro().EnviarDB);
        if (!m_connectionKestro)
            throw EDatabaseError(QStringLiteral("No fue posible conectarse a: ") + m_computadora);
        m_qryKestro = std::make_unique<TTSMZQuery>(m_connectionKestro.get());
        m_qryKestro->SetName(QStringLiteral("QryKestro"));
        m_qryKestro->SetSQL(SQLCatalogoKestroArchivos());
        m_qryKestro->Open();
        m_grid->SetDataset(m_qryKestro.get());
    } catch (const std::exception& e) {
        Dialogos().Mensaje(MensajeDeExcepcion(e), TTipoMensaje::Error, mbOK);
    }
}

void TfrmAsignarAudios::AsignarDeKestro()
{
    if (!m_connectionKestro)
        return;
    TGuardaCursorEspera cursor;
    TContextoTrabajo contexto;
    pnlMain()->setEnabled(false);
    try {
        AsignarAudiosDeKestro(ObtenerConeccion(), LeerArchivosKestro(m_connectionKestro.get()),
                              m_computadora, contexto);
        contexto.MostrarErrores(QStringLiteral("Se produjeron los siguientes errores:"));
        Dialogos().Mensaje(QStringLiteral("Los archivos fueron asignados."),
                           TTipoMensaje::Informacion, mbOK);
    } catch (const std::exception& e) {
        Dialogos().Mensaje(MensajeDeExcepcion(e), TTipoMensaje::Error, mbOK);
    }
    pnlMain()->setEnabled(true);
}

void TfrmAsignarAudios::CambiarRuta()
{
    TContextoTrabajo contexto;
    try {
        const int cambiados = CambiarRutaDeAudios(ObtenerConeccion(), m_edRuta->text().trimmed(),
                                                  m_chkSubdirectorios->isChecked(), contexto);
        Dialogos().Mensaje(QStringLiteral("Terminado, se cambiaron ") + QString::number(cambiados) +
                               QStringLiteral(" audios."),
                           TTipoMensaje::Informacion, mbOK);
    } catch (const std::exception& e) {
        Dialogos().Mensaje(MensajeDeExcepcion(e), TTipoMensaje::Error, mbOK);
    }
}
