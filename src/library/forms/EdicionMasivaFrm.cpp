/*
 * Dialog that edits many songs at once. Each group of values (artists, categories, sound codes,
 * each plain column, allowed hours, validity) has a checkbox, and its editors are enabled only
 * while that box is checked. Cargar builds the mass-edit flow for the chosen songs, fills the
 * combos from the database, loads the values the songs share and calls Mostrar, which copies them
 * into the controls. Leer copies the controls back into the flow's values; the list groups are
 * changed directly in those values by their buttons and then redrawn. EditarCanciones runs the
 * whole sequence as a modal dialog.
 */
#include "EdicionMasivaFrm.h"

#include "AgregarInterpreteACancionFrm.h"
#include "ArtistasZEL.h"
#include "CategoriaDeCancionFrm.h"
#include "ControlesVentana.h"
#include "DisquerasZEL.h"
#include "EdicionMasivaZEL.h"
#include "EnlaceDatos.h"
#include "EstructuraBDZel.h"
#include "ListasBiblioteca.h"
#include "SeleccionarCodigoSonoroFrm.h"
#include "TrabajoVentana.h"
#include "TsmStrings.h"
#include "tsmDialogos.h"
#include "tsmUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The characters a column of the songs' table holds.
int LargoDeAudio(const QString& columna)
{
    // The maximum length of the named column of the audio table, which is used to limit the
    // matching editor.
    return LargoDeColumnaZel(QStringLiteral("audio"), columna);
}

QPushButton* Boton(QWidget* padre, const QString& nombre, const QString& texto)
{
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(nombre);
    // Not auto-default, so a button that receives focus does not take over Enter in the dialog.
    b->setAutoDefault(false);
    return b;
}

QComboBox* Lista(QWidget* padre, const QString& nombre, const QStringList& textos)
{
    auto* c = new QComboBox(padre);
    c->setObjectName(nombre);
    c->addItems(textos);
    return c;
}

// Grid rows from Sunday, as the window shows them, to the song's weekday (0 = Monday).
int DiaDeFila(int fila)
{
    // Row 0 (Sunday) gives 6, row 1 (Monday) gives 0, and row 6 (Saturday) gives (6+6)%7 = 5.
    return (fila + 6) % 7;
}
} // namespace

TFrmEdicionMasiva::TFrmEdicionMasiva(QWidget* owner)
    : TFrmOKCancel(owner)
{
    setObjectName(QStringLiteral("FrmEdicionMasiva"));
    setWindowTitle(QStringLiteral("Edición masiva de canciones"));
    // Fits a 1366×768 screen with its buttons.
    resize(1250, 680);
    // The left side takes 2 parts of the width and the right side 3.
    auto* raiz = new QHBoxLayout(pnlMain());
    auto* izquierda = new QVBoxLayout;
    auto* derecha = new QVBoxLayout;
    raiz->addLayout(izquierda, 2);
    raiz->addLayout(derecha, 3);

    // Artists
    auto* artistas = new QWidget(pnlMain());
    auto* ca = new QGridLayout(artistas);
    m_artistas = new QTreeWidget(artistas);
    m_artistas->setObjectName(QStringLiteral("lstArtistas"));
    m_artistas->setHeaderLabels(
        {QStringLiteral("Nombre"), QStringLiteral("Rol"), QStringLiteral("Separar")});
    m_artistas->setRootIsDecorated(false);
    m_artistas->setAccessibleName(QStringLiteral("Artistas"));
    m_edInterpreteAMostrar = new QLineEdit(artistas);
    m_edInterpreteAMostrar->setObjectName(QStringLiteral("edInterpreteAMostrar"));
    LimitarAColumna(m_edInterpreteAMostrar, LargoDeAudio(QStringLiteral("InterpreteAMostrar")));
    auto* lbl = EtiquetaNombrada(artistas, QStringLiteral("Texto a mostrar como &interprete:"),
                                 m_edInterpreteAMostrar, QStringLiteral("lblInterpreteAMostrar"));
    auto* botones = new QVBoxLayout;
    // Index of the selected artist row; indexOfTopLevelItem gives -1 when no row is selected.
    const auto indice = [this] {
        return m_artistas->indexOfTopLevelItem(m_artistas->currentItem());
    };
    // Builds one artist button and adds it to the button column. The lambda captures the
    // constructor's locals by reference and is used only inside this constructor.
    const auto boton = [&](const char* nombre, const QString& texto, const char* accesible,
                           auto accion) {
        auto* b = Boton(artistas, QString::fromLatin1(nombre), texto);
        b->setAccessibleName(QString::fromUtf8(accesible));
        // What the catalogue cannot give is shown, with the list and its artists as they were.
        Conectar(b, &QPushButton::clicked, this, [this, accion] {
            // The controls are read first, so the checked state and the performer text typed so
            // far are in the values before the action changes them.
            Leer();
            const TArtistasMasivos antes = m_edicion->Valores.Artistas.Valor;
            try {
                accion();
                MostrarArtistas();
            } catch (...) {
                m_edicion->Valores.Artistas.Valor = antes;
                throw;
            }
        });
        botones->addWidget(b);
    };
    boton("btnAgregarArtista", QStringLiteral("Agregar ..."), "Agregar artista", [this] {
        // A new artist starts unchosen, with role 1 and marked for separation. The edit button
        // passes the edited row's index where -1 is passed here.
        int artista = -1, rol = 1;
        bool separar = true;
        if (TFrmAgregarInterpreteACancion::Elegir(this, m_edicion->Valores.Artistas.Valor.Lista, -1,
                                                  artista, rol, separar))
            m_edicion->AgregarArtista(artista, rol, separar);
    });
    boton("btnQuitarArtista", QStringLiteral("Quitar"), "Quitar artista", [this, indice] {
        // Without a selected row nothing is removed.
        if (indice() >= 0)
            m_edicion->QuitarArtista(indice());
    });
    boton("btnEditarArtista", QStringLiteral("Editar ..."), "Editar artista", [this, indice] {
        const int i = indice();
        if (i < 0)
            return;
        // A copy of the selected row, so the chooser opens with its artist, role and separation
        // flag.
        const TArtistaCancion a = m_edicion->Valores.Artistas.Valor.Lista[i];
        int artista = a.ID_Artista, rol = a.ID_RolArtista;
        bool separar = a.UsarParaSeparacion;
        if (TFrmAgregarInterpreteACancion::Elegir(this, m_edicion->Valores.Artistas.Valor.Lista, i,
                                                  artista, rol, separar))
            m_edicion->EditarArtista(i, artista, rol, separar);
    });
    // Up is -1 and down is +1 in list order; the selected index is passed as indice() returns it.
    boton("btnSubir", QStringLiteral("Subir"), "Subir artista",
          [this, indice] { m_edicion->MoverArtista(indice(), -1); });
    boton("btnBajar", QStringLiteral("Bajar"), "Bajar artista",
          [this, indice] { m_edicion->MoverArtista(indice(), 1); });
    // The shown-performer text is recomputed from the current artist list; MostrarArtistas, which
    // runs after every action, then puts it in the editor in place of what was typed.
    boton("btnCalcularInterprete", QStringLiteral("Calcular"), "Calcular intérprete", [this] {
        m_edicion->Valores.Artistas.Valor.InterpreteAMostrar =
            CalcularInterpreteAMostrar(m_edicion->Valores.Artistas.Valor.Lista);
    });
    botones->addStretch();
    ca->addWidget(m_artistas, 0, 0, 1, 2);
    ca->addLayout(botones, 0, 2);
    ca->addWidget(lbl, 1, 0, 1, 3);
    ca->addWidget(m_edInterpreteAMostrar, 2, 0, 1, 3);
    izquierda->addWidget(Grupo(pnlMain(), QStringLiteral("chkArtistas"),
                               QStringLiteral("Artistas (Interpretes, Compositores, etc)"),
                               artistas));

    // Categories
    auto* categorias = new QWidget(pnlMain());
    auto* cc = new QHBoxLayout(categorias);
    m_categorias = new QTreeWidget(categorias);
    m_categorias->setObjectName(QStringLiteral("lstCategorias"));
    m_categorias->setHeaderLabels(
        {QStringLiteral("Categoría"), QStringLiteral("Cambio automático")});
    m_categorias->setRootIsDecorated(false);
    m_categorias->setAccessibleName(QStringLiteral("Categorías"));
    auto* bc = new QVBoxLayout;
    auto* agregarCat =
        Boton(categorias, QStringLiteral("btnAgregarCategoria"), QStringLiteral("Agregar ..."));
    auto* editarCat =
        Boton(categorias, QStringLiteral("btnEditarCategoria"), QStringLiteral("Editar ..."));
    auto* quitarCat =
        Boton(categorias, QStringLiteral("btnQuitarCategoria"), QStringLiteral("Quitar"));
    agregarCat->setAccessibleName(QStringLiteral("Agregar categoría"));
    editarCat->setAccessibleName(QStringLiteral("Editar categoría"));
    quitarCat->setAccessibleName(QStringLiteral("Quitar categoría"));
    // Unlike the artist buttons, the category and code buttons run their action inside SinFalla
    // and redraw the list afterwards whether or not it succeeded.
    Conectar(agregarCat, &QPushButton::clicked, this, [this] {
        SinFalla([this] {
            TfrmCategoriaDeCancion::AgregarALista(
                this, m_edicion->Valores.Categorias.Valor,
                [this](int categoria, bool cambiar, const QDate& fecha, int destino) {
                    m_edicion->AgregarCategoria(categoria, cambiar, fecha, destino);
                });
        });
        MostrarCategorias();
    });
    Conectar(editarCat, &QPushButton::clicked, this, [this] {
        const int i = m_categorias->indexOfTopLevelItem(m_categorias->currentItem());
        if (i < 0)
            return;
        // A reference into the flow's category list, so the edit changes that entry in place.
        TCategoriaCancion& c = m_edicion->Valores.Categorias.Valor[i];
        SinFalla([&] {
            TfrmCategoriaDeCancion::EditarDeLista(
                this, c, [this, &c](int, bool cambiar, const QDate& fecha, int destino) {
                    // The first argument, the category, is ignored: an edit changes only the
                    // automatic change, its date and its destination.
                    AsignarCambioDeCategoria(ObtenerConeccion(), c, cambiar, fecha, destino);
                });
        });
        MostrarCategorias();
    });
    Conectar(quitarCat, &QPushButton::clicked, this, [this] {
        const int i = m_categorias->indexOfTopLevelItem(m_categorias->currentItem());
        // With no selection nothing is removed, but the list is still redrawn.
        if (i >= 0)
            m_edicion->Valores.Categorias.Valor.removeAt(i);
        MostrarCategorias();
    });
    bc->addWidget(agregarCat);
    bc->addWidget(editarCat);
    bc->addWidget(quitarCat);
    bc->addStretch();
    cc->addWidget(m_categorias, 1);
    cc->addLayout(bc);
    izquierda->addWidget(Grupo(pnlMain(), QStringLiteral("chkCategorias"),
                               QStringLiteral("Categorías"), categorias));

    // Sound codes
    auto* codigos = new QWidget(pnlMain());
    auto* cs = new QHBoxLayout(codigos);
    m_codigos = new QListWidget(codigos);
    m_codigos->setObjectName(QStringLiteral("lstCodigosSonoros"));
    m_codigos->setMaximumHeight(90);
    m_codigos->setAccessibleName(QStringLiteral("Códigos sonoros"));
    auto* bs = new QVBoxLayout;
    auto* agregarCod =
        Boton(codigos, QStringLiteral("btnAgregarCodigoSonoro"), QStringLiteral("Agregar ..."));
    auto* quitarCod =
        Boton(codigos, QStringLiteral("btnQuitarCodigoSonoro"), QStringLiteral("Quitar"));
    agregarCod->setAccessibleName(QStringLiteral("Agregar código sonoro"));
    quitarCod->setAccessibleName(QStringLiteral("Quitar código sonoro"));
    Conectar(agregarCod, &QPushButton::clicked, this, [this] {
        int codigo = -1;
        QString nombre;
        SinFalla([&] {
            // The chosen code is appended only when the chooser returns true.
            if (TFrmSeleccionarCodigoSonoro::Elegir(this, codigo, nombre))
                m_edicion->Valores.CodigosSonoros.Valor << TCodigoSonoroCancion{-1, codigo, nombre};
        });
        MostrarCodigos();
    });
    Conectar(quitarCod, &QPushButton::clicked, this, [this] {
        if (m_codigos->currentRow() >= 0)
            m_edicion->Valores.CodigosSonoros.Valor.removeAt(m_codigos->currentRow());
        MostrarCodigos();
    });
    bs->addWidget(agregarCod);
    bs->addWidget(quitarCod);
    cs->addWidget(m_codigos, 1);
    cs->addLayout(bs);
    izquierda->addWidget(Grupo(pnlMain(), QStringLiteral("chkCodigoSonoro"),
                               QStringLiteral("Códigos sonoros"), codigos));

    // Plain columns
    auto* columnas = new QWidget(pnlMain());
    auto* cp = new QGridLayout(columnas);
    cp->setContentsMargins(0, 0, 0, 0);
    int fila = 0;
    // Each plain column gets a checkbox and an editor, two pairs per grid row. Pair n goes to row
    // n/2, in columns 0-1 when n is even and 2-3 when it is odd; the fifth pair (n=4, Año) lands
    // in row 2, columns 0 and 1. The editor starts disabled and follows its checkbox.
    const auto campo = [&](const char* casilla, const QString& caption, QWidget* editor) {
        auto* chk = new QCheckBox(caption, columnas);
        chk->setObjectName(QString::fromLatin1(casilla));
        editor->setEnabled(false);
        Nombrar(editor, caption);
        connect(chk, &QCheckBox::toggled, editor, &QWidget::setEnabled);
        // Kept in m_casillas so that Casilla can find it by object name.
        m_casillas << chk;
        cp->addWidget(chk, fila / 2, (fila % 2) * 2);
        cp->addWidget(editor, fila / 2, (fila % 2) * 2 + 1);
        ++fila;
    };
    m_cboTabKestro = Lista(columnas, QStringLiteral("cboTabKestro"), {});
    m_cboTabKestro->setEditable(true);
    LimitarAColumna(m_cboTabKestro, LargoDeAudio(QStringLiteral("TabKestro")));
    campo("chkTabKestro", QStringLiteral("Pestaña Kestro:"), m_cboTabKestro);
    m_edAlbum = new QLineEdit(columnas);
    m_edAlbum->setObjectName(QStringLiteral("edAlbum"));
    LimitarAColumna(m_edAlbum, LargoDeAudio(QStringLiteral("Album")));
    campo("chkAlbum", QStringLiteral("Album:"), m_edAlbum);
    m_cboIdioma = Lista(columnas, QStringLiteral("cboIdioma"), {});
    m_cboIdioma->setEditable(true);
    LimitarAColumna(m_cboIdioma, LargoDeAudio(QStringLiteral("Idioma")));
    campo("chkIdioma", QStringLiteral("Idioma:"), m_cboIdioma);
    m_cboDisquera = Lista(columnas, QStringLiteral("cboDisquera"), {});
    campo("chkDisquera", QStringLiteral("Disquera:"), m_cboDisquera);
    m_edYear = new QLineEdit(columnas);
    m_edYear->setObjectName(QStringLiteral("edYear"));
    // The masks allow at most four digits for the year and three for the BPM.
    m_edYear->setInputMask(QStringLiteral("9999"));
    campo("chkYear", QStringLiteral("Año:"), m_edYear);
    const QStringList cinco{"1", "2", "3", "4", "5"};
    m_cboAnimo = Lista(columnas, QStringLiteral("cboAnimo"), cinco);
    campo("chkAnimo", QStringLiteral("Animo:"), m_cboAnimo);
    m_edBPM = new QLineEdit(columnas);
    m_edBPM->setObjectName(QStringLiteral("edBPM"));
    m_edBPM->setInputMask(QStringLiteral("999"));
    campo("chkBPM", QStringLiteral("BPM:"), m_edBPM);
    m_cboRitmo = Lista(columnas, QStringLiteral("cboRitmo"), cinco);
    campo("chkRitmo", QStringLiteral("Ritmo:"), m_cboRitmo);
    QStringList estrellas;
    // The ranking items are 1 to 5 star characters; item i has i stars.
    for (int i = 1; i <= 5; ++i)
        estrellas << QString(i, QChar(0x2605));
    m_cboRanking = Lista(columnas, QStringLiteral("cboRanking"), estrellas);
    campo("chkRanking", QStringLiteral("Ranking:"), m_cboRanking);
    derecha->addWidget(columnas);

    // Allowed hours
    auto* horarios = new QWidget(pnlMain());
    auto* ch = new QGridLayout(horarios);
    ch->setSpacing(1);
    // Day names in display order starting with Sunday; DiaDeFila turns a display row into the day
    // index used by m_horas.
    static const char* const dias[] = {"Domingo", "Lunes",   "Martes", "Miercoles",
                                       "Jueves",  "Viernes", "Sábado"};
    for (int h = 0; h < 24; ++h) {
        const QString t = QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
        auto* b = Boton(horarios, QStringLiteral("btnHora") + t, t);
        b->setAccessibleName(QStringLiteral("Hora ") + t);
        b->setMaximumWidth(28);
        b->setFlat(true);
        // Clicking an hour's header toggles that hour for every day: if all days have it checked
        // they are all cleared, otherwise they are all checked.
        Conectar(b, &QPushButton::clicked, this, [this, h] {
            bool todos = true;
            for (auto& dia : m_horas)
                todos = todos && dia[h]->isChecked();
            for (auto& dia : m_horas)
                dia[h]->setChecked(!todos);
        });
        // Column 0 holds the day buttons, so hour h is in column h+1.
        ch->addWidget(b, 0, h + 1);
    }
    for (int r = 0; r < 7; ++r) {
        const int d = DiaDeFila(r);
        auto* b = Boton(horarios, QStringLiteral("btnDia%1").arg(r), QString::fromUtf8(dias[r]));
        b->setFlat(true);
        // The same for a day's button: its 24 hours are all cleared if all were checked, otherwise
        // all checked. The lambda captures the day index d, not the row r.
        Conectar(b, &QPushButton::clicked, this, [this, d] {
            bool todos = true;
            for (QCheckBox* c : m_horas[d])
                todos = todos && c->isChecked();
            for (QCheckBox* c : m_horas[d])
                c->setChecked(!todos);
        });
        ch->addWidget(b, r + 1, 0);
        for (int h = 0; h < 24; ++h) {
            auto* c = new QCheckBox(horarios);
            // The name comes from the day index rather than the row, so Sunday's row 0 uses day 6.
            c->setObjectName(QStringLiteral("chk") + CampoHorario(d, h));
            c->setAccessibleName(QString::fromUtf8(dias[r]) + u' ' + QString::number(h));
            ch->addWidget(c, r + 1, h + 1);
            // m_horas is indexed by day (0 = Monday) and then by hour, the same order Mostrar and
            // Leer use with the flow's hour grid.
            m_horas[d][h] = c;
        }
    }
    derecha->addWidget(Grupo(pnlMain(), QStringLiteral("chkHorarios"),
                             QStringLiteral("Horarios en que se puede programar la canción"),
                             horarios));

    // Validity
    auto* vigencias = new QWidget(pnlMain());
    auto* cv = new QGridLayout(vigencias);
    // Builds one end of the validity period: a checkbox, a date and a whole hour, with the date
    // and hour editors following the checkbox. Their accessible names are built from the checkbox
    // text.
    const auto extremo = [&](int f, const QString& sufijo, const QString& texto, QCheckBox*& chk,
                             QDateEdit*& fecha, QSpinBox*& hora) {
        chk = new QCheckBox(texto, vigencias);
        chk->setObjectName(QStringLiteral("chkVigencia") + sufijo);
        fecha = new QDateEdit(vigencias);
        fecha->setObjectName(QStringLiteral("edVigencia") + sufijo);
        fecha->setCalendarPopup(true);
        fecha->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        hora = new QSpinBox(vigencias);
        hora->setObjectName(QStringLiteral("edHora") + sufijo);
        // Only whole hours can be entered; Leer always sets the minutes to 0.
        hora->setRange(0, 23);
        fecha->setAccessibleName(TextoAccesible(texto) + QStringLiteral(", fecha"));
        hora->setAccessibleName(TextoAccesible(texto) + QStringLiteral(", hora"));
        connect(chk, &QCheckBox::toggled, fecha, &QWidget::setEnabled);
        connect(chk, &QCheckBox::toggled, hora, &QWidget::setEnabled);
        cv->addWidget(chk, f, 0);
        cv->addWidget(fecha, f, 1);
        cv->addWidget(hora, f, 2);
    };
    extremo(0, QStringLiteral("Del"), QStringLiteral("Vigencia del:"), m_chkVigenciaDel,
            m_edVigenciaDel, m_edHoraDel);
    extremo(1, QStringLiteral("Al"), QStringLiteral("Vigencia al:"), m_chkVigenciaAl,
            m_edVigenciaAl, m_edHoraAl);
    derecha->addWidget(Grupo(pnlMain(), QStringLiteral("chkVigencias"),
                             QStringLiteral("Vigencias de la canción"), vigencias));
    derecha->addStretch();
}

TFrmEdicionMasiva::~TFrmEdicionMasiva() = default;

// Puts a group's content in a box headed by its checkbox. The content starts disabled and follows
// the checkbox, and the checkbox joins m_casillas.
QWidget* TFrmEdicionMasiva::Grupo(QWidget* padre, const QString& casilla, const QString& caption,
                                  QWidget* contenido)
{
    auto* caja = new QGroupBox(padre);
    auto* capa = new QVBoxLayout(caja);
    auto* chk = new QCheckBox(caption, caja);
    chk->setObjectName(casilla);
    contenido->setParent(caja);
    contenido->setEnabled(false);
    connect(chk, &QCheckBox::toggled, contenido, &QWidget::setEnabled);
    capa->addWidget(chk);
    capa->addWidget(contenido);
    m_casillas << chk;
    return caja;
}

// Linear search by object name, returning nullptr for an unknown name. Callers use the result
// directly, so each name they pass must be one given in the constructor.
QCheckBox* TFrmEdicionMasiva::Casilla(const QString& nombre) const
{
    for (QCheckBox* c : m_casillas)
        if (c->objectName() == nombre)
            return c;
    return nullptr;
}

void TFrmEdicionMasiva::Cargar(const QList<int>& canciones)
{
    // The wait cursor stays until Cargar returns, covering the database reads below.
    TGuardaCursorEspera cursor;
    auto flujo = std::make_unique<TFlujoEdicionMasiva>(Dialogos(), ObtenerConeccion(), canciones);
    // m_edicion points into the flow, which the base dialog owns after the move.
    m_edicion = &flujo->Edicion();
    AsignarFlujo(std::move(flujo));
    // With no songs the window keeps its fixed title.
    if (!canciones.isEmpty())
        setWindowTitle(m_edicion->Titulo());
    // The combos are filled before the values are loaded, so Mostrar can find the label by its
    // data and the texts among the items.
    m_cboIdioma->addItems(Idiomas(ObtenerConeccion()));
    m_cboTabKestro->addItems(PestanasKestro(ObtenerConeccion()));
    LlenarCombo(m_cboDisquera, OpcionesDeConsulta(ObtenerConeccion(), SQLDisquerasConNinguna()));
    m_edicion->CargarValoresComunes();
    Mostrar();
}

void TFrmEdicionMasiva::Mostrar()
{
    const TValoresMasivos& v = m_edicion->Valores;
    // The group checkboxes are set first; their toggled signal enables the group contents only
    // when the state changes.
    Casilla(QStringLiteral("chkArtistas"))->setChecked(v.Artistas.Marcado);
    Casilla(QStringLiteral("chkCategorias"))->setChecked(v.Categorias.Marcado);
    Casilla(QStringLiteral("chkCodigoSonoro"))->setChecked(v.CodigosSonoros.Marcado);
    Casilla(QStringLiteral("chkHorarios"))->setChecked(v.Horarios.Marcado);
    Casilla(QStringLiteral("chkVigencias"))->setChecked(v.Vigencias.Marcado);
    // Sets the column's checkbox from the group and returns the group's value only when it is
    // marked, otherwise an empty QVariant.
    const auto columna = [&](const char* casilla, const char* nombre) {
        const TGrupoMasivo<QVariant> g = v.Columnas.value(QString::fromLatin1(nombre));
        Casilla(QString::fromLatin1(casilla))->setChecked(g.Marcado);
        return g.Marcado ? g.Valor : QVariant();
    };
    m_cboTabKestro->setCurrentText(columna("chkTabKestro", "TabKestro").toString());
    m_edAlbum->setText(columna("chkAlbum", "Album").toString());
    m_cboIdioma->setCurrentText(columna("chkIdioma", "Idioma").toString());
    // When the label id is not in the combo, findData gives -1 and std::max falls back to the
    // first item.
    m_cboDisquera->setCurrentIndex(
        std::max(m_cboDisquera->findData(columna("chkDisquera", "ID_Disquera").toInt()), 0));
    // A year the songs do not share shows 0.
    const TGrupoMasivo<QVariant> year = v.Columnas.value(QStringLiteral("Year"));
    Casilla(QStringLiteral("chkYear"))->setChecked(year.Marcado);
    m_edYear->setText(year.Marcado ? year.Valor.toString() : QStringLiteral("0"));
    m_edBPM->setText(columna("chkBPM", "BPM").toString());
    for (const auto& [casilla, nombre, cbo] : {std::tuple("chkAnimo", "EstadoAnimo", m_cboAnimo),
                                               std::tuple("chkRitmo", "Ritmo", m_cboRitmo),
                                               std::tuple("chkRanking", "Ranking", m_cboRanking)}) {
        // Leer writes these three as the combo index plus one, so the values loaded here come from
        // the same scale.
        cbo->setCurrentIndex(PosicionEnLista(columna(casilla, nombre)));
    }
    // The hour grid shows the stored hours whether or not the group is marked.
    for (int d = 0; d < 7; ++d)
        for (int h = 0; h < 24; ++h)
            m_horas[d][h]->setChecked(v.Horarios.Valor[d][h]);
    // An invalid date-time means no bound: the box is unchecked, the editors disabled, and they
    // show today's date at hour 0. A valid one shows its date and hour, with the minutes dropped.
    const auto vigencia = [](const QDateTime& valor, QCheckBox* chk, QDateEdit* fecha,
                             QSpinBox* hora) {
        chk->setChecked(valor.isValid());
        // Set directly because toggled fires only when the check state changes, and the date and
        // hour editors start enabled while their checkbox starts unchecked.
        fecha->setEnabled(valor.isValid());
        hora->setEnabled(valor.isValid());
        fecha->setDate(valor.isValid() ? valor.date() : QDate::currentDate());
        hora->setValue(valor.isValid() ? valor.time().hour() : 0);
    };
    vigencia(v.Vigencias.Valor.Inicio, m_chkVigenciaDel, m_edVigenciaDel, m_edHoraDel);
    vigencia(v.Vigencias.Valor.Fin, m_chkVigenciaAl, m_edVigenciaAl, m_edHoraAl);
    // The list groups are drawn last, from the values already in the flow.
    MostrarArtistas();
    MostrarCategorias();
    MostrarCodigos();
}

void TFrmEdicionMasiva::MostrarArtistas()
{
    // The roles are read first: when they cannot be, the list stays as it was.
    const QHash<int, QString> roles = RolesPorID(ObtenerConeccion());
    m_artistas->clear();
    for (const TArtistaCancion& a : m_edicion->Valores.Artistas.Valor.Lista)
        new QTreeWidgetItem(m_artistas, {a.Nombre, roles.value(a.ID_RolArtista),
                                         a.UsarParaSeparacion ? QStringLiteral("✔") : QString()});
    m_edInterpreteAMostrar->setText(m_edicion->Valores.Artistas.Valor.InterpreteAMostrar);
}

void TFrmEdicionMasiva::MostrarCategorias()
{
    m_categorias->clear();
    for (const TCategoriaCancion& c : m_edicion->Valores.Categorias.Valor)
        new QTreeWidgetItem(m_categorias, {c.Descripcion, c.DescripcionCambiar});
}

void TFrmEdicionMasiva::MostrarCodigos()
{
    m_codigos->clear();
    for (const TCodigoSonoroCancion& c : m_edicion->Valores.CodigosSonoros.Valor)
        m_codigos->addItem(c.Nombre);
}

void TFrmEdicionMasiva::Leer()
{
    // Writes straight into the flow's values. The list groups' contents are already there, so for
    // artists only the checked state and the shown-performer text are read, and for categories and
    // codes only the checked state.
    TValoresMasivos& v = m_edicion->Valores;
    v.Artistas.Marcado = Casilla(QStringLiteral("chkArtistas"))->isChecked();
    v.Artistas.Valor.InterpreteAMostrar = m_edInterpreteAMostrar->text();
    v.Categorias.Marcado = Casilla(QStringLiteral("chkCategorias"))->isChecked();
    v.CodigosSonoros.Marcado = Casilla(QStringLiteral("chkCodigoSonoro"))->isChecked();
    v.Horarios.Marcado = Casilla(QStringLiteral("chkHorarios"))->isChecked();
    for (int d = 0; d < 7; ++d)
        for (int h = 0; h < 24; ++h)
            v.Horarios.Valor[d][h] = m_horas[d][h]->isChecked();
    v.Vigencias.Marcado = Casilla(QStringLiteral("chkVigencias"))->isChecked();
    const auto vigencia = [](QCheckBox* chk, QDateEdit* fecha, QSpinBox* hora) {
        // A checked end gives its date at the chosen hour with minute 0, so hour 14 gives 14:00
        // that day. An unchecked end gives an invalid date-time.
        return chk->isChecked() ? QDateTime(fecha->date(), QTime(hora->value(), 0)) : QDateTime();
    };
    v.Vigencias.Valor.Inicio = vigencia(m_chkVigenciaDel, m_edVigenciaDel, m_edHoraDel);
    v.Vigencias.Valor.Fin = vigencia(m_chkVigenciaAl, m_edVigenciaAl, m_edHoraAl);
    const auto columna = [&](const char* casilla, const char* nombre, const QVariant& valor) {
        v.Columnas[QString::fromLatin1(nombre)] = {
            Casilla(QString::fromLatin1(casilla))->isChecked(), valor};
    };
    const auto posicion = [](QComboBox* c) {
        // The combo position plus one, so the first item is 1; with no selection the value is
        // empty.
        return c->currentIndex() < 0 ? QVariant() : QVariant(c->currentIndex() + 1);
    };
    // Values as the load gives them, so that an untouched group compares equal.
    const auto texto = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    columna("chkTabKestro", "TabKestro", texto(m_cboTabKestro->currentText()));
    columna("chkAlbum", "Album", texto(m_edAlbum->text()));
    columna("chkIdioma", "Idioma", texto(m_cboIdioma->currentText()));
    // Only a positive id counts as a label; 0, a negative id or missing data is stored as an empty
    // value.
    columna("chkDisquera", "ID_Disquera",
            m_cboDisquera->currentData().toInt() > 0 ? m_cboDisquera->currentData() : QVariant());
    // Trimmed, so text made only of spaces is stored as empty.
    columna("chkYear", "Year", texto(m_edYear->text().trimmed()));
    columna("chkBPM", "BPM", texto(m_edBPM->text().trimmed()));
    columna("chkAnimo", "EstadoAnimo", posicion(m_cboAnimo));
    columna("chkRitmo", "Ritmo", posicion(m_cboRitmo));
    columna("chkRanking", "Ranking", posicion(m_cboRanking));
}

void TFrmEdicionMasiva::LeerEditores()
{
    // m_edicion is set only by Cargar; before that there are no values to write into.
    if (m_edicion)
        Leer();
}

bool TFrmEdicionMasiva::EditarCanciones(QWidget* padre, const QList<int>& canciones,
                                        TZConnection* coneccion)
{
    // Owned here, so the dialog is deleted when EditarCanciones returns.
    std::unique_ptr<TFrmEdicionMasiva> f(Crear<TFrmEdicionMasiva>(padre));
    if (coneccion)
        f->AsignarConeccion(coneccion);
    // Cargar must run after the connection is assigned, because it reads the combos and the shared
    // values through ObtenerConeccion.
    f->Cargar(canciones);
    // True only when the dialog closes with OK.
    return f->exec() == mrOk;
}
