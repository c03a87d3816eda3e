#include "EditaProgramacionFrm.h"

#include "ControlesVentana.h"
#include "ListaDatos.h"
#include "TGrid.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZELUtils.h"
#include "ZELdm.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmRegistro.h"
#include "tsmUtils.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kVariosSeleccionados =
    QStringLiteral("Esta operación no puede realizarse con varios eventos seleccionados");

int CancionPorClave(QWidget*, const TFilaDia*, const QDate&)
{
    QString clave;
    if (!Dialogos().PedirTexto(QStringLiteral("Seleccione la canción"),
                               QStringLiteral("Clave de la canción:"), clave) ||
        clave.trimmed().isEmpty())
        return -1;
    const QVariant id =
        ObtenerValorSQL(dmZEL->dbZEL(), QStringLiteral("SELECT ID FROM audio WHERE Clave = ") +
                                            TextoSQL(clave.trimmed()) + QStringLiteral(" LIMIT 1"));
    if (!id.isValid() || id.isNull()) {
        MostrarError(QStringLiteral("No existe la canción con clave ") + clave.trimmed());
        return -1;
    }
    return id.toInt();
}

} // namespace

TSelectoresEdicionDia& SelectoresEdicionDia()
{
    static TSelectoresEdicionDia s = [] {
        TSelectoresEdicionDia d;
        d.cancion = CancionPorClave;
        d.comando = [](QWidget*, QString& comando, QString& parametro) {
            parametro.clear();
            return Dialogos().PedirTexto(QStringLiteral("Insertar comando"),
                                         QStringLiteral("Comando:"), comando) &&
                   !comando.trimmed().isEmpty();
        };
        d.texto = [](QWidget*, QString& texto, double& duracion) {
            duracion = 0;
            return Dialogos().PedirTexto(QStringLiteral("Insertar comando personalizado"),
                                         QStringLiteral("Texto:"), texto) &&
                   !texto.trimmed().isEmpty();
        };
        d.guiaComercial = PedirOpcionesGuiaComercial;
        return d;
    }();
    return s;
}

bool PedirOpcionesGuiaComercial(QWidget* padre, TOpcionesGuiaComercial& opciones)
{
    TRegistro registro(ClaveRegistroConfiguracion() + QStringLiteral("\\IMPORTARKS2"));
    QDialog d(padre);
    d.setObjectName(QStringLiteral("FrmImportarGuiaComercial"));
    d.setWindowTitle(QStringLiteral("Importar guia comercial ..."));
    auto* capa = new QFormLayout(&d);
    auto* archivo = new QLineEdit(&d);
    archivo->setObjectName(QStringLiteral("edFileName"));
    archivo->setReadOnly(true);
    auto* buscar = new QPushButton(QStringLiteral("..."), &d);
    auto* filaArchivo = new QHBoxLayout;
    filaArchivo->addWidget(archivo);
    filaArchivo->addWidget(buscar);
    auto* lblArchivo = new QLabel(QStringLiteral("&Archivo de la guia comercial:"), &d);
    lblArchivo->setBuddy(archivo);
    capa->addRow(lblArchivo, filaArchivo);
    auto* duracion = new QSpinBox(&d);
    duracion->setObjectName(QStringLiteral("seDuracionPromedioSegundos"));
    duracion->setRange(0, 1000000);
    duracion->setValue(registro.LeerEntero(QStringLiteral("DURACIONPROMEDIOSPOTS"), 30));
    auto* lblDuracion =
        new QLabel(QStringLiteral("&Duración promedio de los spots en segundos:"), &d);
    lblDuracion->setBuddy(duracion);
    capa->addRow(lblDuracion, duracion);
    auto* porReloj = new QRadioButton(QStringLiteral("Cargar cortes por hora progamada"), &d);
    porReloj->setObjectName(QStringLiteral("rbPorReloj"));
    auto* porComando =
        new QRadioButton(QStringLiteral("Cargar cortes por comando @COMERCIALES"), &d);
    porComando->setObjectName(QStringLiteral("rbPorComando"));
    const bool reloj = registro.LeerBooleano(QStringLiteral("PORRELOJ"), true);
    (reloj ? porReloj : porComando)->setChecked(true);
    capa->addRow(porReloj);
    capa->addRow(porComando);
    auto* borrar =
        new QCheckBox(QStringLiteral("Borrar cortes existentes antes de importar la guia"), &d);
    borrar->setObjectName(QStringLiteral("chkBorrarCortes"));
    borrar->setChecked(reloj);
    capa->addRow(borrar);
    auto* etiqueta =
        new QCheckBox(QStringLiteral("Incluir etiqueta de corte en la programación"), &d);
    etiqueta->setObjectName(QStringLiteral("chkEtiquetaCorte"));
    etiqueta->setChecked(true);
    capa->addRow(etiqueta);
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    capa->addRow(botones);
    const QString carpeta =
        registro.LeerTexto(QStringLiteral("ULTIMARUTAKS2"), QCoreApplication::applicationDirPath());
    QObject::connect(buscar, &QPushButton::clicked, &d, [&] {
        const QString elegido = Dialogos().ElegirArchivoAbrir(
            QStringLiteral("Seleccionar Archivo"), carpeta,
            QStringLiteral("Todas las guias (*.ks2 *.log);;Guias comerciales (*.ks2);;Guias "
                           "Cortaplan (*.log)"));
        if (elegido.isEmpty())
            return;
        archivo->setText(elegido);
        etiqueta->setChecked(QFileInfo(elegido).suffix().toUpper() == QLatin1String("KS2"));
    });
    QObject::connect(botones, &QDialogButtonBox::accepted, &d, [&] {
        if (!QFileInfo::exists(archivo->text())) {
            MostrarError(QStringLiteral("No existe el archvio de la guía."));
            return;
        }
        d.accept();
    });
    QObject::connect(botones, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    archivo->setText(opciones.Archivo);
    if (d.exec() != QDialog::Accepted)
        return false;
    opciones.Archivo = archivo->text();
    opciones.PorReloj = porReloj->isChecked();
    opciones.DuracionPromedio = duracion->value();
    opciones.BorrarCortes = borrar->isChecked();
    opciones.EtiquetaCorte = etiqueta->isChecked();
    registro.Escribir(QStringLiteral("ULTIMARUTAKS2"), QFileInfo(opciones.Archivo).absolutePath());
    registro.Escribir(QStringLiteral("PORRELOJ"), opciones.PorReloj);
    registro.Escribir(QStringLiteral("DURACIONPROMEDIOSPOTS"), opciones.DuracionPromedio);
    return true;
}

TfrmEditaProgramacion::TfrmEditaProgramacion(QWidget* owner)
    : TFrmBtnPanel(owner)
{
    setObjectName(QStringLiteral("frmEditaProgramacion"));
    resize(1200, 750);
    auto* capa = new QVBoxLayout(pnlMain());
    m_lblSeleccion = new QLabel(pnlMain());
    m_lblSeleccion->setObjectName(QStringLiteral("lblSeleccion"));
    capa->addWidget(m_lblSeleccion);
    m_lista =
        new TListaDatos(pnlMain(), QStringLiteral("cxGrid1"), QStringLiteral("dbtvProgramacion"),
                        QStringLiteral("qryProgramacion"), QString());
    TGrid* g = m_lista->Grid();
    g->SetColumnas({
        NuevaColumna(QStringLiteral("hora"), QStringLiteral("Hora"), TTipoColumna::Entero, 40),
        NuevaColumna(QStringLiteral("Imagen"), QStringLiteral("Imagen"), TTipoColumna::Texto, 90),
        NuevaColumna(QStringLiteral("Clave"), QStringLiteral("Clave"), TTipoColumna::Texto, 110),
        NuevaColumna(QStringLiteral("Titulo"), QStringLiteral("Descripción"), TTipoColumna::Texto,
                     220),
        NuevaColumna(QStringLiteral("Interprete"), QStringLiteral("Intérprete"),
                     TTipoColumna::Texto, 180),
        NuevaColumna(QStringLiteral("Evento"), QStringLiteral("Evento"), TTipoColumna::Texto, 160),
        NuevaColumna(QStringLiteral("Duracion"), QStringLiteral("Duración"), TTipoColumna::Hora,
                     70),
        NuevaColumna(QStringLiteral("Ritmo"), QStringLiteral("Ritmo"), TTipoColumna::Entero, 45),
        NuevaColumna(QStringLiteral("Genero"), QStringLiteral("Genero"), TTipoColumna::Texto, 80),
        NuevaColumna(QStringLiteral("CodigosSonoros"), QStringLiteral("Códigos sonoros"),
                     TTipoColumna::Texto, 100),
        NuevaColumna(QStringLiteral("Categorias"), QStringLiteral("Categorias"),
                     TTipoColumna::Texto, 100),
        NuevaColumna(QStringLiteral("AlAire"), QStringLiteral("Al aire (aprox.)"),
                     TTipoColumna::Hora, 80),
        NuevaColumna(QStringLiteral("FechaHoraTransmitido"), QStringLiteral("Transmitido"),
                     TTipoColumna::FechaHora, 120),
        NuevaColumna(QStringLiteral("EsLigado"), QStringLiteral("Ligado"), TTipoColumna::Casilla,
                     45),
        NuevaColumna(QStringLiteral("DuracionAlAire"), QStringLiteral("DuracionAlAire"),
                     TTipoColumna::Hora, 70)
            .Oculta(),
        NuevaColumna(QStringLiteral("ID"), QStringLiteral("ID"), TTipoColumna::Entero, 50).Oculta(),
        NuevaColumna(QStringLiteral("posicion"), QStringLiteral("Posicion"), TTipoColumna::Entero,
                     50)
            .Oculta(),
    });
    g->OrdenarPor({{QStringLiteral("hora"), Qt::AscendingOrder},
                   {QStringLiteral("posicion"), Qt::AscendingOrder}});
    g->Vista()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    capa->addWidget(m_lista);

    auto* aceptar = Accion(QStringLiteral("actAceptar"), QStringLiteral("Aceptar"), {}, [this] {
        m_sesion->Aceptar();
        m_cerrando = true;
        done(mrOk);
        return qint64(0);
    });
    auto* cancelar = Accion(QStringLiteral("actCancelar"), QStringLiteral("Cancelar"), {}, [this] {
        close();
        return qint64(0);
    });
    Accion(QStringLiteral("actCambiarCancion"), QStringLiteral("Cambiar canción"),
           QKeySequence(Qt::Key_C), [this]() -> qint64 {
               const TFilaDia* f = m_sesion->Fila(Foco());
               if (!f || !UnSolo())
                   return 0;
               const int id = SelectoresEdicionDia().cancion(this, f, m_sesion->Fecha());
               return id > 0 ? m_sesion->CambiarCancion(f->ID, id) : 0;
           });
    Accion(QStringLiteral("actInsertarCancion"), QStringLiteral("Insertar canción"),
           QKeySequence(Qt::Key_I), [this]() -> qint64 {
               if (!UnSolo())
                   return 0;
               const int id = SelectoresEdicionDia().cancion(this, nullptr, m_sesion->Fecha());
               return id > 0 ? m_sesion->InsertarCancion(Foco(), id) : 0;
           });
    Accion(QStringLiteral("actInsertarComandoPersonalizado"),
           QStringLiteral("Insertar comando personalizado"), QKeySequence(Qt::Key_T),
           [this]() -> qint64 {
               QString texto;
               double duracion = 0;
               if (!UnSolo() || !SelectoresEdicionDia().texto(this, texto, duracion))
                   return 0;
               return m_sesion->InsertarTexto(Foco(), texto, duracion);
           });
    Accion(QStringLiteral("actInsertarKestro"), QStringLiteral("Insertar audio de Kestro"), {},
           [this]() -> qint64 {
               QString clave, titulo, interprete;
               int duracion = 0;
               if (!UnSolo() || !SelectoresEdicionDia().kestro ||
                   !SelectoresEdicionDia().kestro(this, clave, titulo, interprete, duracion))
                   return 0;
               return m_sesion->InsertarKestro(Foco(), clave, titulo, interprete, duracion);
           });
    Accion(QStringLiteral("actInsertarComando"), QStringLiteral("Insertar comando de Kestro"), {},
           [this]() -> qint64 {
               QString comando, parametro;
               if (!UnSolo() || !SelectoresEdicionDia().comando(this, comando, parametro))
                   return 0;
               return m_sesion->InsertarComando(Foco(), comando, parametro);
           });
    Accion(QStringLiteral("actIntercambiar"), QStringLiteral("Intercambiar canción (K)"),
           QKeySequence(Qt::Key_K), [this]() -> qint64 {
               if (!UnSolo())
                   return 0;
               const qint64 r = m_sesion->Intercambiar(Foco());
               ActualizarSeleccion();
               return r;
           });
    Accion(QStringLiteral("actQuitar"), QStringLiteral("Quitar"), QKeySequence(Qt::Key_Delete),
           [this]() -> qint64 {
               if (!Confirmar(QStringLiteral("¿Esta seguro que desea quitar el renglón señalado?")))
                   return 0;
               return m_sesion->Quitar(Seleccionados(), Foco());
           });
    Accion(QStringLiteral("actCopyRecord"), QStringLiteral("Copiar evento actual"),
           QKeySequence(QStringLiteral("Ctrl+C")), [this]() -> qint64 {
               if (UnSolo())
                   m_sesion->Copiar(Foco());
               return 0;
           });
    Accion(QStringLiteral("actCutRecord"), QStringLiteral("Cortar evento actual"),
           QKeySequence(QStringLiteral("Ctrl+X")),
           [this]() -> qint64 { return UnSolo() ? m_sesion->Cortar(Foco()) : 0; });
    Accion(QStringLiteral("actPasteRecord"), QStringLiteral("Pegar evento copiado"),
           QKeySequence(QStringLiteral("Ctrl+V")),
           [this]() -> qint64 { return UnSolo() ? m_sesion->Pegar(Foco()) : 0; });
    Accion(
        QStringLiteral("actLigarBloque"), QStringLiteral("Ligar bloque"), {},
        [this] { return m_sesion->LigarBloque(Seleccionados()); },
        [this] { return m_sesion && m_sesion->PuedeLigar(Seleccionados()); });
    Accion(
        QStringLiteral("actDesligarBloque"), QStringLiteral("Desligar bloque"), {},
        [this] { return m_sesion->DesligarBloque(Foco()); },
        [this] { return m_sesion && m_sesion->PuedeDesligar(Seleccionados()); });
    Accion(QStringLiteral("actIrAPisadorHuerfano"),
           QStringLiteral("Ir a siguiente pisador huérfano"), {}, [this] {
               const qint64 id = m_sesion->SiguientePisadorHuerfano(Foco());
               if (id > 0)
                   m_lista->Localizar(int(id));
               return qint64(0);
           });
    Accion(QStringLiteral("actEditarMezcla"), QStringLiteral("Editar mezcla con audios siguientes"),
           {}, [this]() -> qint64 {
               if (!UnSolo())
                   return 0;
               const qint64 foco = Foco();
               const QString errores = m_sesion->EditarMezcla(foco, SelectoresEdicionDia().mezcla);
               if (!errores.isEmpty())
                   Dialogos().MostrarTexto(QStringLiteral("Ver errores..."),
                                           QStringLiteral("Se produjeron los siguientes errores:"),
                                           errores, false);
               return foco;
           });
    Accion(QStringLiteral("actImportarGuiaComercial"), QStringLiteral("Importar guia comercial"),
           {}, [this]() -> qint64 {
               TOpcionesGuiaComercial o;
               if (SelectoresEdicionDia().guiaComercial(this, o))
                   m_sesion->ImportarGuiaComercial(o);
               return -1;
           });
    Accion(QStringLiteral("actEliminarComerciales"),
           QStringLiteral("Eliminar comerciales de la programación"), {}, [this] {
               m_sesion->EliminarComerciales();
               return qint64(-1);
           });
    Accion(QStringLiteral("actReemplazarCortes"), QStringLiteral("Reemplazar cortes por comando"),
           {}, [this] {
               m_sesion->ReemplazarCortesPorComandos();
               return qint64(-1);
           });
    auto* expandir =
        NuevaAccion(this, QStringLiteral("actExpandir"), QStringLiteral("Expandir todo"));
    expandir->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
    connect(expandir, &QAction::triggered, this, [g] { g->ExpandirTodo(); });
    auto* contraer =
        NuevaAccion(this, QStringLiteral("actContraer"), QStringLiteral("Contraer todo"));
    contraer->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Minus));
    connect(contraer, &QAction::triggered, this, [g] { g->ContraerTodo(); });
    m_lista->AgregarAlMenu(expandir);
    m_lista->AgregarAlMenu(contraer);
    CapaBotones()->addStretch();
    CapaBotones()->addWidget(m_lista->Boton(pnlBotones(), QStringLiteral("btnAceptar"), aceptar));
    CapaBotones()->addWidget(m_lista->Boton(pnlBotones(), QStringLiteral("btnCancelar"), cancelar));
    connect(g, &TGrid::FilaActualCambiada, this, [this] { m_lista->ActualizarAcciones(); });
}

TfrmEditaProgramacion::~TfrmEditaProgramacion() = default;

QAction* TfrmEditaProgramacion::Accion(const QString& nombre, const QString& caption,
                                       const QKeySequence& tecla, std::function<qint64()> hacer,
                                       std::function<bool()> permitida)
{
    QAction* a = m_lista->AgregarAccion(
        this, nombre, caption,
        [this, hacer] {
            if (!m_sesion)
                return;
            try {
                const qint64 foco = hacer();
                if (!m_cerrando && foco != 0)
                    RecargarProgramacion(foco);
            } catch (const std::exception& e) {
                MostrarError(MensajeDeExcepcion(e));
                RecargarProgramacion(-1);
            }
        },
        std::move(permitida));
    if (!tecla.isEmpty())
        a->setShortcut(tecla);
    if (nombre != QLatin1String("actAceptar") && nombre != QLatin1String("actCancelar"))
        m_lista->AgregarAlMenu(a);
    return a;
}

bool TfrmEditaProgramacion::UnSolo()
{
    if (Seleccionados().size() <= 1)
        return true;
    MostrarError(kVariosSeleccionados);
    return false;
}

QList<qint64> TfrmEditaProgramacion::Seleccionados() const
{
    QList<qint64> r;
    QTreeView* v = m_lista->Grid()->Vista();
    const int columna = m_lista->Grid()->ColumnaDeCampo(QStringLiteral("ID"));
    if (v->selectionModel())
        for (const QModelIndex& i : v->selectionModel()->selectedRows()) {
            bool ok = false;
            const qint64 id = i.siblingAtColumn(columna).data(Qt::EditRole).toLongLong(&ok);
            if (ok && id > 0 && !r.contains(id))
                r << id;
        }
    if (r.isEmpty() && m_lista->FilaActual())
        r << Foco();
    return r;
}

qint64 TfrmEditaProgramacion::Foco() const
{
    return m_lista->IDActual(-1);
}

void TfrmEditaProgramacion::ActualizarSeleccion()
{
    const TSeleccionIntercambio& s = SeleccionIntercambio();
    m_lblSeleccion->setText(s.Seleccionado
                                ? QStringLiteral("Seleccionado para intercambiar: \r\n") +
                                      s.Interprete + QStringLiteral(" / ") + s.Titulo
                                : QString());
}

void TfrmEditaProgramacion::RecargarProgramacion(qint64 id)
{
    const qint64 foco = id == -1 ? Foco() : id;
    m_sesion->Recargar();
    m_lista->Refrescar();
    m_lista->Grid()->ExpandirTodo();
    if (foco > 0)
        m_lista->Localizar(int(foco));
    m_lista->ActualizarAcciones();
}

void TfrmEditaProgramacion::EditarFecha(const QDate& dia)
{
    TContextoTrabajo contexto;
    contexto.identidad = dmZEL->IdentidadActual();
    m_sesion = std::make_unique<TEdicionDia>(*dmZEL, dmZEL->dbZEL(), dia, Dialogos(), contexto);
    m_sesion->Abrir();
    setWindowTitle(EstacionActual + QStringLiteral(" - Editando la programación del dia: ") +
                   dia.toString(FormatSettings().ShortDateFormat));
    m_lista->Consulta()->SetConnection(dmZEL->dbZEL());
    m_lista->Consulta()->SetSQL(m_sesion->SQLGrid());
    m_lista->Refrescar();
    m_lista->Grid()->AgruparColumna(QStringLiteral("hora"));
    m_lista->Grid()->AgregarSumario(QStringLiteral("DuracionAlAire"), TSumario::Suma,
                                    QStringLiteral("%1"), [](const QVariant& v) {
                                        const int segundos = int(SegundosDeTiempoSQL(v.toString()));
                                        return TEdicionDia::PieDeHora(segundos, false);
                                    });
    m_lista->Grid()->ExpandirTodo();
    ActualizarSeleccion();
}

bool TfrmEditaProgramacion::Editar(QWidget* padre, const QDate& dia)
{
    std::unique_ptr<TfrmEditaProgramacion> f(Crear<TfrmEditaProgramacion>(padre));
    try {
        f->EditarFecha(dia);
    } catch (const std::exception& e) {
        MostrarError(MensajeDeExcepcion(e));
        return false;
    }
    return f->exec() == mrOk;
}

void TfrmEditaProgramacion::closeEvent(QCloseEvent* evento)
{
    if (m_cerrando || !m_sesion || m_sesion->Terminado()) {
        TFrmBtnPanel::closeEvent(evento);
        return;
    }
    try {
        if (!m_sesion->Cancelar(true)) {
            evento->ignore();
            return;
        }
    } catch (const std::exception& e) {
        MostrarError(MensajeDeExcepcion(e));
        evento->ignore();
        return;
    }
    m_cerrando = true;
    setResult(mrCancel);
    TFrmBtnPanel::closeEvent(evento);
}
