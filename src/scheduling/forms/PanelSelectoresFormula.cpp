/*
 * Builds a tab widget of tables from which formula items are picked: categories, artists by role,
 * labels, genres, rhythm, mood, language, ranking, other modifiers, playout commands, custom texts
 * and sound codes. Each table is registered in m_selectores under its drag type, or under its
 * object name for artist tables. A press records the row's type in m_arrastre, and a double click
 * or Return emits AgregarPedido with that type. Llenar must run first: it keeps the flow, fills
 * the categories at once, and queues the other lists in m_porLlenar until their tab becomes
 * current or Selector asks for them.
 */
#include "PanelSelectoresFormula.h"

#include "CondicionesFormula.h"
#include "PastelReloj.h"
#include "TrabajoVentana.h"
#include "ZELUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

namespace {

// The plural of a role's name for its tab.
QString Plural(const QString& nombre)
{
    // Names ending in "s" or "S" stay as they are. "Productora" gets "s" and "Compositor" gets
    // "es". An empty name also gets "es", since a null QChar is not among the vowels.
    if (nombre.endsWith(QLatin1Char('s'), Qt::CaseInsensitive))
        return nombre;
    const QChar u = nombre.isEmpty() ? QChar() : nombre.back().toUpper();
    if (QStringLiteral("AEIOU").contains(u))
        return nombre + QLatin1Char('s');
    return nombre + QStringLiteral("es");
}

// The operator cell of a rhythm, mood or ranking row offers the fixed operators only.
class TDelegadoOperador : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* padre, const QStyleOptionViewItem&,
                          const QModelIndex&) const override
    {
        auto* combo = new QComboBox(padre);
        combo->setObjectName(QStringLiteral("cboOperador"));
        combo->setAccessibleName(QStringLiteral("Operador"));
        combo->addItems(OperadoresDeModificador());
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& indice) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        // findText gives -1 for text that is not an operator; max(0, …) then falls back to the
        // first operator.
        combo->setCurrentIndex(std::max(0, int(combo->findText(indice.data().toString()))));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* modelo,
                      const QModelIndex& indice) const override
    {
        // Writes the chosen operator's text into the cell's edit role.
        modelo->setData(indice, static_cast<QComboBox*>(editor)->currentText());
    }
};

} // namespace

QTableWidgetItem* CeldaDeFormula(const QString& texto, bool editable)
{
    auto* i = new QTableWidgetItem(texto);
    // Only the editable flag is cleared, so the cell stays selectable and draggable.
    if (!editable)
        i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    return i;
}

TPanelSelectoresFormula::TPanelSelectoresFormula(QWidget* padre)
    : QTabWidget(padre)
{
    setObjectName(QStringLiteral("cxGrid"));
    setUsesScrollButtons(true);
    // The single-shot delay lets a click that turns into a double click be cancelled before
    // ParametroPedido is emitted.
    m_tmrParametro = new QTimer(this);
    m_tmrParametro->setObjectName(QStringLiteral("tmrParametro"));
    m_tmrParametro->setSingleShot(true);
    Conectar(m_tmrParametro, &QTimer::timeout, this, [this] { emit ParametroPedido(); });
    CrearSelectores();
    // Fills a tab's queued list the first time the tab becomes current. A later change finds
    // nothing queued, because LlenarPendiente takes the entry out.
    Conectar(this, &QTabWidget::currentChanged, this,
             [this](int i) { LlenarPendiente(qobject_cast<QTableWidget*>(widget(i))); });
}

QTableWidget* TPanelSelectoresFormula::NuevoSelector(const QString& caption, const QString& nombre,
                                                     const QString& tipo,
                                                     const QStringList& columnas)
{
    auto* t = new QTableWidget(0, int(columnas.size()), this);
    t->setObjectName(nombre);
    t->setAccessibleName(caption);
    t->setHorizontalHeaderLabels(columnas);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editable cells, such as operators and parameters, open their editor on these triggers. The
    // double-click handler below returns for those cells, so editing does not also add the item.
    t->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::SelectedClicked);
    t->setDragEnabled(true);
    t->setDragDropMode(QAbstractItemView::DragOnly);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(20);
    t->horizontalHeader()->setStretchLastSection(true);
    // Read back by TipoDeSelector and RenglonActual to tell what a table holds.
    t->setProperty("tipoArrastre", tipo);
    // Mouse presses reach the viewport, not the table, so the viewport is filtered for the drag
    // start.
    t->viewport()->installEventFilter(this);
    // Return on a row adds its event too.
    t->installEventFilter(this);
    Conectar(t, &QTableWidget::cellDoubleClicked, this, [this, t](int fila, int columna) {
        // The click that began it asks nothing: the double click adds.
        m_tmrParametro->stop();
        // Cells that hold a parameter are edited, not added.
        if (t->item(fila, columna) && (t->item(fila, columna)->flags() & Qt::ItemIsEditable))
            return;
        emit AgregarPedido(TipoDeSelector(t, fila));
    });
    addTab(t, caption);
    // All artist tables share the type "ARTISTA", so they are keyed by object name
    // ("tvInterpretes", "tvRol3"); every other table is keyed by its type.
    m_selectores.insert(tipo == QLatin1String("ARTISTA") ? nombre : tipo, t);
    return t;
}

void TPanelSelectoresFormula::CrearSelectores()
{
    NuevoSelector(QStringLiteral("Categorias"), QStringLiteral("tvCategorias"),
                  QStringLiteral("CATEGORIA"),
                  {QStringLiteral("Categoría"), QStringLiteral("Prom"), QStringLiteral("Cant")});
    auto* interpretes =
        NuevoSelector(QStringLiteral("Interpretes"), QStringLiteral("tvInterpretes"),
                      QStringLiteral("ARTISTA"), {QStringLiteral("Nombre")});
    interpretes->setProperty("rol", 1);
    NuevoSelector(QStringLiteral("Disqueras"), QStringLiteral("tvDisqueras"),
                  QStringLiteral("DISQUERA"), {QStringLiteral("Nombre")});
    auto* generos = NuevoSelector(QStringLiteral("Generos"), QStringLiteral("tvGeneros"),
                                  QStringLiteral("GENERO"), {QStringLiteral("Género")});
    QStringList textosGenero;
    // Genre texts for the values 0 to 3 are sorted, so the row order follows the text, not the
    // number.
    for (int g = 0; g <= 3; ++g)
        textosGenero << TextoDeGenero(g);
    textosGenero.sort();
    for (const QString& g : textosGenero) {
        generos->insertRow(generos->rowCount());
        generos->setItem(generos->rowCount() - 1, 0, CeldaDeFormula(g));
    }
    const auto conOperador = [&](const char* caption, const char* nombre, const char* tipo) {
        auto* t = NuevoSelector(QString::fromLatin1(caption), QString::fromLatin1(nombre),
                                QString::fromLatin1(tipo),
                                {QStringLiteral("Operador"), QStringLiteral("Valor")});
        // Five rows, for values 1 to 5. The operator cell is editable and starts at "=". The value
        // is kept in UserRole of column 1, which RenglonActual returns as `valor`. A ranking row
        // shows stars, so 3 shows "★★★".
        for (int v = 1; v <= 5; ++v) {
            t->insertRow(v - 1);
            t->setItem(v - 1, 0, CeldaDeFormula(QStringLiteral("="), true));
            t->setItem(v - 1, 1,
                       CeldaDeFormula(QString::fromLatin1(tipo) == QLatin1String("RANKING")
                                          ? QString(v, QChar(u'★'))
                                          : QString::number(v)));
            t->item(v - 1, 1)->setData(Qt::UserRole, v);
        }
        t->setItemDelegateForColumn(0, new TDelegadoOperador(t));
        t->setColumnWidth(0, 70);
    };
    conOperador("Ritmos", "tvRitmos", "RITMO");
    conOperador("Animos", "tvAnimos", "ANIMO");
    NuevoSelector(QStringLiteral("Idiomas"), QStringLiteral("tvIdiomas"), QStringLiteral("IDIOMA"),
                  {QStringLiteral("Idioma"), QStringLiteral("Canciones")});
    conOperador("Ranking", "tvRanking", "RANKING");
    auto* otros = NuevoSelector(
        QStringLiteral("Otros"), QStringLiteral("tvOtros"), QStringLiteral("OTROS"),
        {QStringLiteral("Modificador"), QStringLiteral("Param 1"), QStringLiteral("Param 2")});
    // Row order must match TipoDeSelector: 0 gives "=YEARS", 1 "=INTERPRETEANTERIOR" and 2
    // "=TEXTO". "Años" takes both parameters, the previous-artist row takes none, and the custom
    // text row takes Param 1 only.
    const std::pair<const char*, bool> filasOtros[] = {
        {"Años", true}, {"= Artista anterior", false}, {"Texto Personalizado", true}};
    for (int i = 0; i < 3; ++i) {
        otros->insertRow(i);
        otros->setItem(i, 0, CeldaDeFormula(QString::fromUtf8(filasOtros[i].first)));
        otros->setItem(i, 1, CeldaDeFormula({}, filasOtros[i].second));
        otros->setItem(i, 2, CeldaDeFormula({}, i == 0));
    }
    auto* comandos = NuevoSelector(
        QStringLiteral("Comandos"), QStringLiteral("tvComandos"), QStringLiteral("COMANDO"),
        {QStringLiteral("Comando"), QStringLiteral("Parámetro"), QStringLiteral("Tipo")});
    // Column 1 holds the parameter set later through AsignarParametroDeComando. The hidden column
    // 2 keeps the command's parameter type for ComandoActual.
    for (const TComandoKestro& c : ComandosKestro()) {
        const int f = comandos->rowCount();
        comandos->insertRow(f);
        comandos->setItem(f, 0, CeldaDeFormula(c.Comando));
        comandos->setItem(f, 1, CeldaDeFormula({}));
        comandos->setItem(f, 2, CeldaDeFormula(c.Parametro));
    }
    comandos->setColumnHidden(2, true);
    // A click anywhere on a command row asks its parameter, unless it begins a double click.
    Conectar(comandos, &QTableWidget::cellClicked, this,
             [this] { m_tmrParametro->start(QApplication::doubleClickInterval()); });
    NuevoSelector(QStringLiteral("C. Personales"), QStringLiteral("tvTextos"),
                  QStringLiteral("TEXTO"), {QStringLiteral("Texto"), QStringLiteral("Duración")});
    NuevoSelector(QStringLiteral("Códigos Sonoros"), QStringLiteral("tvCodigosSonoros"),
                  QStringLiteral("CODIGOSONORO"), {QStringLiteral("Nombre")});
}

void TPanelSelectoresFormula::LlenarSelector(QTableWidget* t, const TListaSelectorFormula& lista)
{
    // Cleared before reading, so a failed read leaves the table empty rather than stale.
    t->setRowCount(0);
    QList<TFilaSelectorFormula> filas;
    if (!SinFalla([&] { filas = m_flujo->Leer(lista); }))
        return;
    t->setRowCount(int(filas.size()));
    for (int f = 0; f < filas.size(); ++f) {
        for (int c = 0; c < filas[f].textos.size(); ++c)
            t->setItem(f, c, CeldaDeFormula(filas[f].textos[c]));
        // The id goes in UserRole of the first cell, and the color in UserRole + 1 only when the
        // row has one.
        t->item(f, 0)->setData(Qt::UserRole, filas[f].id);
        if (filas[f].color)
            t->item(f, 0)->setData(Qt::UserRole + 1, *filas[f].color);
    }
}

void TPanelSelectoresFormula::LlenarAlMostrar(const QString& selector,
                                              const TListaSelectorFormula& lista)
{
    QTableWidget* t = m_selectores.value(selector);
    // The list is captured by value, so the queued fill does not depend on the caller's object
    // living on.
    m_porLlenar.insert(t, [this, t, lista] { LlenarSelector(t, lista); });
}

void TPanelSelectoresFormula::LlenarPendiente(QTableWidget* t) const
{
    // take removes the entry, so a queued fill runs only once.
    if (const auto llenar = m_porLlenar.take(t))
        llenar();
}

QTableWidget* TPanelSelectoresFormula::Selector(const QString& tipo) const
{
    QTableWidget* t = m_selectores.value(tipo);
    // Any access through Selector first loads a queued list, so callers see its rows even if the
    // tab was never shown.
    LlenarPendiente(t);
    return t;
}

bool TPanelSelectoresFormula::EsSelector(const QObject* objeto) const
{
    return std::any_of(m_selectores.cbegin(), m_selectores.cend(),
                       [&](const QTableWidget* t) { return t == objeto; });
}

void TPanelSelectoresFormula::Llenar(const TFlujoFormula& flujo)
{
    m_flujo = &flujo;
    // Categories are filled at once and colored. A row with no stored color passes 0 to
    // ColorDeAlmacenado, and the text color is chosen from the background by TextoSobre.
    auto* categorias = Selector(QStringLiteral("CATEGORIA"));
    LlenarSelector(categorias, TFlujoFormula::Categorias());
    for (int f = 0; f < categorias->rowCount(); ++f) {
        const QColor color =
            ColorDeAlmacenado(categorias->item(f, 0)->data(Qt::UserRole + 1).toUInt());
        for (int c = 0; c < categorias->columnCount(); ++c) {
            categorias->item(f, c)->setBackground(color);
            categorias->item(f, c)->setForeground(TextoSobre(color));
        }
    }
    // The other lists are read when their tab is first shown (or the list first asked for).
    LlenarAlMostrar(QStringLiteral("DISQUERA"), TFlujoFormula::Disqueras());
    LlenarAlMostrar(QStringLiteral("IDIOMA"), TFlujoFormula::Idiomas());
    LlenarAlMostrar(QStringLiteral("TEXTO"), TFlujoFormula::Textos());
    LlenarAlMostrar(QStringLiteral("CODIGOSONORO"), TFlujoFormula::CodigosSonoros());
    LlenarAlMostrar(QStringLiteral("tvInterpretes"), TFlujoFormula::Artistas(1));
    // One tab per other role in use.
    QList<std::pair<int, QString>> roles;
    // A failed read leaves `roles` empty, so only the fixed tabs remain.
    SinFalla([&] { roles = flujo.RolesEnUso(); });
    for (const auto& [rol, nombre] : roles) {
        // The object name "tvRol<rol>" serves both as the key in m_selectores and as the key of
        // the queued fill.
        auto* t = NuevoSelector(Plural(nombre), QStringLiteral("tvRol%1").arg(rol),
                                QStringLiteral("ARTISTA"), {QStringLiteral("Nombre")});
        t->setProperty("rol", rol);
        LlenarAlMostrar(t->objectName(), TFlujoFormula::Artistas(rol));
    }
}

QString TPanelSelectoresFormula::TipoDeSelector(const QTableWidget* selector, int fila)
{
    const QString tipo = selector->property("tipoArrastre").toString();
    if (tipo != QLatin1String("OTROS"))
        return tipo;
    // "Otros" holds one kind per row.
    return fila == 0   ? QStringLiteral("=YEARS")
           : fila == 1 ? QStringLiteral("=INTERPRETEANTERIOR")
                       : QStringLiteral("=TEXTO");
}

TRenglonSelectorFormula TPanelSelectoresFormula::RenglonActual(const QString& tipo) const
{
    QTableWidget* t = nullptr;
    // For artists, the current tab is used when it is an artist table; otherwise the performers
    // tab is used.
    if (tipo == QLatin1String("ARTISTA")) {
        t = qobject_cast<QTableWidget*>(currentWidget());
        if (!t || t->property("tipoArrastre").toString() != tipo)
            t = Selector(QStringLiteral("tvInterpretes"));
    } else if (tipo.startsWith(QLatin1Char('='))) {
        t = Selector(QStringLiteral("OTROS"));
    } else {
        t = Selector(tipo);
    }
    TRenglonSelectorFormula r;
    // With no table or no current row, `hay` stays false and the other fields keep their defaults.
    const int f = t ? t->currentRow() : -1;
    if (f < 0)
        return r;
    r.hay = true;
    const auto dato = [&](int c, int rol) {
        return t->item(f, c) ? t->item(f, c)->data(rol).toInt() : 0;
    };
    for (int c = 0; c < t->columnCount(); ++c)
        r.textos << (t->item(f, c) ? t->item(f, c)->text().trimmed() : QString());
    r.id = dato(0, Qt::UserRole);
    r.color = dato(0, Qt::UserRole + 1);
    r.valor = dato(1, Qt::UserRole);
    // Tables without a "rol" property give 0.
    r.rol = t->property("rol").toInt();
    return r;
}

bool TPanelSelectoresFormula::ComandoActual(QString& comando, QString& tipo,
                                            QString& parametro) const
{
    QTableWidget* t = Selector(QStringLiteral("COMANDO"));
    // Returns false with no current row, leaving the three out parameters untouched.
    const int f = t->currentRow();
    if (f < 0)
        return false;
    comando = t->item(f, 0)->text();
    parametro = t->item(f, 1)->text();
    tipo = t->item(f, 2)->text();
    return true;
}

void TPanelSelectoresFormula::AsignarParametroDeComando(const QString& valor)
{
    QTableWidget* t = Selector(QStringLiteral("COMANDO"));
    // With no current row nothing is written.
    if (const int f = t->currentRow(); f >= 0)
        t->item(f, 1)->setText(valor);
}

bool TPanelSelectoresFormula::ParametroPendiente() const
{
    // True while a lone click's wait is still running, before ParametroPedido is emitted.
    return m_tmrParametro->isActive();
}

bool TPanelSelectoresFormula::eventFilter(QObject* objeto, QEvent* evento)
{
    // A press on a row starts its drag.
    if (evento->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(evento);
        // Only a left press on a cell sets m_arrastre; a press on empty viewport space keeps the
        // previous value.
        if (me->button() == Qt::LeftButton)
            for (QTableWidget* t : std::as_const(m_selectores))
                if (objeto == t->viewport() && t->indexAt(me->position().toPoint()).isValid())
                    m_arrastre = TipoDeSelector(t, t->indexAt(me->position().toPoint()).row());
    }
    if (evento->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        const bool intro = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        // Return or Enter counts only with no modifier other than the keypad one. The event is
        // consumed, so the table does not also act on it.
        if (intro && !(tecla->modifiers() & ~Qt::KeypadModifier))
            for (QTableWidget* t : std::as_const(m_selectores))
                if (objeto == t && t->currentRow() >= 0) {
                    m_tmrParametro->stop();
                    emit AgregarPedido(TipoDeSelector(t, t->currentRow()));
                    return true;
                }
        // F2 on a command row asks its parameter, as a click does.
        if (tecla->key() == Qt::Key_F2 && tecla->modifiers() == Qt::NoModifier &&
            objeto == m_selectores.value(QStringLiteral("COMANDO")) &&
            static_cast<QTableWidget*>(objeto)->currentRow() >= 0) {
            m_tmrParametro->stop();
            emit ParametroPedido();
            return true;
        }
    }
    // All other events go on to the base class.
    return QTabWidget::eventFilter(objeto, evento);
}
