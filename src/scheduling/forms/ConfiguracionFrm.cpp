/*
 * Edits the automation guide settings across three tabs: general paths, formats and flags, plus
 * two day-by-hour switch grids, one for song presentations and one for farewells. Each editor is
 * registered under its column name in m_textos, m_memos or m_casillas. MostrarValores copies the
 * flow's value map into the editors and LeerEditores copies it back. Bulk changes (a preset, a day
 * toggle, an hour toggle) first read the editors, then change the map, then show it again. Menu
 * items insert placeholders into the last editor used in the dialog, and memo edits are filtered
 * against the placeholder set allowed for that memo.
 */
#include "ConfiguracionFrm.h"

#include "ControlesVentana.h"
#include "EstructuraBDZel.h"
#include "TrabajoVentana.h"
#include "ZELGuia.h"
#include "tsmDialogos.h"
#include "tsmFechas.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSyntaxHighlighter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Allowed placeholders in blue, their parameters in green.
class TResaltadorComandos : public QSyntaxHighlighter
{
public:
    // conjunto chooses which placeholder set TramosDeComandos treats as allowed for this document.
    TResaltadorComandos(QTextDocument* documento, quint16 conjunto)
        : QSyntaxHighlighter(documento)
        , m_conjunto(conjunto)
    {}

protected:
    void highlightBlock(const QString& texto) override
    {
        // Spans come from TramosDeComandos for this one block only; text outside them keeps the
        // default format.
        for (const TTramoComando& t : TramosDeComandos(texto, m_conjunto))
            setFormat(t.Inicio, t.Largo, t.Parametro ? QColor(0, 128, 0) : QColor(0, 0, 255));
    }

private:
    quint16 m_conjunto;
};

// These function templates appear under the "Funciones" submenu of event memos; the list is built
// once and shared by every menu.
const QStringList& Funciones()
{
    static const QStringList r{QStringLiteral("RPAD(x[,c])"), QStringLiteral("LPAD(x[,c])"),
                               QStringLiteral("MAX(x)"), QStringLiteral("FECHA(s)")};
    return r;
}

// The names go through QLatin1String, so each must be plain Latin-1 text.
QStringList Comandos(std::initializer_list<const char*> nombres)
{
    QStringList r;
    for (const char* n : nombres)
        r << QLatin1String(n);
    return r;
}

} // namespace

TFrmConfiguracion::TFrmConfiguracion(QWidget* owner)
    : TFrmOKCancel(owner)
{
    setObjectName(QStringLiteral("FrmConfiguracion"));
    setWindowTitle(QStringLiteral("Configuración"));
    resize(900, 640);
    auto* capa = new QVBoxLayout(pnlMain());
    auto* encabezado = new QLabel(QStringLiteral("Configuración de automatización"), pnlMain());
    QFont negrita = encabezado->font();
    negrita.setBold(true);
    negrita.setPointSize(negrita.pointSize() + 2);
    encabezado->setFont(negrita);
    capa->addWidget(encabezado);
    m_paginas = new QTabWidget(pnlMain());
    m_paginas->setObjectName(QStringLiteral("pcConfiguracion"));
    m_paginas->addTab(PaginaGeneral(), QStringLiteral("General"));
    m_paginas->addTab(PaginaInterruptores(QStringLiteral("Entrada"), QStringLiteral("dbedEntradas"),
                                          QStringLiteral("Formato de las presentaciones (%CLAVE% "
                                                         "indica la clave del audio):"),
                                          QStringLiteral("FormatoEntradas")),
                      QStringLiteral("Presentaciones de las canciones"));
    m_paginas->widget(1)->setObjectName(QStringLiteral("tsPresentaciones"));
    m_paginas->addTab(PaginaInterruptores(QStringLiteral("Salida"), QStringLiteral("dbedSalidas"),
                                          QStringLiteral("Formato de las despedidas (%CLAVE% "
                                                         "indica la clave del audio):"),
                                          QStringLiteral("FormatoSalidas")),
                      QStringLiteral("Despedidas de las canciones"));
    m_paginas->widget(2)->setObjectName(QStringLiteral("tsDespedidas"));
    capa->addWidget(m_paginas);
    // The last focused line or plain-text editor inside this dialog becomes the target of menu
    // insertions. Focus moving to a button or any other widget leaves the target unchanged.
    Conectar(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ahora) {
        if (ahora && (qobject_cast<QLineEdit*>(ahora) || qobject_cast<QPlainTextEdit*>(ahora)) &&
            isAncestorOf(ahora))
            m_ultimoEditor = ahora;
    });
}

TFrmConfiguracion::~TFrmConfiguracion() = default;

int TFrmConfiguracion::Mostrar(QWidget* owner)
{
    // The unique_ptr deletes the dialog once exec returns, and the caller gets exec's result code.
    std::unique_ptr<TFrmConfiguracion> f(TFrmBase::Crear<TFrmConfiguracion>(owner));
    return f->exec();
}

// Each item inserts its own text at m_ultimoEditor. The menu has the dialog as parent, so it lives
// as long as the dialog.
QMenu* TFrmConfiguracion::MenuDe(const QStringList& elementos, bool funciones)
{
    auto* menu = new QMenu(this);
    for (const QString& e : elementos)
        Conectar(menu->addAction(e), &QAction::triggered, this, [this, e] { InsertarTexto(e); });
    if (funciones) {
        QMenu* sub = menu->addMenu(QStringLiteral("Funciones"));
        for (const QString& e : Funciones())
            Conectar(sub->addAction(e), &QAction::triggered, this, [this, e] { InsertarTexto(e); });
    }
    return menu;
}

QLineEdit* TFrmConfiguracion::Texto(const QString& nombre, const QString& campo)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(nombre);
    // The field is limited to the length of its column in the "configuracion" table.
    LimitarAColumna(e, LargoDeColumnaZel(QStringLiteral("configuracion"), campo));
    // The column name is the key that MostrarValores and LeerEditores use; a second editor for the
    // same column would replace the first in the map.
    m_textos.insert(campo, e);
    return e;
}

QCheckBox* TFrmConfiguracion::Casilla(const QString& texto, const QString& campo)
{
    auto* c = new QCheckBox(texto, this);
    // The object name is "chk" plus the column, for example chkJSON for the JSON column.
    c->setObjectName(QStringLiteral("chk") + campo);
    m_casillas.insert(campo, c);
    return c;
}

QPlainTextEdit* TFrmConfiguracion::Memo(const QString& nombre, const QString& campo,
                                        quint16 conjunto)
{
    auto* m = new QPlainTextEdit(this);
    m->setObjectName(nombre);
    m->setTabChangesFocus(true);
    // Memos are limited by the column's size in bytes, while Texto limits line edits by column
    // length.
    LimitarAColumna(m, BytesDeColumnaZel(QStringLiteral("configuracion"), campo));
    // The highlighter has the document as its parent, so it is deleted along with the memo's
    // document.
    new TResaltadorComandos(m->document(), conjunto);
    m_memos.insert(campo, m);
    // Every text change runs MemoCambiado with this memo's set, so text that is not allowed is
    // removed as it is typed or pasted.
    Conectar(m, &QPlainTextEdit::textChanged, this,
             [this, m, conjunto] { MemoCambiado(m, conjunto); });
    QMenu* menu = nullptr;
    // cgPrincipioFinal offers only date, next date and %SIGLAS%; cgHora adds the hour and the
    // reset of the accumulated duration. Any other set gets the full event list plus the Funciones
    // submenu.
    if (conjunto == cgPrincipioFinal)
        menu = MenuDe(Comandos({"%FECHA%", "%FECHA_SIGUIENTE%", "%SIGLAS%"}));
    else if (conjunto == cgHora)
        menu = MenuDe(Comandos({"%FECHA%", "%FECHA_SIGUIENTE%", "%SIGLAS%", "%HORA%",
                                "%REINICIAR_DURACION_ACUMULADA%"}));
    else
        menu =
            MenuDe(Comandos({"%FECHA%", "%FECHA_SIGUIENTE%", "%SIGLAS%", "%HORA%", "%EVENTO%",
                             "%GUID%", "%COMA_GUID%", "%XML_EVENTO_KESTRO%", "%DURACION_ACUMULADA%",
                             "%DURACION_ACUMULADA_POR_HORA%", "%INTERPRETE%", "%TITULO%",
                             "%DURACION_SEGUNDOS%", "%DURACION_CON_FORMATO%"}),
                   true);
    m->setContextMenuPolicy(Qt::CustomContextMenu);
    Conectar(m, &QWidget::customContextMenuRequested, this, [this, m, menu](const QPoint& p) {
        // A right-click makes this memo the insertion target, even if focus was last in another
        // editor.
        m_ultimoEditor = m;
        menu->exec(m->mapToGlobal(p));
    });
    return m;
}

QWidget* TFrmConfiguracion::PaginaGeneral()
{
    auto* pagina = new QWidget(this);
    pagina->setObjectName(QStringLiteral("tsGeneral"));
    auto* capa = new QVBoxLayout(pagina);

    auto* grupoArchivos =
        new QGroupBox(QStringLiteral("Generación de guias de automatización:"), pagina);
    auto* g1 = new QGridLayout(grupoArchivos);
    // Each call appends a grid row with the label in column 0 and the editor in column 1; without
    // a button, the editor spans columns 1 and 2.
    const auto fila = [](QGridLayout* g, const QString& etiqueta, QWidget* editor,
                         QWidget* boton = nullptr) {
        const int r = g->rowCount();
        g->addWidget(Etiqueta(editor->parentWidget(), etiqueta, editor), r, 0);
        g->addWidget(editor, r, 1, 1, boton ? 1 : 2);
        if (boton)
            g->addWidget(boton, r, 2);
    };
    // The folder field's browse button, after it in the tab order, named after what it picks.
    const auto carpeta = [this](QLineEdit* e, const QString& nombre, const QString& accesible) {
        auto* b = new QToolButton(e->parentWidget());
        b->setObjectName(nombre);
        b->setText(QStringLiteral("..."));
        b->setToolTip(accesible);
        b->setAccessibleName(accesible);
        Conectar(b, &QToolButton::clicked, this, [this, e] {
            // The picker starts from the field's current text. An empty result is treated as a
            // cancel and leaves the field unchanged.
            const QString c = m_flujo->ElegirCarpeta(e->text());
            if (!c.isEmpty())
                PonerTextoElegido(e, c, Dialogos());
        });
        return b;
    };
    QLineEdit* dir = Texto(QStringLiteral("dbeDir"), QStringLiteral("RutaGuia"));
    fila(g1, QStringLiteral("&Ruta donde se graban las guías:"), dir,
         carpeta(dir, QStringLiteral("btnDir"), QStringLiteral("Elegir la carpeta de las guías")));
    QLineEdit* archivo = Texto(QStringLiteral("dbTextArchivo"), QStringLiteral("NombreArchivo"));
    // The file name menu offers only %FECHA% and %SIGLAS%.
    QMenu* mnuArchivo = MenuDe(Comandos({"%FECHA%", "%SIGLAS%"}));
    archivo->setContextMenuPolicy(Qt::CustomContextMenu);
    Conectar(archivo, &QWidget::customContextMenuRequested, this,
             [this, archivo, mnuArchivo](const QPoint& p) {
                 m_ultimoEditor = archivo;
                 mnuArchivo->exec(archivo->mapToGlobal(p));
             });
    fila(g1, QStringLiteral("&Nombre del archivo:"), archivo);
    fila(g1, QStringLiteral("E&xtensión:"),
         Texto(QStringLiteral("dbeExtension"), QStringLiteral("Extension")));
    QLineEdit* respaldo =
        Texto(QStringLiteral("dbeDirRespaldo"), QStringLiteral("RutaGuiaRespaldo"));
    fila(g1, QStringLiteral("Ruta para las &guías de respaldo:"), respaldo,
         carpeta(respaldo, QStringLiteral("btnDirRespaldo"),
                 QStringLiteral("Elegir la carpeta de las guías de respaldo")));
    capa->addWidget(grupoArchivos);

    auto* grupoFormato =
        new QGroupBox(QStringLiteral("Formato de guías de automatización:"), pagina);
    auto* g2 = new QGridLayout(grupoFormato);
    const struct
    {
        const char* nombre;
        const char* campo;
        const char* etiqueta;
        quint16 conjunto;
    } memos[] = {
        {"DBMemoAntesGuia", "CharPrincipioGuia", "&Inicio de la guía:", cgPrincipioFinal},
        {"DBMemoAntesHora", "CharAntesHora", "Antes de la &hora:", cgHora},
        {"DBMemoClave", "CharClave", "En el &evento:", cgEvento},
        {"DBMemoDespuesHora", "CharDespuesHora", "Fina&l de la hora:", cgHora},
        {"DBMemoDespuesGuia", "CharFinalGuia", "Final de la g&uia:", cgPrincipioFinal},
        {"DBMemoComerciales", "CharComerciales", "@C&OMERCIALES:", cgEvento},
    };
    // Memos fill two columns. Memo i goes to column i%2, its label to row (i/2)*2 and the memo to
    // the row below. For example, i=3 (DBMemoDespuesHora) puts the label in row 2 and the memo in
    // row 3 of column 1.
    int i = 0;
    for (const auto& m : memos) {
        QPlainTextEdit* memo = Memo(QLatin1String(m.nombre), QLatin1String(m.campo), m.conjunto);
        memo->setMinimumHeight(48);
        g2->addWidget(Etiqueta(grupoFormato, QString::fromUtf8(m.etiqueta), memo), (i / 2) * 2,
                      i % 2);
        g2->addWidget(memo, (i / 2) * 2 + 1, i % 2);
        ++i;
    }
    // A stretch of 1 gives the format group the page's spare vertical space.
    capa->addWidget(grupoFormato, 1);

    auto* g3 = new QGridLayout();
    fila(g3, QStringLiteral("Formato de las &fechas:"),
         Texto(QStringLiteral("dbeFormatoFecha"), QStringLiteral("FormatoFecha")));
    fila(g3, QStringLiteral("Formato de las hora&s:"),
         Texto(QStringLiteral("dbeFormatoHora"), QStringLiteral("FormatoHora")));
    m_cmbConfiguracion = new QComboBox(pagina);
    m_cmbConfiguracion->setObjectName(QStringLiteral("cmbConfiguracion"));
    m_cmbConfiguracion->addItems(NombresDePresets());
    // No preset is shown as selected at first, so the first real choice comes from the user.
    m_cmbConfiguracion->setCurrentIndex(-1);
    m_cmbConfiguracion->setAccessibleName(QStringLiteral("Configuración"));
    // activated fires even when the same entry is picked again, so a preset can be reapplied after
    // further edits.
    Conectar(m_cmbConfiguracion, &QComboBox::activated, this, [this](int i) { AplicarPreset(i); });
    fila(g3, QStringLiteral("&Configuración:"), m_cmbConfiguracion);
    capa->addLayout(g3);
    auto* casillas = new QGridLayout();
    // Each checkbox is keyed by its column and is stored as 1 or 0.
    casillas->addWidget(Casilla(QStringLiteral("Escapar caracteres JSON"), QStringLiteral("JSON")),
                        0, 0);
    casillas->addWidget(Casilla(QStringLiteral("Incluir los textos al automatizar"),
                                QStringLiteral("IncluirTextos")),
                        0, 1);
    casillas->addWidget(Casilla(QStringLiteral("Revisar que existan guias en cabina al salir"),
                                QStringLiteral("RevisarGuiasEnCabina")),
                        0, 2);
    casillas->addWidget(
        Casilla(QStringLiteral("Escapar caracteres XML"), QStringLiteral("EscaparXML")), 1, 0);
    casillas->addWidget(Casilla(QStringLiteral("Ligar presentaciones y despedidas de canciones"),
                                QStringLiteral("LigarEntradasYSalidas")),
                        1, 1);
    casillas->addWidget(Casilla(QStringLiteral("Codificar UTF8"), QStringLiteral("CodificarUTF8")),
                        1, 2);
    capa->addLayout(casillas);
    return pagina;
}

QWidget* TFrmConfiguracion::PaginaInterruptores(const QString& prefijo, const QString& nombreEditor,
                                                const QString& etiqueta, const QString& campo)
{
    auto* pagina = new QWidget(this);
    auto* capa = new QVBoxLayout(pagina);
    QLineEdit* formato = Texto(nombreEditor, campo);
    QMenu* menu = MenuDe(Comandos({"%FECHA%", "%SIGLAS%", "%HORA%"}));
    formato->setContextMenuPolicy(Qt::CustomContextMenu);
    Conectar(formato, &QWidget::customContextMenuRequested, this,
             [this, formato, menu](const QPoint& p) {
                 m_ultimoEditor = formato;
                 menu->exec(formato->mapToGlobal(p));
             });
    capa->addWidget(Etiqueta(pagina, etiqueta, formato));
    capa->addWidget(formato);
    auto* desplazable = new QScrollArea(pagina);
    desplazable->setWidgetResizable(true);
    auto* rejillaW = new QWidget(desplazable);
    auto* rejilla = new QGridLayout(rejillaW);
    rejilla->setSpacing(2);
    // Row 0 holds the seven day buttons in columns 1 to 7; each one toggles that day's column of
    // switches through the value map.
    for (int d = 0; d < 7; ++d) {
        auto* b = new QPushButton(NombreDelDia(d), rejillaW);
        b->setObjectName(QStringLiteral("btn") + prefijo + NombreCortoDelDia(d));
        Conectar(b, &QPushButton::clicked, this, [this, prefijo, d] { AlternarDia(prefijo, d); });
        rejilla->addWidget(b, 0, d + 1);
    }
    // Rows 1 to 24 each hold an hour button in column 0 that toggles its row. For example, prefijo
    // "Entrada" with h=7 gives the button btnEntradaHora07.
    for (int h = 0; h < 24; ++h) {
        auto* b = new QPushButton(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')), rejillaW);
        b->setObjectName(QStringLiteral("btn") + prefijo +
                         QStringLiteral("Hora%1").arg(h, 2, 10, QLatin1Char('0')));
        b->setFlat(true);
        Conectar(b, &QPushButton::clicked, this, [this, prefijo, h] { AlternarHora(prefijo, h); });
        rejilla->addWidget(b, h + 1, 0);
        for (int d = 0; d < 7; ++d) {
            // Each switch goes into m_casillas under ColumnaDeInterruptor's name, so it is shown
            // and saved like the general checkboxes; that makes 7 × 24 = 168 switches per page.
            const QString columna = ColumnaDeInterruptor(prefijo, d, h);
            auto* c = new QCheckBox(rejillaW);
            c->setObjectName(columna);
            c->setAccessibleName(columna);
            m_casillas.insert(columna, c);
            rejilla->addWidget(c, h + 1, d + 1, Qt::AlignCenter);
        }
    }
    desplazable->setWidget(rejillaW);
    capa->addWidget(desplazable, 1);
    return pagina;
}

void TFrmConfiguracion::FormCreate()
{
    TFrmOKCancel::FormCreate();
    // The flow needs the window's connection, so it is created here rather than in the
    // constructor.
    auto flujo = std::make_unique<TFlujoConfiguracionGuia>(Dialogos(), ObtenerConeccion());
    m_flujo = flujo.get();
    AsignarFlujo(std::move(flujo));
    // Values must be loaded before MostrarValores copies them into the editors.
    m_flujo->Cargar();
    MostrarValores();
    m_paginas->setCurrentIndex(0);
}

void TFrmConfiguracion::MostrarValores()
{
    const TValoresConfiguracion& v = m_flujo->valores;
    // While m_mostrando is set, MemoCambiado does nothing, so stored text is shown as it is,
    // without filtering.
    m_mostrando = true;
    for (auto it = m_textos.cbegin(); it != m_textos.cend(); ++it)
        it.value()->setText(v.value(it.key()).toString());
    for (auto it = m_memos.cbegin(); it != m_memos.cend(); ++it)
        it.value()->setPlainText(v.value(it.key()).toString());
    for (auto it = m_casillas.cbegin(); it != m_casillas.cend(); ++it)
        it.value()->setChecked(v.value(it.key()).toInt() == 1);
    m_mostrando = false;
}

void TFrmConfiguracion::LeerEditores()
{
    TValoresConfiguracion& v = m_flujo->valores;
    for (auto it = m_textos.cbegin(); it != m_textos.cend(); ++it)
        v[it.key()] = it.value()->text();
    for (auto it = m_memos.cbegin(); it != m_memos.cend(); ++it)
        v[it.key()] = it.value()->toPlainText();
    for (auto it = m_casillas.cbegin(); it != m_casillas.cend(); ++it)
        v[it.key()] = it.value()->isChecked() ? 1 : 0;
}

void TFrmConfiguracion::MemoCambiado(QPlainTextEdit* memo, quint16 conjunto)
{
    if (m_mostrando)
        return;
    QString limpio = memo->toPlainText();
    int cursor = memo->textCursor().position();
    // A false return leaves the memo untouched. Otherwise the filtered text replaces the memo's
    // text, with the cursor moved by the flow.
    if (!m_flujo->QuitarComandosNoValidos(limpio, conjunto, cursor))
        return;
    // Blocking signals stops setPlainText from re-entering MemoCambiado through textChanged.
    const QSignalBlocker bloqueo(memo);
    memo->setPlainText(limpio);
    QTextCursor c = memo->textCursor();
    // The cursor is clamped to the new length, because removing text can leave it past the end.
    c.setPosition(std::min(cursor, int(limpio.size())));
    memo->setTextCursor(c);
}

void TFrmConfiguracion::InsertarTexto(const QString& elemento)
{
    // With no editor used yet, m_ultimoEditor is null, both casts fail and nothing is inserted.
    if (auto* e = qobject_cast<QLineEdit*>(m_ultimoEditor)) {
        QString t = e->text();
        int cursor = e->cursorPosition();
        ::InsertarTexto(t, cursor, elemento);
        // A placeholder that does not fit whole is not inserted (the field would keep a part).
        if (!PonerTextoElegido(e, t, Dialogos()))
            return;
        e->setCursorPosition(cursor);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(m_ultimoEditor)) {
        QString t = m->toPlainText();
        int cursor = m->textCursor().position();
        ::InsertarTexto(t, cursor, elemento);
        if (!PonerTextoElegido(m, t, Dialogos()))
            return;
        QTextCursor c = m->textCursor();
        // The caret is clamped to the text actually in the memo after the new text is set.
        c.setPosition(std::min(cursor, int(m->toPlainText().size())));
        m->setTextCursor(c);
    }
}

void TFrmConfiguracion::AplicarPreset(int preset)
{
    // Reading the editors first keeps unsaved edits, which MostrarValores would otherwise
    // overwrite from the map.
    LeerEditores();
    ::AplicarPreset(m_flujo->valores, preset);
    MostrarValores();
}

void TFrmConfiguracion::AlternarDia(const QString& prefijo, int dia)
{
    // Same read, change, show order as AplicarPreset, so pending edits survive the toggle.
    LeerEditores();
    ::AlternarDia(m_flujo->valores, prefijo, dia);
    MostrarValores();
}

void TFrmConfiguracion::AlternarHora(const QString& prefijo, int hora)
{
    // Same read, change, show order as AlternarDia, applied to one hour row.
    LeerEditores();
    ::AlternarHora(m_flujo->valores, prefijo, hora);
    MostrarValores();
}
