#include "InicioFrm.h"

#include "BaseVariables.h"
#include "CoolPanel.h"
#include "EstacionFrm.h"
#include "FormasZEL.h"
#include "InicioZEL.h"
#include "RevisaDBMySQL.h"
#include "TGrid.h"
#include "TModeloGrid.h"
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
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
QString LlaveUltimaSeleccion()
{
    return ClaveRegistroConfiguracion() + QStringLiteral("\\LASTSELECTED");
}

// The "Respaldo" cell: "N/A" when there is none, in the colour of the backup's age.
class TDelegadoRespaldo : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opcion, const QModelIndex& indice) const override;
};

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
void TDelegadoRespaldo::initStyleOption(QStyleOptionViewItem* opcion,
                                        const QModelIndex& indice) const
{
    QStyledItemDelegate::initStyleOption(opcion, indice);
    if (indice.data(RolesGrid::EsGrupo).toBool())
        return;
    const QDateTime ultimo = FechaHoraDeValorGrid(indice.data(RolesGrid::Valor));
    opcion->text = TextoDeRespaldo(ultimo);
    const QColor color = ColorQt(ColorDeEstado(EstadoDeRespaldo(ultimo, QDate::currentDate())));
    opcion->palette.setColor(QPalette::Text, color);
    opcion->palette.setColor(QPalette::HighlightedText, color);
    opcion->font.setBold(true);
}

TColumnaGrid Columna(const char* campo, const char* titulo, TTipoColumna tipo, int ancho)
{
    TColumnaGrid c;
    c.Campo = QString::fromUtf8(campo);
    c.Titulo = QString::fromUtf8(titulo);
    c.Tipo = tipo;
    c.Ancho = ancho;
    return c;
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

    m_qryEstaciones = new TTSMZQuery(nullptr, this);
    m_qryEstaciones->SetName(QStringLiteral("qryEstaciones"));
    m_qryEstaciones->SetSQL(SQLEstaciones());
    m_dbtvEstaciones = new TGrid(pnlMain());
    m_dbtvEstaciones->setObjectName(QStringLiteral("dbtvEstaciones"));
    m_dbtvEstaciones->SetNombreVista(QStringLiteral("tvEstaciones"));
    m_dbtvEstaciones->SetDataset(m_qryEstaciones);
    m_dbtvEstaciones->SetSoloLectura(true);
    m_dbtvEstaciones->SetColumnas(
        {Columna("Siglas", "Siglas", TTipoColumna::Texto, 90),
         Columna("Nombre", "Nombre", TTipoColumna::Texto, 230),
         Columna("Computadora", "Computadora", TTipoColumna::Texto, 130),
         Columna("LastBackup", "Respaldo", TTipoColumna::FechaHora, 140)});
    m_dbtvEstaciones->Vista()->setItemDelegateForColumn(
        m_dbtvEstaciones->ColumnaDeCampo(QStringLiteral("LastBackup")),
        new TDelegadoRespaldo(m_dbtvEstaciones));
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
    m_dbtvEstaciones->Vista()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_dbtvEstaciones->Vista(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) {
                if (m_edicion && NumeroDeFilas() > 0)
                    m_pmEstaciones->exec(m_dbtvEstaciones->Vista()->viewport()->mapToGlobal(p));
            });
    connect(m_dbtvEstaciones, &TGrid::Activado, this, [this](int) { m_actEntrar->trigger(); });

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
    const int actual = IDActual();
    if (m_qryEstaciones->Active())
        m_qryEstaciones->Close();
    m_qryEstaciones->Open();
    const QDate hoy = QDate::currentDate();
    for (m_qryEstaciones->First(); !m_qryEstaciones->Eof(); m_qryEstaciones->Next()) {
        const TField lb = m_qryEstaciones->FieldByName(QStringLiteral("LastBackup"));
        const TColor color =
            ColorDeEstado(EstadoDeRespaldo(lb.IsNull() ? QDateTime() : lb.AsDateTime(), hoy));
        PintarBotonRespaldar(int(color & 0xFF), ColorQt(color));
    }
    m_qryEstaciones->First();
    if (!Localizar(actual))
        m_dbtvEstaciones->SeleccionarFilaDelCursor();
}

TFrmInicio::TFila TFrmInicio::FilaElegida() const
{
    TFila f;
    if (!FilaActual())
        return f;
    f.ID = m_qryEstaciones->FieldByName(QStringLiteral("ID")).AsInteger();
    f.Siglas = m_qryEstaciones->FieldByName(QStringLiteral("Siglas")).AsString();
    f.Computadora = m_qryEstaciones->FieldByName(QStringLiteral("Computadora")).AsString();
    f.BD = m_qryEstaciones->FieldByName(QStringLiteral("BD")).AsString();
    const TField lb = m_qryEstaciones->FieldByName(QStringLiteral("LastBackup"));
    if (!lb.IsNull())
        f.LastBackup = lb.AsDateTime();
    return f;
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
    if (!m_qryEstaciones->Active() || !m_qryEstaciones->Locate(QStringLiteral("ID"), id))
        return false;
    m_dbtvEstaciones->SeleccionarFilaDelCursor();
    return true;
}

int TFrmInicio::NumeroDeFilas() const
{
    return m_qryEstaciones->Active() ? m_qryEstaciones->RecordCount() : 0;
}

bool TFrmInicio::FilaActual() const
{
    if (NumeroDeFilas() == 0)
        return false;
    const int fila = m_dbtvEstaciones->FilaFuenteActual();
    if (fila >= 0 && m_qryEstaciones->RecNo() != fila + 1)
        m_qryEstaciones->SetRecNo(fila + 1);
    return m_qryEstaciones->RecNo() > 0;
}

int TFrmInicio::IDActual() const
{
    return FilaActual() ? m_qryEstaciones->FieldByName(QStringLiteral("ID")).AsInteger() : 0;
}

QString TFrmInicio::Valor(const QString& campo) const
{
    return FilaActual() ? m_qryEstaciones->FieldByName(campo).AsString() : QString();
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
    const int id = TFrmEstacion::NewItem(m_catalogo);
    if (id != -1) {
        AbrirLista();
        Localizar(id);
    }
    ActualizarListaDeSiglas();
}

void TFrmInicio::EditarEstacion()
{
    if (!m_edicion || NumeroDeFilas() == 0)
        return;
    const int id = IDActual();
    if (TFrmEstacion::EditItem(id, m_catalogo)) {
        AbrirLista();
        Localizar(id);
    }
    ActualizarListaDeSiglas();
}

void TFrmInicio::actEntrarExecute()
{
    if (!FilaActual()) {
        MostrarInformacion(QStringLiteral("No hay estaciones registradas. Agregue una estación con "
                                          "el botón \"Agregar estación\"."));
        return;
    }
    const TFila fila = FilaElegida();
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
    if (!FilaActual())
        return;
    const TFila fila = FilaElegida();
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
    if (!FilaActual())
        return;
    const TFila fila = FilaElegida();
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
        ContextoDeAvance([this](int posicion, int maximo) { MostrarAvance(posicion, maximo); }));
    m_gProgress->hide();
    m_lblStatus->clear();
    if (!exito) {
        MostrarError(QStringLiteral("No fué posible restaurar el respaldo."));
        return;
    }
    MostrarInformacion(QStringLiteral("El respaldo fué restaurado."));
    done(mrAbort); // the program closes, as the confirmation said
}
