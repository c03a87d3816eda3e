#include "InicioFrm.h"

#include "BaseVariables.h"
#include "CoolPanel.h"
#include "EstacionFrm.h"
#include "FormasZEL.h"
#include "InicioZEL.h"
#include "RevisaDBMySQL.h"
#include "TsmDBUtils.h"
#include "UDPIDAnswer.h"
#include "ZELUtils.h"
#include "ZELdm.h"
#include "ZelVersion.h"
#include "tsmDialogos.h"
#include "tsmPlatform.h"
#include "tsmRegistro.h"
#include "tsmUtils.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

struct TFrmInicio::TFila
{
    int ID = 0;
    QString Siglas, Nombre, Computadora, BD;
    QDateTime LastBackup;
};

namespace {
QString LlaveUltimaSeleccion()
{
    return ClaveRegistroConfiguracion() + QStringLiteral("\\LASTSELECTED");
}

// Green, yellow and red as blue-green-red values.
TColor ColorDeEstado(TEstadoRespaldo e)
{
    switch (e) {
    case TEstadoRespaldo::Verde:
        return 0x008000;
    case TEstadoRespaldo::Amarillo:
        return 0x00C0C0;
    default:
        return 0x0000FF;
    }
}
} // namespace

TFrmInicio::TFrmInicio(QWidget* owner, TZConnection* coneccion, bool edicion)
    : TFrmBtnPanel(owner)
    , m_catalogo(coneccion ? coneccion : (dmZEL ? dmZEL->dbEstaciones() : nullptr))
    , m_edicion(edicion)
{
    setObjectName(QStringLiteral("FrmInicio"));
    setWindowTitle(QStringLiteral("Inicio"));
    resize(640, 420);
    auto* capa = new QVBoxLayout(pnlMain());
    auto* lblTitulo =
        new QLabel(QStringLiteral("Seleccione la estación y presione el botón Entrar"), pnlMain());
    lblTitulo->setObjectName(QStringLiteral("lblSeleccione"));
    QFont letra = lblTitulo->font();
    letra.setBold(true);
    letra.setPointSize(letra.pointSize() + 2);
    lblTitulo->setFont(letra);
    capa->addWidget(lblTitulo);

    m_dbtvEstaciones = new QTableWidget(0, 4, pnlMain());
    m_dbtvEstaciones->setObjectName(QStringLiteral("dbtvEstaciones"));
    m_dbtvEstaciones->setHorizontalHeaderLabels({QStringLiteral("Siglas"), QStringLiteral("Nombre"),
                                                 QStringLiteral("Computadora"),
                                                 QStringLiteral("Respaldo")});
    m_dbtvEstaciones->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dbtvEstaciones->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dbtvEstaciones->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dbtvEstaciones->verticalHeader()->hide();
    m_dbtvEstaciones->horizontalHeader()->setStretchLastSection(true);
    m_dbtvEstaciones->setColumnWidth(0, 90);
    m_dbtvEstaciones->setColumnWidth(1, 230);
    m_dbtvEstaciones->setColumnWidth(2, 130);
    m_dbtvEstaciones->setContextMenuPolicy(Qt::CustomContextMenu);
    capa->addWidget(m_dbtvEstaciones, 1);

    m_lblStatus = new QLabel(pnlMain());
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    capa->addWidget(m_lblStatus);
    m_gProgress = new QProgressBar(pnlMain());
    m_gProgress->setObjectName(QStringLiteral("gProgress"));
    m_gProgress->hide();
    capa->addWidget(m_gProgress);

    m_pmEstaciones = new QMenu(this);
    m_mnuEditarEstacion = m_pmEstaciones->addAction(QStringLiteral("Editar estación"));
    m_mnuEditarEstacion->setObjectName(QStringLiteral("mnuEditarEstacion"));
    m_mnuEditarEstacion->setVisible(m_edicion);
    connect(m_mnuEditarEstacion, &QAction::triggered, this, &TFrmInicio::EditarEstacion);
    connect(m_dbtvEstaciones, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (m_edicion && !m_filas.empty())
            m_pmEstaciones->exec(m_dbtvEstaciones->viewport()->mapToGlobal(p));
    });
    connect(m_dbtvEstaciones, &QTableWidget::cellDoubleClicked, this,
            [this](int, int) { m_actEntrar->trigger(); });

    m_actAgregarEstacion = NuevaAccion(this, QStringLiteral("actAgregarEstacion"),
                                       QStringLiteral("&Agregar estación"));
    m_actEntrar = NuevaAccion(this, QStringLiteral("actEntrar"), QStringLiteral("&Entrar"));
    m_actCerrar = NuevaAccion(this, QStringLiteral("actCerrar"), QStringLiteral("&Cerrar"));
    connect(m_actAgregarEstacion, &QAction::triggered, this, &TFrmInicio::AgregarEstacion);
    connect(m_actEntrar, &QAction::triggered, this, &TFrmInicio::actEntrarExecute);
    connect(m_actCerrar, &QAction::triggered, this, [this] { done(mrCancel); });

    auto* accionRespaldar =
        NuevaAccion(this, QStringLiteral("actRespaldar"), QStringLiteral("Respaldar"));
    auto* accionRestaurar =
        NuevaAccion(this, QStringLiteral("actRestaurar"), QStringLiteral("Restaurar"));
    connect(accionRespaldar, &QAction::triggered, this, &TFrmInicio::btnRespaldarClick);
    connect(accionRestaurar, &QAction::triggered, this, &TFrmInicio::btnRestaurarClick);
    m_btnRespaldar = BotonDeAccion(pnlBotones(), QStringLiteral("btnRespaldar"), accionRespaldar);
    m_btnRestaurar = BotonDeAccion(pnlBotones(), QStringLiteral("btnRestaurar"), accionRestaurar);
    m_btnAgregarEstacion = BotonDeAccion(pnlBotones(), QStringLiteral("btnAgregarEstacion"),
                                         m_actAgregarEstacion, 130);
    m_btnAceptar = BotonDeAccion(pnlBotones(), QStringLiteral("btnAceptar"), m_actEntrar);
    m_btnCerrar = BotonDeAccion(pnlBotones(), QStringLiteral("btnCerrar"), m_actCerrar);
    m_btnAgregarEstacion->setVisible(m_edicion);
    m_actAgregarEstacion->setEnabled(m_edicion);
    CapaBotones()->insertWidget(0, m_btnRespaldar);
    CapaBotones()->insertWidget(1, m_btnRestaurar);
    CapaBotones()->insertStretch(2);
    CapaBotones()->addWidget(m_btnAgregarEstacion);
    CapaBotones()->addWidget(m_btnAceptar);
    CapaBotones()->addWidget(m_btnCerrar);
    m_btnAceptar->setDefault(true);
}

TFrmInicio::~TFrmInicio() = default;

void TFrmInicio::PrepararConeccion()
{
    if (m_catalogo)
        AsignarConeccion(m_catalogo);
}

void TFrmInicio::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    SubLlaveRegistro.clear(); // no broadcaster is open while the start window is up
    AbrirLista();
    ActualizarListaDeSiglas();
    const QString carpeta = ObtenerCarpetaPrograma();
    for (const QString& nombre : QDir(carpeta).entryList(QDir::Files)) {
        if (nombre.compare(QStringLiteral("estaciones.ini"), Qt::CaseInsensitive) == 0) {
            ImportarEstacionesIni(m_catalogo, QDir(carpeta).filePath(nombre));
            AbrirLista();
            ActualizarListaDeSiglas();
        }
    }
    setWindowTitle(QStringLiteral(ZEL_APP_TITLE) + QStringLiteral(" v") + ObtenerVersion());
    if (dmZEL)
        dmZEL->AsignarTamanoDeLetra(10);
}

void TFrmInicio::AbrirLista()
{
    m_filas.clear();
    auto q = ::AbrirQry(m_catalogo, SQLEstaciones());
    for (q->First(); !q->Eof(); q->Next()) {
        TFila f;
        f.ID = q->FieldByName(QStringLiteral("ID")).AsInteger();
        f.Siglas = q->FieldByName(QStringLiteral("Siglas")).AsString();
        f.Nombre = q->FieldByName(QStringLiteral("Nombre")).AsString();
        f.Computadora = q->FieldByName(QStringLiteral("Computadora")).AsString();
        f.BD = q->FieldByName(QStringLiteral("BD")).AsString();
        const TField lb = q->FieldByName(QStringLiteral("LastBackup"));
        if (!lb.IsNull())
            f.LastBackup = lb.AsDateTime();
        m_filas.push_back(f);
    }
    const int actual = IDActual();
    m_dbtvEstaciones->setRowCount(int(m_filas.size()));
    const QDate hoy = QDate::currentDate();
    for (int i = 0; i < int(m_filas.size()); ++i) {
        const TFila& f = m_filas[size_t(i)];
        const QStringList textos{f.Siglas, f.Nombre, f.Computadora, TextoDeRespaldo(f.LastBackup)};
        for (int c = 0; c < textos.size(); ++c)
            m_dbtvEstaciones->setItem(i, c, new QTableWidgetItem(textos[c]));
        const TColor color = ColorDeEstado(EstadoDeRespaldo(f.LastBackup, hoy));
        auto* celda = m_dbtvEstaciones->item(i, 3);
        celda->setForeground(ColorQt(color));
        QFont letra = celda->font();
        letra.setBold(true);
        celda->setFont(letra);
        PintarBotonRespaldar(int(color & 0xFF), ColorQt(color));
    }
    if (!Localizar(actual) && !m_filas.empty())
        m_dbtvEstaciones->selectRow(0);
}

void TFrmInicio::PintarBotonRespaldar(int rojo, const QColor& color)
{
    // Red wins over yellow, yellow over green.
    if (rojo <= m_rojoRespaldar)
        return;
    m_rojoRespaldar = rojo;
    QPalette p = m_btnRespaldar->palette();
    p.setColor(QPalette::ButtonText, color);
    m_btnRespaldar->setPalette(p);
}

void TFrmInicio::showEvent(QShowEvent* event)
{
    TFrmBtnPanel::showEvent(event);
    AbrirLista();
    m_lblStatus->clear();
    Localizar(TRegistro(LlaveUltimaSeleccion()).LeerEntero(QStringLiteral("ID"), 0));
    m_dbtvEstaciones->setFocus();
}

bool TFrmInicio::Localizar(int id)
{
    for (int i = 0; i < int(m_filas.size()); ++i)
        if (m_filas[size_t(i)].ID == id) {
            m_dbtvEstaciones->selectRow(i);
            m_dbtvEstaciones->setCurrentCell(i, 0);
            return true;
        }
    return false;
}

int TFrmInicio::NumeroDeFilas() const
{
    return int(m_filas.size());
}

int TFrmInicio::IDActual() const
{
    const int r = m_dbtvEstaciones->currentRow();
    return r >= 0 && r < int(m_filas.size()) ? m_filas[size_t(r)].ID : 0;
}

QString TFrmInicio::Valor(const QString& campo) const
{
    const int r = m_dbtvEstaciones->currentRow();
    if (r < 0 || r >= int(m_filas.size()))
        return {};
    const TFila& f = m_filas[size_t(r)];
    if (campo == QLatin1String("Siglas"))
        return f.Siglas;
    if (campo == QLatin1String("BD"))
        return f.BD;
    return f.Computadora;
}

QString TFrmInicio::Computadora() const
{
    return Valor(QStringLiteral("Computadora"));
}
QString TFrmInicio::BD() const
{
    return Valor(QStringLiteral("BD"));
}
QString TFrmInicio::Siglas() const
{
    return Valor(QStringLiteral("Siglas"));
}

void TFrmInicio::ActualizarListaDeSiglas()
{
    SiglasUDPID = ListaDeSiglas(m_catalogo);
}

void TFrmInicio::MostrarAvance(int posicion, int maximo)
{
    m_gProgress->setMaximum(maximo);
    m_gProgress->setValue(posicion);
    QApplication::processEvents();
}

void TFrmInicio::AgregarEstacion()
{
    if (!m_edicion)
        return;
    const int id = TFrmEstacion::NewItem(this, m_catalogo);
    if (id != -1) {
        AbrirLista();
        Localizar(id);
    }
    ActualizarListaDeSiglas();
}

void TFrmInicio::EditarEstacion()
{
    if (!m_edicion || m_filas.empty())
        return;
    const int id = IDActual();
    if (TFrmEstacion::EditItem(this, m_catalogo, id)) {
        AbrirLista();
        Localizar(id);
    }
    ActualizarListaDeSiglas();
}

void TFrmInicio::actEntrarExecute()
{
    if (m_filas.empty()) {
        MostrarInformacion(QStringLiteral("No hay estaciones registradas. Agregue una estación con "
                                          "el botón \"Agregar estación\"."));
        return;
    }
    const int r = std::max(0, m_dbtvEstaciones->currentRow());
    const TFila fila = m_filas[size_t(r)];
    {
        TRegistro reg(LlaveUltimaSeleccion());
        reg.Escribir(QStringLiteral("ID"), fila.ID);
        reg.Sincronizar();
    }
    m_btnAceptar->setEnabled(false);
    if (RequiereAvisoSemanal(fila.LastBackup, QDateTime::currentDateTime()))
        MostrarAdvertencia(AvisoRespaldoSemanal());
    const TRespaldoAutomatico automatico = LeerRespaldoAutomatico(fila.Siglas);
    if (automatico.Activo) {
        QDir().mkpath(automatico.Ruta);
        m_lblStatus->setText(QStringLiteral("Respaldando datos..."));
        QApplication::processEvents();
        const QDate hoy = QDate::currentDate();
        // The automatic backup's result is not reported: entering goes on whatever it gives.
        RespaldosInicio().Respaldar(fila.Computadora, fila.BD,
                                    ArchivoRespaldoAutomatico(automatico.Ruta, fila.Siglas, hoy),
                                    true, true);
        BorrarRespaldosViejos(automatico.Ruta, hoy);
        m_lblStatus->clear();
    }
    ReiniciarVersionDB();
    m_btnAceptar->setEnabled(true);
    done(mrOk);
}

void TFrmInicio::btnRespaldarClick()
{
    if (m_filas.empty())
        return;
    const int r = std::max(0, m_dbtvEstaciones->currentRow());
    const TFila fila = m_filas[size_t(r)];
    const QString archivo = Dialogos().ElegirArchivoGuardar(
        QStringLiteral("Guardar respaldo..."),
        QDir::home().filePath(NombreRespaldoManual(fila.BD, QDate::currentDate())),
        QStringLiteral("Archivos de respaldo ZEL (*.qb7)"));
    if (archivo.isEmpty())
        return;
    const QString carpeta = QFileInfo(archivo).absolutePath();
    if (!QDir(carpeta).exists()) {
        if (!Confirmar(QStringLiteral("El directorio no existe, ¿desea crearlo?"))) {
            MostrarError(
                QStringLiteral("No fué posible realizar el respaldo, el directorio no existe."));
            return;
        }
        QDir().mkpath(carpeta);
    }
    bool exito = false;
    {
        TGuardaCursorEspera cursor;
        exito = RespaldosInicio().Respaldar(fila.Computadora, fila.BD, archivo, true, true);
    }
    if (exito) {
        ::EjecutarSQL(m_catalogo,
                      QStringLiteral("UPDATE Estaciones SET LastBackup = NOW() WHERE ID = ") +
                          QString::number(fila.ID));
        AbrirLista();
        Localizar(fila.ID);
        MostrarInformacion(QStringLiteral("El respaldo fué realizado exitosamente."));
    } else {
        MostrarError(
            QStringLiteral("Ocurrio un problema el realizar el respaldo, intente de nuevo."));
    }
}

void TFrmInicio::btnRestaurarClick()
{
    if (m_filas.empty())
        return;
    const int r = std::max(0, m_dbtvEstaciones->currentRow());
    const TFila fila = m_filas[size_t(r)];
    if (Dialogos().Mensaje(
            QStringLiteral("ATENCIÓN!\r\n\r\nAl restaurar información, se perderá toda la "
                           "información \r\nactualmente guardada en la base de datos, y al "
                           "termimar el sistema se cerrará.\r\n\r\n¿Desea continuar?"),
            TTipoMensaje::Advertencia, mbYesNo) != mrYes)
        return;
    const QString archivo =
        Dialogos().ElegirArchivoAbrir(QStringLiteral("Restaurar respaldo..."), QDir::homePath(),
                                      QStringLiteral("Respaldos ZEL v3 (*.q3b *.qb7)"));
    if (archivo.isEmpty())
        return;
    if (!QFileInfo::exists(archivo)) {
        MostrarError(QStringLiteral("No fué posible restaurar el respaldo, el archivo no existe."));
        return;
    }
    if (!EsArchivoDeRespaldo(archivo))
        return;
    // Only a user of that broadcaster who may handle backups restores it.
    QString login, password;
    if (!Dialogos().PedirTexto(QStringLiteral("Restaurar respaldo..."),
                               QStringLiteral("Usuario de ") + fila.Siglas +
                                   QStringLiteral(" con permiso de respaldos:"),
                               login) ||
        !Dialogos().PedirContrasena(QStringLiteral("Restaurar respaldo..."),
                                    QStringLiteral("Contraseña:"), password))
        return;
    if (!UsuarioPuedeRestaurar(fila.Computadora, fila.BD, login, password)) {
        MostrarError(QStringLiteral("El usuario o la contraseña no son correctos, o el usuario no "
                                    "tiene permiso de realizar respaldos."));
        return;
    }
    m_gProgress->show();
    m_lblStatus->setText(QStringLiteral("Restaurando Datos"));
    QApplication::processEvents();
    const bool exito = RespaldosInicio().Restaurar(
        fila.Computadora, fila.BD, archivo,
        [this](int posicion, int maximo) { MostrarAvance(posicion, maximo); });
    m_gProgress->hide();
    m_lblStatus->clear();
    if (!exito) {
        MostrarError(QStringLiteral("No fué posible restaurar el respaldo."));
        return;
    }
    MostrarInformacion(QStringLiteral("El respaldo fué restaurado."));
    done(mrAbort); // the program closes, as the confirmation said
}
