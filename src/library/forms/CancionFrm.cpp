/*
 * Edits one song: the item form gets a general-data page, a validity-and-hours page, a history
 * page and an automation page, and a preview player measures the intro, cue, talk-over and fade
 * points of the song's files. The form never holds song data itself: `m_cancion` points into the
 * flow made in `FormCreate`, so every handler relies on that step having run. Bound fields travel
 * through `Enlace()` (`Tomar` writes editors to the row, `Leer` reads it back), while hours,
 * validity, playout tab, language and label are pushed by `MostrarTodo` and pulled by
 * `LeerControles`. While `m_cargando` is set the change handlers do not write what is being shown
 * back into the song. Player callbacks and `eventFilter` feed the transport buttons, the cue found
 * and the click markers back into the same state.
 */
#include "CancionFrm.h"

#include "AgregarInterpreteACancionFrm.h"
#include "ArtistasZEL.h"
#include "CancionZEL.h"
#include "CategoriaDeCancionFrm.h"
#include "ColumnasComunes.h"
#include "ControlesVentana.h"
#include "DisqueraFrm.h"
#include "DisquerasZEL.h"
#include "EnlaceDatos.h"
#include "EstructuraBDZel.h"
#include "FraHistoria.h"
#include "ListasBiblioteca.h"
#include "SeleccionarCodigoSonoroFrm.h"
#include "TGrid.h"
#include "TModeloGrid.h"
#include "TrabajoVentana.h"
#include "TsmAudioProgress.h"
#include "TsmDBUtils.h"
#include "TsmDXPlayer.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "ZELUtils.h"
#include "tsmDialogos.h"
#include "tsmUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QSyntaxHighlighter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Colour of the single marker that a click on the progress display leaves while the file is not
// playing.
const QColor kColorMarcador(128, 0, 128); // 8388736 as blue-green-red

// The placeholders offered by the automation page's context menu, built once on the first call
// because the list is a function-local static.
const QStringList& Comodines()
{
    static const QStringList c{"%FECHA%",
                               "%FECHA_SIGUIENTE%",
                               "%SIGLAS%",
                               "%HORA%",
                               "%EVENTO%",
                               "%GUID%",
                               "%COMA_GUID%",
                               "%DURACION_ACUMULADA%",
                               "%DURACION_ACUMULADA_POR_HORA%",
                               "%INTERPRETE%",
                               "%TITULO%",
                               "%DURACION%"};
    return c;
}

// The automation text in black, the placeholders that the guide expands in blue.
class TResaltadorVariables : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    // For each command string, every occurrence in the block is coloured; the search resumes at i
    // + 1, so overlapping occurrences are found too. The list is static, so it is read from
    // `ComandosDeGuiaEnConjunto(cgEvento)` only at the first block highlighted.
    void highlightBlock(const QString& texto) override
    {
        QTextCharFormat azul;
        azul.setForeground(Qt::blue);
        static const QStringList variables = ComandosDeGuiaEnConjunto(cgEvento);
        for (const QString& c : variables)
            for (qsizetype i = texto.indexOf(c); i >= 0; i = texto.indexOf(c, i + 1))
                setFormat(int(i), int(c.size()), azul);
    }
};

// Buttons are named so that code can find them with `findChild`. `setAutoDefault(false)` keeps a
// focused button from becoming the default button that Enter would press.
QPushButton* Boton(QWidget* padre, const QString& nombre, const QString& texto)
{
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(nombre);
    b->setAutoDefault(false);
    return b;
}

// A point of the file in seconds, kept in the file's column `columna`.
QDoubleSpinBox* Segundos(QWidget* padre, const QString& nombre, const QString& columna)
{
    // One decimal and a step of 0.1 s over 0–99999 are set first; the box is then passed through
    // `LimitarAColumna` with the range that `RangoDeColumnaZel` gives for that column of
    // AudioArchivos.
    auto* s = new QDoubleSpinBox(padre);
    s->setObjectName(nombre);
    s->setDecimals(1);
    s->setSingleStep(0.1);
    s->setRange(0, 99999);
    return LimitarAColumna(s, RangoDeColumnaZel(QStringLiteral("AudioArchivos"), columna));
}

// A combo box of the song's row; the binder fills it with its options.
QComboBox* Combo(QWidget* padre, const QString& nombre)
{
    auto* c = new QComboBox(padre);
    c->setObjectName(nombre);
    return c;
}

} // namespace

// The same class that the constructor hands to the item form.
const TClaseItem& TFrmCancion::Clase()
{
    return ClaseCancion();
}

// The player and the timer are children of the form, so Qt deletes them with it.
TFrmCancion::TFrmCancion(QWidget* owner)
    : TFrmItem(owner, ClaseCancion())
    , m_player(new TTsmDXPlayer(this))
    , m_tmrPisadaSample(new QTimer(this))
{
    setObjectName(QStringLiteral("FrmCancion"));
    // Fits a 1366×768 screen with its buttons.
    resize(1200, 680);
    // The form's own pages replace the plain "Datos generales" of the item form.
    auto* datos = CrearDatosGenerales();
    // `CrearDatosGenerales` must run before the player set-up below, because it is what creates
    // `m_progreso`, which `SetAudioProgress` and `SetPisadaDuration` use.
    CapaDatos()->addRow(datos);
    // Inserting at 1, then 2, then 3 places the three pages in that order right after the first
    // page.
    PageControl()->insertTab(1, CrearHorarios(), QStringLiteral("Vigencia y horarios permitidos"));
    m_tsHistoria = new QWidget;
    m_tsHistoria->setObjectName(QStringLiteral("tsHistoria"));
    auto* historia = new QVBoxLayout(m_tsHistoria);
    m_fraHistoria = new TFraHistoria(m_tsHistoria);
    m_fraHistoria->setObjectName(QStringLiteral("FraHistoria"));
    Nombrar(m_fraHistoria->dbtvHistoria()->Vista(), QStringLiteral("Historia de la canción"));
    historia->addWidget(m_fraHistoria);
    PageControl()->insertTab(2, m_tsHistoria, QStringLiteral("Historia"));
    // A saved song's last 15 scheduled days, read when the page is shown (a failure is shown).
    Conectar(PageControl(), &QTabWidget::currentChanged, this, [this](int pagina) {
        // A new song has no ID yet (below 1), so it has no history to read; `InitNewRecord` also
        // disables this page.
        if (PageControl()->widget(pagina) != m_tsHistoria || m_cancion->ID() < 1)
            return;
        SinFalla([this] {
            m_fraHistoria->MostrarCancion(m_cancion->ID(), 15,
                                          m_fraHistoria->Historia().UltimaFechaProgramada(
                                              m_cancion->ID(), QDate::currentDate()));
            m_fraHistoria->Cargar();
        });
    });
    PageControl()->insertTab(3, CrearAutomatizacion(), QStringLiteral("Automatizacion"));
    // The extra memo of the item form is bound to the row's `Info` column.
    Enlace().Enlazar(memExtra(), QStringLiteral("Info"));

    // Automatic cue and automatic waveform are off: the cue is searched only on request
    // (`AutoCue`), and the waveform is read by `CargarArchivoEnReproductor` only when the file has
    // none stored.
    m_player->SetDialogos(&Dialogos());
    m_player->SetAutoCue(false);
    m_player->CueLevel = 4000;
    m_player->DecodeFileName = false;
    m_player->SetVolume(100);
    m_player->SetLoop(false);
    m_player->AutoGetWave = false;
    m_player->SetFadeTimeMS(3000);
    m_player->ClearProgressItems = cpPosition | cpCode;
    // Index -1 here; `FormCreate` switches to index 0 when no sound device exists.
    m_player->SetAudioDeviceIndex(-1);
    m_player->SetAudioProgress(m_progreso);
    m_progreso->SetPisadaDuration(3);
    // The transport buttons follow the player's own start and stop, including a stop that the
    // player reaches by itself.
    m_player->OnPlay = [this](TTsmDXPlayer*) {
        MostrarTransporte(TEstadoTransporte::Reproduciendo);
    };
    m_player->OnStop = [this](TTsmDXPlayer*) { MostrarTransporte(TEstadoTransporte::Detenido); };
    // At the cue the playback fades out only when "Fade:" is ticked.
    m_player->OnCueReached = [this](TTsmDXPlayer*) {
        if (m_chkFade->isChecked())
            m_player->FadeOut();
    };
    // At the talk-over point the volume drops to the percentage in the volume box, and after 3000
    // ms the single-shot timer puts it back to 100. A second talk-over before then restarts the
    // same timer.
    m_player->OnPisadaReached = [this](TTsmDXPlayer*) {
        m_player->SetVolume(m_seVolumenPisada->value());
        m_tmrPisadaSample->start(3000);
    };
    // Answer to `StartFindCue` from `AutoCue`; the busy cursor is removed here even when the shown
    // file has changed meanwhile and the cue is therefore not stored.
    m_player->OnCueFound = [this](TTsmDXPlayer*) {
        // Only the cue of the file shown: the player's own file.
        const int i = ArchivoActual();
        if (i >= 0 && ArchivoActualAbierto()) {
            m_cancion->Archivos[i].Cue = Redondear(1, m_player->Cue());
            MostrarPuntos();
        }
        TerminarBusquedaDeCue();
    };
    // Single shot, so each talk-over restores the volume once.
    m_tmrPisadaSample->setSingleShot(true);
    Conectar(m_tmrPisadaSample, &QTimer::timeout, this, [this] { m_player->SetVolume(100); });
}

// The cue search's busy cursor is removed and playback stops before the child player is deleted.
TFrmCancion::~TFrmCancion()
{
    TerminarBusquedaDeCue();
    m_player->Stop();
}

// The raw pointers are taken before the `unique_ptr` is moved to the item form; after the move
// `flujo` is empty.
void TFrmCancion::FormCreate()
{
    TFrmItem::FormCreate();
    auto flujo = std::make_unique<TFlujoCancion>(Dialogos(), Edicion());
    m_flujo = flujo.get();
    m_cancion = &flujo->Cancion();
    // Cancelling the edit ends any cue search and stops the preview.
    m_flujo->AlCancelar = [this] {
        TerminarBusquedaDeCue();
        m_player->Stop();
    };
    AsignarFlujo(std::move(flujo));
    // Without a sound device the editor only cannot be listened to: the player opens the files
    // on the engine's silent output, so that their duration, cue and waveform are still read.
    m_sinReproductor = !TFlujoCancion::HayDispositivoDeSonido();
    if (m_sinReproductor) {
        m_player->SetAudioDeviceIndex(0);
        // The buttons are found by object name, so these names must match those given in
        // `CrearArchivos`; a missing one is skipped.
        for (const char* nombre : {"btnPlay", "btnPause", "btnStop"})
            if (auto* b = findChild<QPushButton*>(QLatin1String(nombre)))
                b->setEnabled(false);
        m_flujo->AvisarSinDispositivo();
    }
    // The page is renamed after the base form's own set-up has run.
    PageControl()->setTabText(1, QStringLiteral("Vigencia y horarios permitidos"));
    const TConfiguracionKestro& c = ConfiguracionKestro();
    // The playout-tab combo and its label appear only when a send computer or a 7-Zip send folder
    // is set; text made only of blanks counts as unset.
    const bool kestro =
        !c.EnviarComputadora.trimmed().isEmpty() || !c.EnviarCarpeta7Zip.trimmed().isEmpty();
    m_cboTabKestro->setVisible(kestro);
    m_lblTabKestro->setVisible(kestro);
    // The playout tabs and languages are appended to the combos, which stay editable, so a value
    // outside the list can still be typed.
    m_cboTabKestro->addItems(PestanasKestro(ObtenerConeccion()));
    m_cboIdioma->addItems(Idiomas(ObtenerConeccion()));
    // The labels are filled here, so `MostrarTodo` finds the song's label in the combo.
    LlenarDisqueras();
}

// ---- Layout

QWidget* TFrmCancion::CrearDatosGenerales()
{
    auto* panel = new QWidget(tsDatosGenerales());
    panel->setObjectName(QStringLiteral("pnlDatosGenerales"));
    // The page's white palette would paint buttons and headers black: every role back to the
    // program's (set one by one, so that none is taken from the page).
    const QPalette programa = QApplication::palette();
    QPalette paleta;
    for (int g = 0; g < QPalette::NColorGroups; ++g)
        for (int r = 0; r < QPalette::NColorRoles; ++r)
            paleta.setColor(QPalette::ColorGroup(g), QPalette::ColorRole(r),
                            programa.color(QPalette::ColorGroup(g), QPalette::ColorRole(r)));
    // Only the window background is white; every other role is the program's, copied above.
    paleta.setColor(QPalette::Window, Qt::white);
    panel->setPalette(paleta);
    auto* capa = new QGridLayout(panel);
    auto* arriba = new QGridLayout;
    m_edClave = new QLineEdit(panel);
    m_edClave->setObjectName(QStringLiteral("edClave"));
    // Watched by `eventFilter`, which brings this page forward when the key gets the focus from
    // another page.
    m_edClave->installEventFilter(this);
    m_cboTabKestro = new QComboBox(panel);
    m_cboTabKestro->setObjectName(QStringLiteral("cboTabKestro"));
    m_cboTabKestro->setEditable(true);
    // The text is passed through `LimitarAColumna` with the length that `LargoDeColumnaZel` gives
    // for `audio.TabKestro`.
    LimitarAColumna(m_cboTabKestro,
                    LargoDeColumnaZel(QStringLiteral("audio"), QStringLiteral("TabKestro")));
    m_edTitulo = new QLineEdit(panel);
    m_edTitulo->setObjectName(QStringLiteral("edTitulo"));
    // Key, playout tab and title share one row.
    m_edClave->setMaximumWidth(140);
    arriba->addWidget(
        EtiquetaNombrada(panel, QStringLiteral("C&lave:"), m_edClave, QStringLiteral("lblClave")),
        0, 0);
    arriba->addWidget(m_edClave, 0, 1);
    m_lblTabKestro = EtiquetaNombrada(panel, QStringLiteral("Pestaña &kestro:"), m_cboTabKestro,
                                      QStringLiteral("lblTabKestro"));
    arriba->addWidget(m_lblTabKestro, 0, 2);
    arriba->addWidget(m_cboTabKestro, 0, 3);
    arriba->addWidget(EtiquetaNombrada(panel, QStringLiteral("&Título:"), m_edTitulo,
                                       QStringLiteral("lblTitulo")),
                      0, 4);
    arriba->addWidget(m_edTitulo, 0, 5);
    // Only the title column takes spare width; the key stays at most 140 pixels wide.
    arriba->setColumnStretch(5, 1);
    Enlace().Enlazar(m_edClave, QStringLiteral("Clave"));
    Enlace().Enlazar(m_edTitulo, QStringLiteral("Titulo"));
    // Also a title set other than by typing (a screen reader) reaches the display.
    Conectar(m_edTitulo, &QLineEdit::textChanged, this,
             [this](const QString& t) { m_progreso->SetTitle(t); });
    // The top row spans both columns; artists beside categories, then files beside attributes,
    // with widths in a 3:2 ratio.
    capa->addLayout(arriba, 0, 0, 1, 2);
    capa->addWidget(CrearArtistas(panel), 1, 0);
    capa->addWidget(CrearCategorias(panel), 1, 1);
    capa->addWidget(CrearArchivos(panel), 2, 0);
    capa->addWidget(CrearAtributos(panel), 2, 1);
    capa->setColumnStretch(0, 3);
    capa->setColumnStretch(1, 2);
    return panel;
}

QWidget* TFrmCancion::CrearArtistas(QWidget* padre)
{
    auto* caja = new QGroupBox(QStringLiteral("Artistas (Interpretes, Compositores, etc)"), padre);
    caja->setObjectName(QStringLiteral("grpArtistas"));
    auto* capa = new QGridLayout(caja);
    m_edInterpreteAMostrar = new QLineEdit(caja);
    m_edInterpreteAMostrar->setObjectName(QStringLiteral("edInterpreteAMostrar"));
    // Bound to `InterpreteAMostrar`; every change is also shown as the performer on the progress
    // display.
    Enlace().Enlazar(m_edInterpreteAMostrar, QStringLiteral("InterpreteAMostrar"));
    Conectar(m_edInterpreteAMostrar, &QLineEdit::textChanged, this,
             [this](const QString& t) { m_progreso->SetPerformer(t); });
    m_dbtvArtistas = new QTreeWidget(caja);
    m_dbtvArtistas->setObjectName(QStringLiteral("dbtvArtistas"));
    m_dbtvArtistas->setHeaderLabels(
        {QStringLiteral("Nombre"), QStringLiteral("Rol"), QStringLiteral("Separar")});
    m_dbtvArtistas->setRootIsDecorated(false);
    m_dbtvArtistas->header()->resizeSection(0, 220);
    m_dbtvArtistas->setAccessibleName(QStringLiteral("Artistas"));
    auto* botones = new QVBoxLayout;
    // Each button works on the song as the editors show it (also text set other than by
    // typing), then shows the artists, the shown performer and the gender again.
    const auto boton = [&](const char* nombre, const QString& texto, const QString& accesible,
                           auto accion) {
        auto* b = Boton(caja, QString::fromLatin1(nombre), texto);
        b->setAccessibleName(accesible);
        // An artist read from the catalogue may be gone: the failure is shown.
        Conectar(b, &QPushButton::clicked, this, [this, accion] {
            Enlace().Tomar();
            accion();
        });
        botones->addWidget(b);
        return b;
    };
    boton("btnAgregarArtista", QStringLiteral("Agregar intérprete ..."),
          QStringLiteral("Agregar intérprete"), [this] { AgregarArtista(); });
    boton("btnQuitarArtista", QStringLiteral("Quitar"), QStringLiteral("Quitar artista"), [this] {
        if (auto* i = m_dbtvArtistas->currentItem()) {
            // The row index is the artist's index in `m_cancion->Artistas`, because
            // `MostrarArtistas` adds one row per artist in order.
            m_cancion->QuitarArtista(m_dbtvArtistas->indexOfTopLevelItem(i));
            MostrarArtistas();
        }
    });
    boton("btnEditarArtista", QStringLiteral("Editar ..."), QStringLiteral("Editar artista"),
          [this] { EditarArtista(); });
    boton("btnCalcularInterprete", QStringLiteral("Calcular intérprete"),
          QStringLiteral("Calcular intérprete"), [this] {
              // The performer is recomputed from the artists; `MostrarArtistas` then reads it back
              // into its editor and onto the display.
              m_cancion->RecalcularInterprete();
              MostrarArtistas();
          });
    // "Subir" and "Bajar" side by side.
    auto* orden = new QHBoxLayout;
    // Up moves by -1 and down by +1. For example, "Subir" on row 2 asks `MoverArtista(2, -1)`, and
    // when it reports a move, row 1 is selected, following the artist.
    for (const auto& [nombre, texto, accesible, delta] :
         {std::tuple("btnSubir", "Subir", "Subir artista", -1),
          std::tuple("btnBajar", "Bajar", "Bajar artista", 1)})
        orden->addWidget(boton(
            nombre, QString::fromLatin1(texto), QString::fromLatin1(accesible), [this, delta] {
                const int i = m_dbtvArtistas->indexOfTopLevelItem(m_dbtvArtistas->currentItem());
                if (m_cancion->MoverArtista(i, delta)) {
                    MostrarArtistas();
                    m_dbtvArtistas->setCurrentItem(m_dbtvArtistas->topLevelItem(i + delta));
                }
            }));
    // Each button was already added to `botones` by `boton`; removing it there leaves it only in
    // the side-by-side row.
    for (int i = 0; i < orden->count(); ++i)
        botones->removeWidget(orden->itemAt(i)->widget());
    botones->addLayout(orden);
    botones->addStretch();
    capa->addWidget(EtiquetaNombrada(caja, QStringLiteral("Texto a mostrar como &interprete:"),
                                     m_edInterpreteAMostrar,
                                     QStringLiteral("lblInterpreteAMostrar")),
                    0, 0);
    capa->addWidget(m_edInterpreteAMostrar, 0, 1);
    capa->addWidget(m_dbtvArtistas, 1, 0, 1, 2);
    capa->addLayout(botones, 1, 2);
    // A double click edits the artist, after the editors' text has reached the row.
    Conectar(m_dbtvArtistas, &QTreeWidget::itemDoubleClicked, this, [this] {
        Enlace().Tomar();
        EditarArtista();
    });
    return caja;
}

QWidget* TFrmCancion::CrearCategorias(QWidget* padre)
{
    auto* caja = new QGroupBox(QStringLiteral("Categorias"), padre);
    caja->setObjectName(QStringLiteral("grpCategorias"));
    auto* capa = new QHBoxLayout(caja);
    m_dbtvCategorias = new QTreeWidget(caja);
    m_dbtvCategorias->setObjectName(QStringLiteral("dbtvCategorias"));
    m_dbtvCategorias->setHeaderLabels(
        {QStringLiteral("Categoría"), QStringLiteral("Cambio automático")});
    m_dbtvCategorias->setRootIsDecorated(false);
    m_dbtvCategorias->setAccessibleName(QStringLiteral("Categorías"));
    auto* botones = new QVBoxLayout;
    auto* agregar =
        Boton(caja, QStringLiteral("btnAgregarCategoria"), QStringLiteral("Agregar categoria ..."));
    auto* quitar = Boton(caja, QStringLiteral("btnQuitarCategoria"), QStringLiteral("Quitar"));
    auto* editar = Boton(caja, QStringLiteral("btnEditarCategoria"), QStringLiteral("Editar ..."));
    agregar->setAccessibleName(QStringLiteral("Agregar categoría"));
    quitar->setAccessibleName(QStringLiteral("Quitar categoría"));
    editar->setAccessibleName(QStringLiteral("Editar categoría"));
    Conectar(agregar, &QPushButton::clicked, this, [this] { AgregarCategoria(); });
    Conectar(editar, &QPushButton::clicked, this, [this] { EditarCategoria(); });
    // As with artists, the row index is the category's index in `m_cancion->Categorias`.
    Conectar(quitar, &QPushButton::clicked, this, [this] {
        if (auto* i = m_dbtvCategorias->currentItem()) {
            m_cancion->QuitarCategoria(m_dbtvCategorias->indexOfTopLevelItem(i));
            MostrarCategorias();
        }
    });
    botones->addWidget(agregar);
    botones->addWidget(quitar);
    botones->addWidget(editar);
    botones->addStretch();
    capa->addWidget(m_dbtvCategorias, 1);
    capa->addLayout(botones);
    return caja;
}

QWidget* TFrmCancion::CrearArchivos(QWidget* padre)
{
    auto* caja = new QGroupBox(QStringLiteral("Archivos"), padre);
    caja->setObjectName(QStringLiteral("grpArchivos"));
    auto* capa = new QGridLayout(caja);
    m_dbtvArchivos = new QListWidget(caja);
    m_dbtvArchivos->setObjectName(QStringLiteral("dbtvArchivos"));
    m_dbtvArchivos->setMaximumHeight(70);
    m_dbtvArchivos->setAccessibleName(QStringLiteral("Archivos"));
    auto* agregar =
        Boton(caja, QStringLiteral("btnAgregarArchivo"), QStringLiteral("Agregar archivo ..."));
    auto* borrar =
        Boton(caja, QStringLiteral("btnBorrarArchivo"), QStringLiteral("Quitar archivo"));
    Conectar(agregar, &QPushButton::clicked, this, [this] { ElegirArchivo(); });
    // The player is stopped and forgets the open file before the song loses it, so
    // `MostrarArchivos` opens whichever file becomes current instead of keeping the removed one.
    Conectar(borrar, &QPushButton::clicked, this, [this] {
        const int i = ArchivoActual();
        if (i < 0)
            return;
        m_player->Stop();
        m_archivoAbierto.clear();
        m_cancion->QuitarArchivo(i);
        MostrarArchivos();
    });
    // Choosing another file loads it into the preview player; `MostrarArchivos` and
    // `AgregarArchivo` block this signal and call the loader once themselves.
    Conectar(m_dbtvArchivos, &QListWidget::currentRowChanged, this,
             [this] { CargarArchivoEnReproductor(); });
    capa->addWidget(m_dbtvArchivos, 0, 0, 2, 5);
    capa->addWidget(agregar, 0, 5);
    capa->addWidget(borrar, 1, 5);

    m_progreso = new TTsmAudioProgress(caja);
    m_progreso->setObjectName(QStringLiteral("AudioProgress"));
    m_progreso->setMinimumHeight(60);
    m_progreso->SetShowWave(true);
    // Presses and drags on the display are handled by `eventFilter`, which seeks or places a
    // marker.
    m_progreso->installEventFilter(this);
    capa->addWidget(m_progreso, 2, 0, 1, 6);

    auto* transporte = new QHBoxLayout;
    m_btnPlay = Boton(caja, QStringLiteral("btnPlay"), QStringLiteral("▶"));
    m_btnPause = Boton(caja, QStringLiteral("btnPause"), QStringLiteral("❚❚"));
    auto* stop = Boton(caja, QStringLiteral("btnStop"), QStringLiteral("■"));
    // The glyphs say nothing to a screen reader: each button is named by what it does.
    for (const auto& [b, nombre] : {std::pair(m_btnPlay, "Reproducir"),
                                    std::pair(m_btnPause, "Pausa"), std::pair(stop, "Detener")}) {
        b->setAccessibleName(QString::fromUtf8(nombre));
        b->setToolTip(QString::fromUtf8(nombre));
    }
    Conectar(m_btnPlay, &QPushButton::clicked, this, [this] { Play(); });
    Conectar(m_btnPause, &QPushButton::clicked, this, [this] { Pause(); });
    Conectar(stop, &QPushButton::clicked, this, [this] { Stop(); });
    transporte->addWidget(m_btnPlay);
    transporte->addWidget(m_btnPause);
    transporte->addWidget(stop);
    // Read-only: `MostrarPuntos` fills it from the file's stored duration.
    m_edDuracion = new QLineEdit(caja);
    m_edDuracion->setObjectName(QStringLiteral("edDuracion"));
    m_edDuracion->setReadOnly(true);
    m_edDuracion->setMaximumWidth(80);
    transporte->addWidget(EtiquetaNombrada(caja, QStringLiteral("Duración:"), m_edDuracion,
                                           QStringLiteral("lblDuracion")));
    transporte->addWidget(m_edDuracion);
    transporte->addStretch();
    capa->addLayout(transporte, 3, 0, 1, 6);

    // The intro, cue and talk-over boxes each take the range of their own AudioArchivos column.
    m_seIntro = Segundos(caja, QStringLiteral("seIntro"), QStringLiteral("Intro"));
    m_seCue = Segundos(caja, QStringLiteral("seCue"), QStringLiteral("Cue"));
    m_dbePisada = Segundos(caja, QStringLiteral("dbePisada"), QStringLiteral("PuntoPisadaDefault"));
    m_dbePisada->setAccessibleName(QStringLiteral("Punto de pisada"));
    auto* setIntro = Boton(caja, QStringLiteral("btnSetIntro"), QStringLiteral("Marcar"));
    auto* setCue = Boton(caja, QStringLiteral("btnSetCue"), QStringLiteral("Marcar"));
    auto* autoCue = Boton(caja, QStringLiteral("btnAutoCue"), QStringLiteral("Auto"));
    autoCue->setToolTip(QStringLiteral("Encuentra el CUE automáticamente."));
    // `MostrarPuntos` looks this button up by this exact object name, so the two must stay the
    // same.
    auto* setPisada = Boton(caja, QStringLiteral("btnSetPisaada"), QStringLiteral("Marcar"));
    setIntro->setAccessibleName(QStringLiteral("Marcar intro"));
    setCue->setAccessibleName(QStringLiteral("Marcar cue"));
    setPisada->setAccessibleName(QStringLiteral("Marcar pisada"));
    autoCue->setAccessibleName(QStringLiteral("Cue automático"));
    Conectar(setIntro, &QPushButton::clicked, this, [this] { SetIntro(); });
    Conectar(setCue, &QPushButton::clicked, this, [this] { SetCue(); });
    Conectar(autoCue, &QPushButton::clicked, this, [this] { AutoCue(); });
    Conectar(setPisada, &QPushButton::clicked, this, [this] { SetPisada(); });
    m_chkPisada = new QCheckBox(QStringLiteral("&Pisada:"), caja);
    m_chkPisada->setObjectName(QStringLiteral("chkPisada"));
    m_seVolumenPisada = new QSpinBox(caja);
    m_seVolumenPisada->setObjectName(QStringLiteral("seVolumenPisada"));
    // The talk-over volume is a percentage of the main audio, 0–100, then passed through
    // `LimitarAColumna` with its column's range.
    m_seVolumenPisada->setRange(0, 100);
    LimitarAColumna(m_seVolumenPisada,
                    RangoDeColumnaZel(QStringLiteral("AudioArchivos"),
                                      QStringLiteral("PisadaVolAudioPrincipal")));
    m_seVolumenPisada->setSuffix(QStringLiteral("%"));
    m_chkFade = new QCheckBox(QStringLiteral("&Fade:"), caja);
    m_chkFade->setObjectName(QStringLiteral("chkFade"));
    m_slFadeOut = new QSlider(Qt::Horizontal, caja);
    m_slFadeOut->setObjectName(QStringLiteral("slFadeOut"));
    // The points in two rows: intro and cue; talk-over with its volume, and the fade.
    auto* puntos = new QHBoxLayout;
    puntos->addWidget(
        EtiquetaNombrada(caja, QStringLiteral("I&ntro:"), m_seIntro, QStringLiteral("lblIntro")));
    puntos->addWidget(m_seIntro);
    puntos->addWidget(setIntro);
    puntos->addSpacing(12);
    puntos->addWidget(
        EtiquetaNombrada(caja, QStringLiteral("C&ue:"), m_seCue, QStringLiteral("lblCue")));
    puntos->addWidget(m_seCue);
    puntos->addWidget(setCue);
    puntos->addWidget(autoCue);
    puntos->addStretch();
    capa->addLayout(puntos, 4, 0, 1, 6);
    auto* pisada = new QHBoxLayout;
    pisada->addWidget(m_chkPisada);
    pisada->addWidget(m_dbePisada);
    pisada->addWidget(setPisada);
    pisada->addWidget(EtiquetaNombrada(caja, QStringLiteral("&Volumen:"), m_seVolumenPisada,
                                       QStringLiteral("lblVolumenPisada")));
    pisada->addWidget(m_seVolumenPisada);
    pisada->addSpacing(12);
    pisada->addWidget(m_chkFade);
    pisada->addWidget(m_slFadeOut, 1);
    capa->addLayout(pisada, 5, 0, 1, 6);

    // Returns null while `MostrarPuntos` fills the controls or when no file row is chosen, so the
    // handlers below change neither the song nor the player with values that are only being shown.
    const auto actual = [this]() -> TArchivoCancion* {
        const int i = ArchivoActual();
        return m_cargando || i < 0 ? nullptr : &m_cancion->Archivos[i];
    };
    Conectar(m_seIntro, &QDoubleSpinBox::valueChanged, this, [this, actual](double v) {
        if (auto* a = actual()) {
            a->Intro = v;
            m_player->SetIntro(v);
        }
    });
    // The fade slider reaches at most the cue in milliseconds. For example, a cue of 12.5 s gives
    // a maximum of 12500; with "Fade:" unticked the slider sits at that maximum.
    Conectar(m_seCue, &QDoubleSpinBox::valueChanged, this, [this, actual](double v) {
        if (auto* a = actual()) {
            a->Cue = v;
            m_player->SetCue(v);
            m_slFadeOut->setMaximum(int(v * 1000));
            if (!m_chkFade->isChecked())
                m_slFadeOut->setValue(m_slFadeOut->maximum());
        }
    });
    Conectar(m_dbePisada, &QDoubleSpinBox::valueChanged, this, [this, actual](double v) {
        if (auto* a = actual()) {
            a->PuntoPisadaDefault = v;
            m_player->SetPisada(v);
        }
    });
    // Only stored: the player takes this volume from the box itself when the talk-over point is
    // reached.
    Conectar(m_seVolumenPisada, &QSpinBox::valueChanged, this, [actual](int v) {
        if (auto* a = actual())
            a->PisadaVolAudioPrincipal = v;
    });
    // The talk-over point, its volume and its button only while "Pisada:" is ticked.
    for (QWidget* w : std::initializer_list<QWidget*>{m_dbePisada, m_seVolumenPisada, setPisada})
        w->setEnabled(false);
    Conectar(m_chkPisada, &QCheckBox::toggled, this, [this, actual, setPisada](bool b) {
        m_dbePisada->setEnabled(b);
        m_seVolumenPisada->setEnabled(b);
        setPisada->setEnabled(b);
        // Unticking "Pisada:" with a file chosen sets the stored point and the box to 0.
        if (auto* a = actual(); a && !b) {
            a->PuntoPisadaDefault = 0;
            m_dbePisada->setValue(0);
        }
    });
    Conectar(m_chkFade, &QCheckBox::toggled, this, [this] { AlCambiarFade(); });
    // The slider is written to the file, the player and the display only while "Fade:" is ticked.
    // For example, dragging it to 2500 sets a 2500 ms fade.
    Conectar(m_slFadeOut, &QSlider::valueChanged, this, [this, actual](int v) {
        if (auto* a = actual(); a && m_chkFade->isChecked()) {
            a->FadeTimeMS = v;
            m_player->SetFadeTimeMS(v);
            m_progreso->SetFadeTimeMS(v);
        }
    });
    return caja;
}

QWidget* TFrmCancion::CrearAtributos(QWidget* padre)
{
    auto* caja = new QGroupBox(padre);
    caja->setObjectName(QStringLiteral("grpAtributos"));
    auto* capa = new QGridLayout(caja);
    // Two columns of attributes (the first five, then the rest), the sound codes below.
    int fila = 0, columna = 0;
    // Fills two columns of label, editor and optional extra widget; after five rows it continues
    // in column 3. The label's name swaps the editor's three-letter prefix for "lbl", so
    // "cboGenero" gives "lblGenero" and "dbeYear" gives "lblYear".
    const auto agregar = [&](const char* nombre, const QString& texto, QWidget* editor,
                             QWidget* extra = nullptr) {
        if (fila == 5) {
            fila = 0;
            columna = 3;
        }
        capa->addWidget(
            EtiquetaNombrada(caja, texto, editor,
                             QStringLiteral("lbl") + QString::fromLatin1(nombre).mid(3)),
            fila, columna);
        capa->addWidget(editor, fila, columna + 1);
        if (extra)
            capa->addWidget(extra, fila, columna + 2);
        ++fila;
    };
    // Read-only: the binder shows the row's `genero` value, which `MostrarArtistas` reads again
    // after each artist change.
    auto* genero = new QLineEdit(caja);
    genero->setObjectName(QStringLiteral("cboGenero"));
    genero->setReadOnly(true);
    Enlace().Enlazar(genero, QStringLiteral("genero"));
    agregar("cboGenero", QStringLiteral("&Género:"), genero);
    m_cboIdioma = new QComboBox(caja);
    m_cboIdioma->setObjectName(QStringLiteral("cboIdioma"));
    m_cboIdioma->setEditable(true);
    LimitarAColumna(m_cboIdioma,
                    LargoDeColumnaZel(QStringLiteral("audio"), QStringLiteral("Idioma")));
    agregar("cboIdioma", QStringLiteral("I&dioma:"), m_cboIdioma);
    auto* year = new QLineEdit(caja);
    year->setObjectName(QStringLiteral("dbeYear"));
    // The mask takes digits only, four places; "999" below does the same with three.
    year->setInputMask(QStringLiteral("9999"));
    Enlace().Enlazar(year, QStringLiteral("Year"));
    agregar("dbeYear", QStringLiteral("&Año:"), year);
    m_cmbDisquera = new QComboBox(caja);
    m_cmbDisquera->setObjectName(QStringLiteral("cmbDisquera"));
    auto* nueva = Boton(caja, QStringLiteral("btnNuevaDisquera"), QStringLiteral("..."));
    nueva->setToolTip(QStringLiteral("Nueva disquera"));
    nueva->setAccessibleName(nueva->toolTip());
    nueva->setMaximumWidth(32);
    Conectar(nueva, &QPushButton::clicked, this, [this] { NuevaDisquera(); });
    agregar("cmbDisquera", QStringLiteral("Dis&quera:"), m_cmbDisquera, nueva);
    auto* album = new QLineEdit(caja);
    album->setObjectName(QStringLiteral("dbeAlbum"));
    Enlace().Enlazar(album, QStringLiteral("Album"));
    agregar("dbeAlbum", QStringLiteral("Al&bum:"), album);
    // The mood and rhythm combos show the numbers 1 to 5, and the ranking combo shows stars. For
    // example, value 3 is shown as three U+2605 characters.
    const TOpcionesLista unoACinco{{1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "5"}};
    TOpcionesLista estrellas;
    for (int i = 1; i <= 5; ++i)
        estrellas.emplace_back(i, QString(i, QChar(0x2605)));
    auto* animo = Combo(caja, QStringLiteral("cboAnimo"));
    Enlace().Enlazar(animo, QStringLiteral("EstadoAnimo"), unoACinco);
    agregar("cboAnimo", QStringLiteral("A&nimo:"), animo);
    auto* bpm = new QLineEdit(caja);
    bpm->setObjectName(QStringLiteral("edBMP"));
    bpm->setInputMask(QStringLiteral("999"));
    Enlace().Enlazar(bpm, QStringLiteral("BPM"));
    agregar("edBMP", QStringLiteral("BP&M:"), bpm);
    auto* ranking = Combo(caja, QStringLiteral("cboRanking"));
    Enlace().Enlazar(ranking, QStringLiteral("Ranking"), estrellas);
    agregar("cboRanking", QStringLiteral("Ran&king:"), ranking);
    auto* ritmo = Combo(caja, QStringLiteral("cboRitmo"));
    Enlace().Enlazar(ritmo, QStringLiteral("ritmo"), unoACinco);
    agregar("cboRitmo", QStringLiteral("&Ritmo:"), ritmo);

    m_lstCodigos = new QListWidget(caja);
    m_lstCodigos->setObjectName(QStringLiteral("dbtvCodigosSonoros"));
    m_lstCodigos->setMaximumHeight(80);
    auto* botones = new QVBoxLayout;
    auto* agregarCodigo =
        Boton(caja, QStringLiteral("btnAgregarCodigoSonoro"), QStringLiteral("Agregar ..."));
    auto* quitarCodigo =
        Boton(caja, QStringLiteral("btnQuitarCodigoSonoro"), QStringLiteral("Quitar"));
    agregarCodigo->setAccessibleName(QStringLiteral("Agregar código sonoro"));
    quitarCodigo->setAccessibleName(QStringLiteral("Quitar código sonoro"));
    Conectar(agregarCodigo, &QPushButton::clicked, this, [this] { AgregarCodigoSonoro(); });
    // The row index is the code's index in `m_cancion->CodigosSonoros`.
    Conectar(quitarCodigo, &QPushButton::clicked, this, [this] {
        if (m_lstCodigos->currentRow() >= 0) {
            m_cancion->QuitarCodigoSonoro(m_lstCodigos->currentRow());
            MostrarCodigos();
        }
    });
    botones->addWidget(agregarCodigo);
    botones->addWidget(quitarCodigo);
    // The sound codes take the sixth row, under both columns of attributes, and that row takes the
    // spare height.
    capa->addWidget(EtiquetaNombrada(caja, QStringLiteral("Código sonoro:"), m_lstCodigos,
                                     QStringLiteral("lblCodigosSonoros")),
                    5, 0);
    capa->addWidget(m_lstCodigos, 5, 1, 1, 3);
    capa->addLayout(botones, 5, 4);
    capa->setColumnStretch(1, 1);
    capa->setColumnStretch(4, 1);
    capa->setRowStretch(5, 1);
    return caja;
}

QWidget* TFrmCancion::CrearHorarios()
{
    auto* pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tsVigencia"));
    auto* capa = new QVBoxLayout(pagina);
    auto* grupo =
        new QGroupBox(QStringLiteral("Horarios en que se puede programar la canción"), pagina);
    grupo->setObjectName(QStringLiteral("grpHorarios"));
    auto* rejilla = new QGridLayout(grupo);
    rejilla->setSpacing(2);
    // Row 0 holds one button per hour, named with two digits, as in "btnHora07". A click first
    // reads the grid so that ticks made by hand are kept, then toggles that hour with
    // `AlternarHora` and redraws the grid.
    for (int h = 0; h < 24; ++h) {
        const QString t = QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
        auto* b = Boton(grupo, QStringLiteral("btnHora") + t, t);
        b->setAccessibleName(QStringLiteral("Hora ") + t);
        b->setMaximumWidth(32);
        Conectar(b, &QPushButton::clicked, this, [this, h] {
            LeerControles();
            AlternarHora(m_cancion->Horarios, h);
            MostrarHorarios();
        });
        rejilla->addWidget(b, 0, h + 1);
    }
    static const char* const dias[] = {"Lunes",   "Martes", "Miercoles", "Jueves",
                                       "Viernes", "Sabado", "Domingo"};
    // Row d + 1 holds the day button and the 24 hour boxes of day d, where 0 is Lunes and 6 is
    // Domingo; `m_horas[d][h]` keeps each box for `MostrarHorarios` and `LeerControles`.
    for (int d = 0; d < 7; ++d) {
        auto* b = Boton(grupo, QStringLiteral("btnDia%1").arg(d), QString::fromLatin1(dias[d]));
        Conectar(b, &QPushButton::clicked, this, [this, d] {
            LeerControles();
            AlternarDia(m_cancion->Horarios, d);
            MostrarHorarios();
        });
        rejilla->addWidget(b, d + 1, 0);
        for (int h = 0; h < 24; ++h) {
            auto* c = new QCheckBox(grupo);
            c->setObjectName(QStringLiteral("chk") + CampoHorario(d, h));
            c->setAccessibleName(QString::fromLatin1(dias[d]) + u' ' + QString::number(h));
            rejilla->addWidget(c, d + 1, h + 1);
            m_horas[d][h] = c;
        }
    }
    capa->addWidget(grupo);

    auto* vigencia = new QGroupBox(QStringLiteral("Vigencia de la canción"), pagina);
    vigencia->setObjectName(QStringLiteral("grpVigencia"));
    auto* cv = new QGridLayout(vigencia);
    // Builds one end of the validity period: a tick box whose state enables its date editor and
    // its whole-hour box (0–23). The starting enabled state is set by `MostrarTodo`.
    const auto extremo = [&](int fila, const QString& sufijo, const QString& texto, QCheckBox*& chk,
                             QDateEdit*& fecha, QSpinBox*& hora) {
        chk = new QCheckBox(texto, vigencia);
        chk->setObjectName(QStringLiteral("chkVigencia") + sufijo);
        fecha = new QDateEdit(vigencia);
        fecha->setObjectName(QStringLiteral("edVigencia") + sufijo + QStringLiteral("Fecha"));
        fecha->setCalendarPopup(true);
        fecha->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        hora = new QSpinBox(vigencia);
        hora->setObjectName(QStringLiteral("edVigencia") + sufijo + QStringLiteral("Hora"));
        hora->setRange(0, 23);
        hora->setSuffix(QStringLiteral(" h"));
        fecha->setAccessibleName(TextoAccesible(texto) + QStringLiteral(", fecha"));
        hora->setAccessibleName(TextoAccesible(texto) + QStringLiteral(", hora"));
        cv->addWidget(chk, fila, 0);
        cv->addWidget(fecha, fila, 1);
        cv->addWidget(hora, fila, 2);
        connect(chk, &QCheckBox::toggled, fecha, &QWidget::setEnabled);
        connect(chk, &QCheckBox::toggled, hora, &QWidget::setEnabled);
    };
    extremo(0, QStringLiteral("Inicio"), QStringLiteral("Vigencia &del:"), m_chkVigenciaInicio,
            m_edVigenciaInicioFecha, m_edVigenciaInicioHora);
    extremo(1, QStringLiteral("Fin"), QStringLiteral("Vigencia a&l:"), m_chkVigenciaFin,
            m_edVigenciaFinFecha, m_edVigenciaFinHora);
    cv->setColumnStretch(3, 1);
    capa->addWidget(vigencia);
    capa->addStretch();
    return pagina;
}

QWidget* TFrmCancion::CrearAutomatizacion()
{
    auto* pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tsAutomatizacion"));
    auto* capa = new QVBoxLayout(pagina);
    m_memAutomatizacion = new QPlainTextEdit(pagina);
    m_memAutomatizacion->setObjectName(QStringLiteral("memAutomatizacion"));
    auto* explicacion = EtiquetaNombrada(
        pagina,
        QStringLiteral("Caracteres y comandos que se escribirán en el archivo de automatización. "
                       "Estos reemplzan a los que se indican en la parte \"En el evento\" del "
                       "formato de guias de automatización."),
        m_memAutomatizacion, QStringLiteral("lblAutomatizacion"));
    explicacion->setWordWrap(true);
    capa->addWidget(explicacion);
    capa->addWidget(m_memAutomatizacion);
    // Bound to the row's `Automatizacion` column.
    Enlace().Enlazar(m_memAutomatizacion, QStringLiteral("Automatizacion"));
    // The highlighter is parented to the editor's document, which owns and deletes it.
    new TResaltadorVariables(m_memAutomatizacion->document());
    // A custom menu replaces the editor's own context menu; each placeholder chosen is inserted at
    // the cursor, and `exec` blocks until the menu closes.
    m_memAutomatizacion->setContextMenuPolicy(Qt::CustomContextMenu);
    Conectar(
        m_memAutomatizacion, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
            QMenu menu(this);
            for (const QString& c : Comodines())
                menu.addAction(c, this, [this, c] { m_memAutomatizacion->insertPlainText(c); });
            menu.exec(m_memAutomatizacion->mapToGlobal(p));
        });
    return pagina;
}

// ---- Steps of the item form

void TFrmCancion::InitNewRecord()
{
    // A new song has no history, so its page is disabled.
    m_cancion->IniciarNueva();
    MostrarTodo();
    PageControl()->setTabEnabled(PageControl()->indexOf(m_tsHistoria), false);
}

void TFrmCancion::AfterLoad()
{
    m_cancion->DespuesDeCargar();
    MostrarTodo();
}

void TFrmCancion::LeerEditores()
{
    // The base form reads the bound editors; the controls outside the binder are read after it.
    TFrmItem::LeerEditores();
    LeerControles();
}

void TFrmCancion::BeforeSave()
{
    // The files may be rewritten (normalised): the preview lets them go.
    TerminarBusquedaDeCue();
    // The open file is also forgotten, so the next load opens the file again instead of reusing
    // the player's copy.
    m_player->Stop();
    m_archivoAbierto.clear();
    // The unbound controls reach the song before `AntesDeGuardar` works on it.
    LeerControles();
    m_cancion->AntesDeGuardar();
}

void TFrmCancion::AfterSave()
{
    m_cancion->DespuesDeGuardar();
}

void TFrmCancion::closeEvent(QCloseEvent* evento)
{
    // Playback and the cue search end before the base form handles the close.
    TerminarBusquedaDeCue();
    m_player->Stop();
    TFrmItem::closeEvent(evento);
}

// ---- Showing and reading the song

void TFrmCancion::MostrarTodo()
{
    // While set, the change handlers ignore what is written below; it is cleared before the calls
    // that follow, because `CargarArchivoEnReproductor` does nothing while it is set.
    m_cargando = true;
    const QString tab = m_cancion->Valor(QStringLiteral("TabKestro")).toString();
    m_cboTabKestro->setCurrentText(tab);
    m_cboIdioma->setCurrentText(m_cancion->Valor(QStringLiteral("Idioma")).toString());
    // A label missing from the combo gives index -1 and so a null choice. `m_disqueraMostrada`
    // keeps that null, so `LeerControles` leaves the stored label alone until the user picks
    // another.
    m_cmbDisquera->setCurrentIndex(
        m_cmbDisquera->findData(m_cancion->Valor(QStringLiteral("id_disquera")).toInt()));
    m_disqueraMostrada = DisqueraElegida();
    // An invalid date means no limit: the box is unticked and the editors are disabled, showing
    // today and hour 0.
    const auto vigencia = [](const QDateTime& v, QCheckBox* chk, QDateEdit* fecha, QSpinBox* hora) {
        chk->setChecked(v.isValid());
        fecha->setEnabled(v.isValid());
        hora->setEnabled(v.isValid());
        fecha->setDate(v.isValid() ? v.date() : QDate::currentDate());
        hora->setValue(v.isValid() ? v.time().hour() : 0);
    };
    vigencia(m_cancion->VigenciaInicio, m_chkVigenciaInicio, m_edVigenciaInicioFecha,
             m_edVigenciaInicioHora);
    vigencia(m_cancion->VigenciaFin, m_chkVigenciaFin, m_edVigenciaFinFecha, m_edVigenciaFinHora);
    m_cargando = false;
    MostrarHorarios();
    MostrarArtistas();
    MostrarCategorias();
    MostrarCodigos();
    MostrarArchivos();
    m_progreso->SetTitle(m_cancion->Valor(QStringLiteral("Titulo")).toString());
    m_progreso->SetPerformer(m_cancion->Valor(QStringLiteral("InterpreteAMostrar")).toString());
}

void TFrmCancion::MostrarArtistas()
{
    // The selected row is kept by index across the rebuild and restored only if that index still
    // exists.
    const int actual = m_dbtvArtistas->indexOfTopLevelItem(m_dbtvArtistas->currentItem());
    m_dbtvArtistas->clear();
    // Role names are read from the database on each rebuild; an unknown role ID shows an empty
    // text.
    const QHash<int, QString> roles = RolesPorID(ObtenerConeccion());
    for (const TArtistaCancion& a : m_cancion->Artistas)
        new QTreeWidgetItem(m_dbtvArtistas,
                            {a.Nombre, roles.value(a.ID_RolArtista),
                             a.UsarParaSeparacion ? QStringLiteral("✔") : QString()});
    if (actual >= 0 && actual < m_dbtvArtistas->topLevelItemCount())
        m_dbtvArtistas->setCurrentItem(m_dbtvArtistas->topLevelItem(actual));
    // The shown performer and the gender follow the artists.
    Enlace().Leer();
    m_progreso->SetPerformer(m_cancion->Valor(QStringLiteral("InterpreteAMostrar")).toString());
}

void TFrmCancion::MostrarCategorias()
{
    m_dbtvCategorias->clear();
    for (const TCategoriaCancion& c : m_cancion->Categorias) {
        auto* i = new QTreeWidgetItem(m_dbtvCategorias, {c.Descripcion, c.DescripcionCambiar});
        // The colour is stored as blue-green-red: the low byte is red, the next green and the next
        // blue. For example, 0x0000FF gives QColor(255, 0, 0).
        const QColor color(int(c.ColorCategoria & 0xFF), int(c.ColorCategoria >> 8 & 0xFF),
                           int(c.ColorCategoria >> 16 & 0xFF));
        i->setBackground(0, color);
    }
}

void TFrmCancion::MostrarCodigos()
{
    m_lstCodigos->clear();
    for (const TCodigoSonoroCancion& c : m_cancion->CodigosSonoros)
        m_lstCodigos->addItem(c.Nombre);
}

void TFrmCancion::MostrarArchivos()
{
    // The old row is clamped to the new list. For example, with row 2 of three files removed,
    // min(2, 1) selects row 1; an empty list gives -1, which means no row.
    const int actual = std::max(m_dbtvArchivos->currentRow(), 0);
    {
        const QSignalBlocker bloqueo(m_dbtvArchivos);
        m_dbtvArchivos->clear();
        for (const TArchivoCancion& a : m_cancion->Archivos)
            m_dbtvArchivos->addItem(a.Archivo);
        m_dbtvArchivos->setCurrentRow(std::min(actual, int(m_dbtvArchivos->count()) - 1));
    }
    CargarArchivoEnReproductor();
}

void TFrmCancion::MostrarHorarios()
{
    for (int d = 0; d < 7; ++d)
        for (int h = 0; h < 24; ++h)
            m_horas[d][h]->setChecked(m_cancion->Horarios[d][h]);
}

void TFrmCancion::LeerControles()
{
    // In show-only mode nothing is read, so the song keeps what was loaded.
    if (Modo() == TModoItem::Mostrando)
        return;
    for (int d = 0; d < 7; ++d)
        for (int h = 0; h < 24; ++h)
            m_cancion->Horarios[d][h] = m_horas[d][h]->isChecked();
    // An unticked end gives an invalid date, meaning no limit; a ticked one is the date at the
    // whole hour. For example, 05/03 with hour 14 gives 14:00.
    const auto vigencia = [](QCheckBox* chk, QDateEdit* fecha, QSpinBox* hora) {
        return chk->isChecked() ? QDateTime(fecha->date(), QTime(hora->value(), 0)) : QDateTime();
    };
    m_cancion->VigenciaInicio =
        vigencia(m_chkVigenciaInicio, m_edVigenciaInicioFecha, m_edVigenciaInicioHora);
    m_cancion->VigenciaFin = vigencia(m_chkVigenciaFin, m_edVigenciaFinFecha, m_edVigenciaFinHora);
    m_cancion->Asignar(QStringLiteral("TabKestro"), m_cboTabKestro->currentText());
    const QString idioma = m_cboIdioma->currentText().trimmed();
    // A blank language is stored as null, not as empty text.
    m_cancion->Asignar(QStringLiteral("Idioma"), idioma.isEmpty() ? QVariant() : QVariant(idioma));
    // A label the list does not show (deleted meanwhile) stays until another is chosen.
    if (const QVariant elegida = DisqueraElegida(); elegida != m_disqueraMostrada)
        m_cancion->Asignar(QStringLiteral("id_disquera"), elegida);
}

QVariant TFrmCancion::DisqueraElegida() const
{
    // The first entry (index 0) and no selection (-1) both give null; any other entry gives its
    // label ID.
    return m_cmbDisquera->currentIndex() > 0 ? m_cmbDisquera->currentData() : QVariant();
}

void TFrmCancion::LlenarDisqueras()
{
    // After the refill the same label stays chosen when it is still listed; otherwise the first
    // entry is chosen.
    const QVariant actual = m_cmbDisquera->currentData();
    LlenarCombo(m_cmbDisquera, OpcionesDeConsulta(ObtenerConeccion(), SQLDisquerasConNinguna()));
    m_cmbDisquera->setCurrentIndex(std::max(m_cmbDisquera->findData(actual), 0));
}

// ---- Lists

void TFrmCancion::AgregarArtista()
{
    // -1 as the index tells the dialog that a new artist is being added, starting with role 1 and
    // "Separar" ticked; a cancelled dialog changes nothing.
    int artista = -1, rol = 1;
    bool separar = true;
    if (!TFrmAgregarInterpreteACancion::Elegir(this, m_cancion->Artistas, -1, artista, rol,
                                               separar))
        return;
    m_cancion->AgregarArtista(artista, rol, separar);
    MostrarArtistas();
}

void TFrmCancion::EditarArtista()
{
    const int i = m_dbtvArtistas->indexOfTopLevelItem(m_dbtvArtistas->currentItem());
    if (i < 0)
        return;
    // The row's values are copied before the dialog, which is given the index i of the artist
    // being edited.
    const TArtistaCancion& a = m_cancion->Artistas[i];
    int artista = a.ID_Artista, rol = a.ID_RolArtista;
    bool separar = a.UsarParaSeparacion;
    if (!TFrmAgregarInterpreteACancion::Elegir(this, m_cancion->Artistas, i, artista, rol, separar))
        return;
    m_cancion->EditarArtista(i, artista, rol, separar);
    MostrarArtistas();
}

void TFrmCancion::AgregarCategoria()
{
    // The dialog adds through the callback, and the list is redrawn only when it reports success.
    if (TfrmCategoriaDeCancion::AgregarALista(
            this, m_cancion->Categorias,
            [this](int categoria, bool cambiar, const QDate& fecha, int destino) {
                m_cancion->AgregarCategoria(categoria, cambiar, fecha, destino);
            }))
        MostrarCategorias();
}

void TFrmCancion::EditarCategoria()
{
    const int i = m_dbtvCategorias->indexOfTopLevelItem(m_dbtvCategorias->currentItem());
    // The category ID the dialog passes is ignored: row i keeps its category, and only its change
    // settings are edited.
    if (i >= 0 && TfrmCategoriaDeCancion::EditarDeLista(
                      this, m_cancion->Categorias[i],
                      [this, i](int, bool cambiar, const QDate& fecha, int destino) {
                          m_cancion->EditarCategoria(i, cambiar, fecha, destino);
                      }))
        MostrarCategorias();
}

void TFrmCancion::AgregarCodigoSonoro()
{
    int codigo = -1;
    QString nombre;
    if (!TFrmSeleccionarCodigoSonoro::Elegir(this, codigo, nombre))
        return;
    // The code is added to the song by the ID that the dialog chose.
    m_cancion->AgregarCodigoSonoro(codigo);
    MostrarCodigos();
}

void TFrmCancion::NuevaDisquera()
{
    // A negative ID means no label was created; otherwise the refilled combo selects the new
    // label.
    const int id = TFrmItem::NewItem<TFrmDisquera>(ObtenerConeccion());
    if (id < 0)
        return;
    LlenarDisqueras();
    m_cmbDisquera->setCurrentIndex(m_cmbDisquera->findData(id));
}

// ---- Files and the player

void TFrmCancion::ElegirArchivo()
{
    // An empty name means no file was chosen.
    if (const QString archivo = m_flujo->ElegirArchivo(); !archivo.isEmpty())
        AgregarArchivo(archivo);
}

void TFrmCancion::AgregarArchivo(const QString& archivo)
{
    // A tag file beside it may give the title: what the editors hold goes to the row first.
    Enlace().Tomar();
    const int i = m_flujo->AgregarArchivo(archivo);
    // The row may have been changed by the flow, so the editors and the artists are read again.
    Enlace().Leer();
    MostrarArtistas();
    {
        const QSignalBlocker bloqueo(m_dbtvArchivos);
        m_dbtvArchivos->clear();
        for (const TArchivoCancion& a : m_cancion->Archivos)
            m_dbtvArchivos->addItem(a.Archivo);
        // `AgregarArchivo` returns the new file's index, which is selected while the signal is
        // blocked; the file is then loaded once below.
        m_dbtvArchivos->setCurrentRow(i);
    }
    CargarArchivoEnReproductor();
}

int TFrmCancion::ArchivoActual() const
{
    const int i = m_dbtvArchivos->currentRow();
    // -1 when no row is chosen or the row lies beyond the song's files.
    return i >= 0 && i < m_cancion->Archivos.size() ? i : -1;
}

void TFrmCancion::CargarArchivoEnReproductor()
{
    const int i = ArchivoActual();
    // Does nothing while the controls are being filled or with no file chosen.
    if (m_cargando || i < 0)
        return;
    TArchivoCancion& a = m_cancion->Archivos[i];
    // The player already holds this file: only its points are shown again, with no reopening.
    if (a.Archivo == m_archivoAbierto) {
        MostrarPuntos(true);
        return;
    }
    // The file as Windows finds it: "\\HOST\share\..." through the share table, any letter case.
    const QString ruta = RutaLocalOVacia(a.Archivo);
    if (ruta.isEmpty() || !QFileInfo::exists(ruta)) {
        // No other file stays loaded: nothing plays, and no point is measured on it for this one.
        SoltarArchivo();
        MostrarPuntos(true);
        return;
    }
    // The wait cursor is restored when this scope ends, by any path.
    TGuardaCursorEspera cursor;
    // The search of the file open until now is dropped with it.
    TerminarBusquedaDeCue();
    try {
        m_player->Stop();
        m_player->Open(ruta);
        // The file is remembered only once `Open` has returned; if it throws, the handler below
        // releases the player.
        m_archivoAbierto = a.Archivo;
        m_player->SetCue(a.Cue);
        m_player->SetIntro(a.Intro);
        // Duration and waveform are read only when the row lacks them, and are kept in the row so
        // a later load skips that work. The duration is set above when absent, so it is present
        // when dereferenced below.
        if (a.Wave.isEmpty() || !a.Duracion) {
            if (!a.Duracion)
                a.Duracion = Redondear(2, m_player->Duration());
            if (a.Wave.isEmpty()) {
                TIntegerList muestras;
                if (ObtenerMuestras(ruta, muestras))
                    a.Wave = muestras.AsString();
            }
        }
        TIntegerList onda;
        onda.SetAsString(a.Wave);
        m_progreso->SetWaveSamples(onda);
        m_progreso->SetDuration(*a.Duracion);
    } catch (const std::exception& e) {
        SoltarArchivo();
        MostrarFalla(QStringLiteral("Hubo un error al asignar el audio al reproductor, revise su "
                                    "tarjeta de sonido"),
                     e);
    }
    MostrarPuntos(true);
}

void TFrmCancion::SoltarArchivo()
{
    TerminarBusquedaDeCue();
    // The player closes the file and the display loses its markers, so neither the playback nor a
    // marker from the previous file stays.
    m_player->Close();
    m_archivoAbierto.clear();
    m_progreso->ClearMarcadores();
    m_progreso->Repintar();
}

bool TFrmCancion::ArchivoActualAbierto() const
{
    const int i = ArchivoActual();
    // True only when the player holds the same path as the shown row, so points are never measured
    // on another file.
    return i >= 0 && !m_archivoAbierto.isEmpty() &&
           m_cancion->Archivos[i].Archivo == m_archivoAbierto;
}

void TFrmCancion::MostrarPuntos(bool alCargar)
{
    const int i = ArchivoActual();
    if (i < 0)
        return;
    // While set, the change handlers ignore the values written here.
    m_cargando = true;
    TArchivoCancion& a = m_cancion->Archivos[i];
    // A file the player did not open (missing, or no player) keeps what is stored until the user
    // sets a point: its fade is shown as the player would take it, not saved so.
    const bool ajustar = !alCargar || a.Archivo == m_archivoAbierto;
    // Its duration, intro and cue are the song's when it is saved.
    m_cancion->ArchivoMostrado = a.Archivo;
    m_seVolumenPisada->setValue(a.PisadaVolAudioPrincipal);
    // The same text as the song list's "Duración" column.
    m_edDuracion->setText(TextoDeValorGrid(a.Duracion.value_or(0), TTipoColumna::Hora));
    m_seIntro->setValue(a.Intro);
    m_seCue->setValue(a.Cue);
    // The same cue-to-milliseconds limit as in the cue box's handler.
    m_slFadeOut->setMaximum(int(a.Cue * 1000));
    // The result decides the tick of "Fade:", whether the slider is enabled and where it sits; the
    // row is given it only when `ajustar` holds.
    const std::optional<double> fade = FadeMostrado(a.FadeTimeMS, a.Cue);
    if (ajustar)
        a.FadeTimeMS = fade;
    m_chkFade->setChecked(fade.has_value());
    m_slFadeOut->setEnabled(fade.has_value());
    m_slFadeOut->setValue(fade ? int(*fade) : m_slFadeOut->maximum());
    MostrarFade(fade);
    // On a load the tick comes from the stored point (above 0 ticks it); after a point is set, the
    // box keeps its current state. For example, a file loaded with point 0 is unticked and its
    // talk-over controls are disabled.
    const bool pisada = alCargar ? a.PuntoPisadaDefault > 0 : m_chkPisada->isChecked();
    m_chkPisada->setChecked(pisada);
    m_dbePisada->setEnabled(pisada);
    m_seVolumenPisada->setEnabled(pisada);
    if (auto* marcar = findChild<QPushButton*>(QStringLiteral("btnSetPisaada")))
        marcar->setEnabled(pisada);
    if (!pisada && ajustar)
        a.PuntoPisadaDefault = 0;
    // A negative stored point is shown as 0 and is still passed to the player as stored.
    m_dbePisada->setValue(std::max(a.PuntoPisadaDefault, 0.0));
    m_player->SetPisada(a.PuntoPisadaDefault);
    m_progreso->SetIntro(a.Intro);
    m_progreso->SetCue(a.Cue);
    m_progreso->Repintar();
    m_cargando = false;
}

void TFrmCancion::AlCambiarFade()
{
    const int i = ArchivoActual();
    // The slider follows the tick even while loading.
    m_slFadeOut->setEnabled(m_chkFade->isChecked());
    if (m_cargando || i < 0)
        return;
    TArchivoCancion& a = m_cancion->Archivos[i];
    if (m_chkFade->isChecked()) {
        // A missing fade, or one longer than the cue, starts at 1000 ms. For example, a cue of 12
        // s with a 15000 ms fade gives 1000. Setting the slider also triggers its handler, which
        // passes the value on while "Fade:" is ticked.
        if (!a.FadeTimeMS || *a.FadeTimeMS > a.Cue * 1000)
            a.FadeTimeMS = 1000;
        m_slFadeOut->setValue(int(*a.FadeTimeMS));
    } else {
        // Unticking removes the fade from the row and parks the slider at its maximum.
        a.FadeTimeMS.reset();
        m_slFadeOut->setValue(m_slFadeOut->maximum());
    }
    MostrarFade(a.FadeTimeMS);
}

void TFrmCancion::MostrarFade(const std::optional<double>& fadeTimeMS)
{
    m_progreso->PaintFadeTime = fadeTimeMS.has_value();
    // With no fade the player keeps whatever fade time it was last given; only the display stops
    // drawing it.
    if (fadeTimeMS)
        m_player->SetFadeTimeMS(int(*fadeTimeMS));
    m_progreso->Repintar();
}

void TFrmCancion::MostrarTransporte(TEstadoTransporte estado)
{
    // The button of the state in colour, the other in black.
    const auto mostrar = [](QPushButton* b, const QString& texto, bool activo) {
        b->setText(texto);
        b->setStyleSheet(activo ? QStringLiteral("color: #008000; font-weight: bold;") : QString());
    };
    mostrar(m_btnPlay,
            estado == TEstadoTransporte::Reproduciendo ? QStringLiteral("▶ Reproduciendo")
                                                       : QStringLiteral("▶"),
            estado == TEstadoTransporte::Reproduciendo);
    mostrar(m_btnPause,
            estado == TEstadoTransporte::Pausado ? QStringLiteral("❚❚ En pausa")
                                                 : QStringLiteral("❚❚"),
            estado == TEstadoTransporte::Pausado);
    m_btnPause->setAccessibleDescription(
        estado == TEstadoTransporte::Pausado ? QStringLiteral("En pausa") : QString());
    m_btnPlay->setAccessibleDescription(
        estado == TEstadoTransporte::Reproduciendo ? QStringLiteral("Reproduciendo") : QString());
}

void TFrmCancion::TerminarBusquedaDeCue()
{
    // Does nothing when no search is running, so every exit path can call it; it pairs with the
    // single `PonerCursorEspera` in `AutoCue`.
    if (!m_buscandoCue)
        return;
    m_buscandoCue = false;
    QuitarCursorEspera();
}

double TFrmCancion::Marcador(bool& hay)
{
    // A marker counts only when exactly one is set; it is consumed on reading. Otherwise the
    // result is 0 and `hay` is false.
    hay = m_progreso->MarcadoresCount() == 1;
    const double posicion = hay ? m_progreso->GetMarcador(0).Posicion : 0;
    if (hay)
        m_progreso->ClearMarcadores();
    return posicion;
}

void TFrmCancion::Play()
{
    // Does nothing without a sound device or when the player does not hold the shown file.
    if (m_sinReproductor || !ArchivoActualAbierto())
        return;
    // A single marker sets the start position; markers are cleared whether or not one was used.
    if (m_progreso->MarcadoresCount() == 1)
        m_player->SetPosition(m_progreso->GetMarcador(0).Posicion);
    m_progreso->ClearMarcadores();
    m_player->Play();
    // The buttons are updated only if the player really started; `OnPlay` reports it as well.
    if (m_player->IsPlaying())
        MostrarTransporte(TEstadoTransporte::Reproduciendo);
    m_progreso->SetPerformer(m_edInterpreteAMostrar->text());
    m_progreso->SetTitle(m_edTitulo->text());
}

void TFrmCancion::Pause()
{
    if (m_archivoAbierto.isEmpty())
        return;
    m_player->Pause();
    // The state is read back from the player after `Pause`, not assumed from it.
    MostrarTransporte(m_player->IsPaused()    ? TEstadoTransporte::Pausado
                      : m_player->IsPlaying() ? TEstadoTransporte::Reproduciendo
                                              : TEstadoTransporte::Detenido);
}

void TFrmCancion::Stop()
{
    // The buttons change through the player's `OnStop` callback.
    m_player->Stop();
}

void TFrmCancion::SetIntro()
{
    // A point is measured on the file shown only; one the player could not open keeps its own.
    const int i = ArchivoActual();
    if (!ArchivoActualAbierto())
        return;
    // Playing or paused the point is the position: the marker stays for later.
    const bool activo = m_player->IsPlaying() || m_player->IsPaused();
    bool hay = false;
    // Only when stopped is the marker read, and with it consumed.
    const double marcador = activo ? 0 : Marcador(hay);
    m_cancion->Archivos[i].Intro = PuntoDesdeReproductor(
        activo, m_player->Position(), hay ? std::optional<double>(marcador) : std::nullopt);
    m_player->SetIntro(m_cancion->Archivos[i].Intro);
    MostrarPuntos();
}

void TFrmCancion::SetPisada()
{
    const int i = ArchivoActual();
    if (!ArchivoActualAbierto())
        return;
    const bool activo = m_player->IsPlaying() || m_player->IsPaused();
    bool hay = false;
    const double marcador = activo ? 0 : Marcador(hay);
    // The player is given the new point by `MostrarPuntos`, which calls `SetPisada`.
    m_cancion->Archivos[i].PuntoPisadaDefault = PuntoDesdeReproductor(
        activo, m_player->Position(), hay ? std::optional<double>(marcador) : std::nullopt);
    // A point of 0 leaves "Pisada:" as it is.
    MostrarPuntos();
}

void TFrmCancion::SetCue()
{
    const int i = ArchivoActual();
    if (!ArchivoActualAbierto())
        return;
    const double duracion = m_player->Duration();
    const bool activo = m_player->IsPlaying() || m_player->IsPaused();
    double cue = 0;
    if (activo) {
        // While playing or paused, the position is used, and `AceptaCue` may refuse it against the
        // duration; the cue then stays as it was.
        cue = CueDesdeReproductor(true, duracion, m_player->Position(), std::nullopt);
        if (!m_cancion->AceptaCue(cue, duracion))
            return;
    } else {
        bool hay = false;
        const double marcador = Marcador(hay);
        // Stopped, the cue is worked out from the duration and the single marker, if there is one.
        cue = CueDesdeReproductor(false, duracion, 0,
                                  hay ? std::optional<double>(marcador) : std::nullopt);
    }
    m_cancion->Archivos[i].Cue = cue;
    m_player->SetCue(cue);
    // With "Fade:" unticked, a new cue drops any stored fade.
    if (!m_chkFade->isChecked())
        m_cancion->Archivos[i].FadeTimeMS.reset();
    MostrarPuntos();
}

void TFrmCancion::AutoCue()
{
    // The search needs the file that the player opened to still exist on disk; its result arrives
    // in `OnCueFound`.
    if (!ArchivoActualAbierto() || !QFileInfo::exists(m_player->FileName()))
        return;
    // One busy cursor however many times it is asked.
    if (!m_buscandoCue) {
        m_buscandoCue = true;
        PonerCursorEspera();
    }
    m_player->StartFindCue();
}

bool TFrmCancion::eventFilter(QObject* objeto, QEvent* evento)
{
    // The key given the focus from another page (a key in use): its page comes up with it.
    if (objeto == m_edClave && evento->type() == QEvent::FocusIn && !m_edClave->isVisible()) {
        for (int i = 0; i < PageControl()->count(); ++i)
            if (PageControl()->widget(i)->isAncestorOf(m_edClave))
                PageControl()->setCurrentIndex(i);
        // False lets the focus event go on to the editor.
        return false;
    }
    if (objeto == m_progreso &&
        (evento->type() == QEvent::MouseButtonPress || evento->type() == QEvent::MouseMove)) {
        auto* raton = static_cast<QMouseEvent*>(evento);
        // A press always counts; a move counts only while the left button is held, which gives
        // dragging.
        const bool presionado =
            evento->type() == QEvent::MouseButtonPress || (raton->buttons() & Qt::LeftButton);
        if (!presionado || !ArchivoActualAbierto())
            return false;
        // The x position scaled over the width less 4 pixels (at least 1). For example, a 200 s
        // file, a width of 504 and x = 250 give 200 × 250 / 500 = 100 s.
        const double segundos =
            m_player->Duration() * raton->position().x() / std::max(m_progreso->width() - 4, 1);
        // While playing, only a press seeks and a drag is ignored. Otherwise the single marker is
        // replaced, and a position left of the widget is held at 0 s.
        if (m_player->IsPlaying()) {
            if (evento->type() == QEvent::MouseButtonPress)
                m_player->SetPosition(segundos);
        } else {
            m_progreso->ClearMarcadores();
            m_progreso->AddMarcador(kColorMarcador, std::max(segundos, 0.0));
            m_progreso->update();
        }
        // The event is consumed, so the display itself does not receive it.
        return true;
    }
    // Everything else goes to the item form's own filter.
    return TFrmItem::eventFilter(objeto, evento);
}
