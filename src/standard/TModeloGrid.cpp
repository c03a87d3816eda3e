/*
 * Turns a flat source model into a filtered, sorted and optionally grouped tree, with per-group
 * and footer summaries. MapearColumnas ties each column definition to a source column by
 * lowercased field name. Construir then keeps the rows that pass the filters in m_vista as source
 * row numbers, stable-sorts them on group keys and then sort keys, splits them into a Nodo tree of
 * contiguous m_vista ranges, and computes the summaries. Every model index stores, as its internal
 * pointer, the node that holds it. Source changes either pass straight on when rows map one to
 * one, or go through a paired Reconstruir call that rebuilds the tree and moves persistent
 * indexes.
 */
#include "TModeloGrid.h"

#include "TModeloDataset.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <map>

namespace {
// The whole seconds of a duration, as a time shows them: the fraction is dropped (3.5 s shows as
// 00:00:03). A hair is added first, so that a sum such as 1.1 + 1.9 landing just below a whole
// second still counts it.
qint64 SegundosCompletos(double segundos)
{
    return qint64(std::trunc(segundos + (segundos < 0 ? -1e-6 : 1e-6)));
}

// The program's number format: "," between thousands, "." before decimals.
const QLocale& Numeros()
{
    static const QLocale l(QLocale::English, QLocale::UnitedStates);
    return l;
}

bool EsNulo(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

QDateTime FechaHoraDeValor(const QVariant& v)
{
    // Dates and date-times pass through. Any other value is read as trimmed text and tried as an
    // ISO date-time, then as "yyyy-MM-dd HH:mm:ss", then as an ISO date at the start of its day.
    // An invalid QDateTime comes back when none fits.
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    default: {
        const QString t = v.toString().trimmed();
        QDateTime r = QDateTime::fromString(t, Qt::ISODate);
        if (!r.isValid())
            r = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!r.isValid()) {
            const QDate d = QDate::fromString(t, Qt::ISODate);
            if (d.isValid())
                r = d.startOfDay();
        }
        return r;
    }
    }
}

bool EsNumerico(TTipoColumna t)
{
    // These are the types whose keys sort as numbers in Construir; Fecha and FechaHora also get
    // numeric keys there, through a separate check.
    switch (t) {
    case TTipoColumna::Entero:
    case TTipoColumna::Numero:
    case TTipoColumna::Moneda:
    case TTipoColumna::Hora:
    case TTipoColumna::Color:
    case TTipoColumna::Casilla:
    case TTipoColumna::Estrellas:
        return true;
    default:
        return false;
    }
}

double NumeroDe(const QVariant& v, TTipoColumna t)
{
    // Dates sort and compare as milliseconds since the epoch, and an unreadable date counts as 0.
    if (t == TTipoColumna::Fecha || t == TTipoColumna::FechaHora) {
        const QDateTime d = FechaHoraDeValor(v);
        return d.isValid() ? double(d.toMSecsSinceEpoch()) : 0.0;
    }
    return v.toDouble();
}

QVariant AlineacionDe(TTipoColumna t)
{
    // Numbers and times align right, check boxes, stars and colours centre, and everything else
    // aligns left.
    switch (t) {
    case TTipoColumna::Entero:
    case TTipoColumna::Numero:
    case TTipoColumna::Moneda:
    case TTipoColumna::Hora:
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case TTipoColumna::Casilla:
    case TTipoColumna::Estrellas:
    case TTipoColumna::Color:
        return QVariant(Qt::AlignCenter);
    default:
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
}
} // namespace

QString TextoDeValorGrid(const QVariant& v, TTipoColumna tipo)
{
    // A null value shows as empty text whatever the column type.
    if (EsNulo(v))
        return QString();
    // For the numeric formats, a value that does not convert to a number is shown as its own text
    // instead of being formatted as 0.
    if (tipo == TTipoColumna::Entero || tipo == TTipoColumna::Numero ||
        tipo == TTipoColumna::Moneda || tipo == TTipoColumna::Estrellas) {
        bool ok = false;
        v.toDouble(&ok);
        if (!ok)
            return v.toString(); // not a number: shown as it is
    }
    switch (tipo) {
    case TTipoColumna::Texto:
    case TTipoColumna::DelCampo:
        if (v.metaType().id() == QMetaType::QDate)
            return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        if (v.metaType().id() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        return v.toString();
    case TTipoColumna::Entero:
        // Entero rounds to a whole number and adds thousands separators: 1234.6 shows as "1,235".
        return Numeros().toString(qlonglong(qRound64(v.toDouble())));
    case TTipoColumna::Numero:
        return Numeros().toString(v.toDouble(), 'f', 2);
    // Moneda puts the sign before the symbol: -1234.5 shows as "-$1,234.50".
    case TTipoColumna::Moneda: {
        const double d = v.toDouble();
        return (d < 0 ? QStringLiteral("-$") : QStringLiteral("$")) +
               Numeros().toString(std::abs(d), 'f', 2);
    }
    case TTipoColumna::Fecha: {
        const QDateTime d = FechaHoraDeValor(v);
        return d.isValid() ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    case TTipoColumna::FechaHora: {
        const QDateTime d = FechaHoraDeValor(v);
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
    }
    case TTipoColumna::Hora:
        // For Hora, a stored text is parsed and reformatted, a QTime is printed as HH:mm:ss, and a
        // number is taken as seconds with its fraction dropped.
        if (v.metaType().id() == QMetaType::QString)
            return TiempoSQLDeSegundos(SegundosDeTiempoSQL(v.toString()));
        if (v.metaType().id() == QMetaType::QTime)
            return v.toTime().toString(QStringLiteral("HH:mm:ss"));
        return TiempoSQLDeSegundos(SegundosCompletos(v.toDouble()));
    case TTipoColumna::Color:
    // Check boxes and colours produce no text.
    case TTipoColumna::Casilla:
        return QString();
    case TTipoColumna::Estrellas: {
        // Stars are rounded and clamped to 0..5: a value of 3.4 gives three filled and two hollow
        // stars.
        const int n = std::clamp(int(qRound64(v.toDouble())), 0, 5);
        return QString(n, QChar(0x2605)) + QString(5 - n, QChar(0x2606));
    }
    }
    return v.toString();
}

QString TextoDeCelda(const TColumnDefinition& columna, const QVariant& valor)
{
    // A column's own TextoDeValor formatter is used only for non-null values; nulls, and columns
    // without a formatter, use the standard format.
    return columna.TextoDeValor && !EsNulo(valor) ? columna.TextoDeValor(valor)
                                                  : TextoDeValorGrid(valor, columna.DataType);
}

QDateTime FechaHoraDeValorGrid(const QVariant& valor)
{
    return EsNulo(valor) ? QDateTime() : FechaHoraDeValor(valor);
}

// Integer field types map to Entero, float to Numero, boolean to Casilla and the date and time
// types to their own kinds; any other field type falls back to Texto.
TTipoColumna TipoColumnaDeCampo(int tipoCampo)
{
    switch (TFieldType(tipoCampo)) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        return TTipoColumna::Entero;
    case TFieldType::ftFloat:
        return TTipoColumna::Numero;
    case TFieldType::ftBoolean:
        return TTipoColumna::Casilla;
    case TFieldType::ftDate:
        return TTipoColumna::Fecha;
    case TFieldType::ftTime:
        return TTipoColumna::Hora;
    case TFieldType::ftDateTime:
        return TTipoColumna::FechaHora;
    default:
        return TTipoColumna::Texto;
    }
}

// ---------------------------------------------------------------------------------------------

struct TModeloGrid::Nodo
{
    // padre is null only for the root, and filaEnPadre is the node's position in padre->hijos.
    Nodo* padre = nullptr;
    int filaEnPadre = 0;
    // The root has level -1; a group node has the index of its grouping level in m_grupos.
    int nivel = -1;
    // The half-open range [inicio, fin) of m_vista that this node covers; its children split that
    // range into consecutive pieces.
    int inicio = 0, fin = 0; // range of m_vista
    QVariant valor;
    // The group value as text, which Reconstruir uses to find the same group again after a
    // rebuild.
    QString clave; // identity among its siblings
    QString titulo;
    std::vector<std::unique_ptr<Nodo>> hijos;
    // One summary value per column, left invalid where the column has no summary.
    std::vector<QVariant> sumarios;
};

// Keys of one column over every source row.
struct TModeloGrid::Claves
{
    // The arrays are indexed by source row number and sized to the source row count; rows left out
    // by the filters stay marked null.
    bool texto = false;
    std::vector<double> num;
    std::vector<QString> txt;
    std::vector<char> nulo;
    int Comparar(int a, int b) const
    {
        // Nulls sort before any value and tie with each other, so a null compared with a value
        // gives -1.
        if (nulo[size_t(a)] || nulo[size_t(b)])
            return int(nulo[size_t(b)]) - int(nulo[size_t(a)]);
        if (texto)
            return txt[size_t(a)].compare(txt[size_t(b)]);
        const double x = num[size_t(a)], y = num[size_t(b)];
        return x < y ? -1 : (y < x ? 1 : 0);
    }
};

namespace {
// Records what a persistent index pointed at, kept across a rebuild. A group is recorded as the
// path of group keys from the top level, a row as its source row number (-1 when lost), and both
// keep the column.
struct TIdentidad
{
    bool grupo = false;
    QStringList ruta;
    int fila = -1;
    int columna = 0;
};
} // namespace

struct TModeloGrid::Cambio
{
    // Persistent indexes and their identities are kept in the same order, so the rebuilt indexes
    // can be handed back pairwise to changePersistentIndexList.
    QModelIndexList persistentes;
    std::vector<TIdentidad> identidades;
};

TModeloGrid::TModeloGrid(QObject* parent)
    : QAbstractItemModel(parent)
    , m_raiz(std::make_unique<Nodo>())
{}

TModeloGrid::~TModeloGrid() = default;

void TModeloGrid::SetFuente(QAbstractItemModel* fuente)
{
    // Connections to the previous source are dropped before the new source is wired, all inside
    // one reset.
    beginResetModel();
    for (const auto& c : std::as_const(m_conexiones))
        disconnect(c);
    m_conexiones.clear();
    m_fuente = fuente;
    Conectar();
    MapearColumnas();
    Construir();
    endResetModel();
}

void TModeloGrid::Conectar()
{
    if (!m_fuente)
        return;
    QAbstractItemModel* f = m_fuente;
    // Resets, layout changes and column changes of the source rebuild everything. The begin signal
    // opens a reset; the end signal remaps columns, rebuilds and closes it.
    auto reiniciarAntes = [this] { beginResetModel(); };
    auto reiniciar = [this] {
        MapearColumnas();
        Construir();
        endResetModel();
    };
    m_conexiones << connect(f, &QAbstractItemModel::modelAboutToBeReset, this, reiniciarAntes);
    m_conexiones << connect(f, &QAbstractItemModel::modelReset, this, reiniciar);
    m_conexiones << connect(f, &QAbstractItemModel::layoutAboutToBeChanged, this, reiniciarAntes);
    m_conexiones << connect(f, &QAbstractItemModel::layoutChanged, this, reiniciar);
    m_conexiones << connect(f, &QAbstractItemModel::columnsAboutToBeInserted, this, reiniciarAntes);
    m_conexiones << connect(f, &QAbstractItemModel::columnsInserted, this, reiniciar);
    m_conexiones << connect(f, &QAbstractItemModel::columnsAboutToBeRemoved, this, reiniciarAntes);
    m_conexiones << connect(f, &QAbstractItemModel::columnsRemoved, this, reiniciar);
    // Rows shown one to one (no sort, group or filter): inserts and removals pass straight on.
    m_conexiones << connect(f, &QAbstractItemModel::rowsAboutToBeInserted, this,
                            [this](const QModelIndex&, int desde, int hasta) {
                                // Directo() is pushed on a stack when the change starts, so the
                                // matching end signal takes the same path even though the view may
                                // differ by then. In a one-to-one view the source's row numbers
                                // are this model's, so the insert passes on unchanged. Otherwise a
                                // layout change begins, remembering that hasta - desde + 1 rows
                                // arrive at desde.
                                m_directos.push_back(Directo());
                                if (m_directos.back())
                                    beginInsertRows(QModelIndex(), desde, hasta);
                                else
                                    Reconstruir(desde, hasta - desde + 1, -1);
                            });
    m_conexiones << connect(f, &QAbstractItemModel::rowsInserted, this, [this] {
        // The end signal pops the flag pushed by its begin signal; when no flag is present it
        // takes the rebuild path. The view is rebuilt before endInsertRows, so the new rows exist
        // when views read them.
        const bool directo = !m_directos.empty() && m_directos.back();
        if (!m_directos.empty())
            m_directos.pop_back();
        if (!directo) {
            Reconstruir(-2);
            return;
        }
        Construir();
        endInsertRows();
    });
    m_conexiones << connect(f, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                            [this](const QModelIndex&, int desde, int hasta) {
                                // Removal follows the same pattern. On the rebuild path, rows
                                // desde..hasta are marked lost and later rows shift back by the
                                // count.
                                m_directos.push_back(Directo());
                                if (m_directos.back())
                                    beginRemoveRows(QModelIndex(), desde, hasta);
                                else
                                    Reconstruir(desde, -(hasta - desde + 1), hasta);
                            });
    m_conexiones << connect(f, &QAbstractItemModel::rowsRemoved, this, [this] {
        const bool directo = !m_directos.empty() && m_directos.back();
        if (!m_directos.empty())
            m_directos.pop_back();
        if (!directo) {
            Reconstruir(-2);
            return;
        }
        Construir();
        endRemoveRows();
    });
    m_conexiones << connect(
        f, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex& a, const QModelIndex& b) {
            // Changed rows are forwarded as they are only in a one-to-one view with no summaries.
            // Otherwise the new values may move rows, regroup them or change totals, so a full
            // layout change runs.
            if (Directo() && !TieneSumarios()) {
                if (!m_columnas.isEmpty())
                    for (int r = a.row(); r <= b.row(); ++r)
                        if (r < int(m_vista.size()))
                            emit dataChanged(index(r, 0), index(r, int(m_columnas.size()) - 1));
                return;
            }
            Reconstruir();
            Reconstruir(-2);
        });
    // When the source is destroyed, the model resets to having no source and keeps its column
    // definitions.
    m_conexiones << connect(f, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_fuente = nullptr;
        MapearColumnas();
        Construir();
        endResetModel();
    });
}

// Builds one default definition per source column, named from the NombreCampo header role or else
// from the displayed header. Columns whose name ends with "_HINT" (in any case) are left out, and
// the type comes from the TipoCampo role when the source gives one.
QList<TColumnDefinition> TModeloGrid::ColumnasDeFuente(const QAbstractItemModel* fuente)
{
    QList<TColumnDefinition> r;
    if (!fuente)
        return r;
    for (int i = 0; i < fuente->columnCount(); ++i) {
        QString campo = fuente->headerData(i, Qt::Horizontal, RolesDatos::NombreCampo).toString();
        if (campo.isEmpty())
            campo = fuente->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        if (campo.endsWith(QLatin1String("_HINT"), Qt::CaseInsensitive))
            continue;
        TColumnDefinition c;
        c.FieldName = campo;
        c.Caption = campo;
        const QVariant tipo = fuente->headerData(i, Qt::Horizontal, RolesDatos::TipoCampo);
        if (tipo.isValid())
            c.DataType = TipoColumnaDeCampo(tipo.toInt());
        r << c;
    }
    return r;
}

void TModeloGrid::MapearColumnas()
{
    // Every per-column lookup is reset to unmatched (-1, or 0 for the mixed flag) before matching,
    // so a column without a source counterpart reads as empty.
    m_colFuente.assign(size_t(m_columnas.size()), -1);
    m_colPista.assign(size_t(m_columnas.size()), -1);
    m_colMixta.assign(size_t(m_columnas.size()), 0);
    m_colColor.assign(size_t(m_columnas.size()), -1);
    m_colTextoGrupo.assign(size_t(m_columnas.size()), -1);
    if (!m_fuente)
        return;
    std::map<QString, int> porNombre;
    // Walking from the last column down means that, when two source columns share a name, the
    // leftmost one is kept.
    for (int i = m_fuente->columnCount() - 1; i >= 0; --i) {
        QString campo = m_fuente->headerData(i, Qt::Horizontal, RolesDatos::NombreCampo).toString();
        if (campo.isEmpty())
            campo = m_fuente->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        porNombre[campo.toLower()] = i;
    }
    for (int c = 0; c < m_columnas.size(); ++c) {
        const QString campo = m_columnas[c].FieldName.toLower();
        auto it = porNombre.find(campo);
        if (it != porNombre.end()) {
            m_colFuente[size_t(c)] = it->second;
            const QVariant tipo =
                m_fuente->headerData(it->second, Qt::Horizontal, RolesDatos::TipoCampo);
            // A column is mixed when its source gives no field type or gives ftUnknown;
            // PistaDeCelda then shows the cell's text as its tooltip.
            m_colMixta[size_t(c)] =
                !tipo.isValid() || TFieldType(tipo.toInt()) == TFieldType::ftUnknown;
            // DelCampo is settled here, once, into the field's own type; a column whose field is
            // missing keeps DelCampo.
            if (m_columnas[c].DataType == TTipoColumna::DelCampo)
                m_columnas[c].DataType =
                    tipo.isValid() ? TipoColumnaDeCampo(tipo.toInt()) : TTipoColumna::Texto;
        }
        // The hint: the map's column for the field, else the field + "_HINT".
        QString pista = campo + QStringLiteral("_hint");
        // m_mapaPistas holds entries of the form "field=hint", separated by commas or semicolons,
        // and the first entry for this field wins. With "precio=nota; total=obs", the column
        // precio takes its hint from the source column nota.
        for (const QString& entrada :
             m_mapaPistas.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
            const qsizetype igual = entrada.indexOf(QLatin1Char('='));
            if (igual > 0 && entrada.left(igual).trimmed().toLower() == campo) {
                pista = entrada.mid(igual + 1).trimmed().toLower();
                break;
            }
        }
        it = porNombre.find(pista);
        if (it != porNombre.end())
            m_colPista[size_t(c)] = it->second;
        // Colour and group-text columns are looked up by name only; an unknown name leaves -1.
        if (!m_columnas[c].CampoColor.isEmpty()) {
            it = porNombre.find(m_columnas[c].CampoColor.toLower());
            if (it != porNombre.end())
                m_colColor[size_t(c)] = it->second;
        }
        if (!m_columnas[c].CampoTextoGrupo.isEmpty()) {
            it = porNombre.find(m_columnas[c].CampoTextoGrupo.toLower());
            if (it != porNombre.end())
                m_colTextoGrupo[size_t(c)] = it->second;
        }
    }
}

void TModeloGrid::SetMapaDePistas(const QString& mapa)
{
    // Only the lookups change and no reset or signal is sent, so views get the new hints the next
    // time they ask.
    m_mapaPistas = mapa;
    MapearColumnas();
}

void TModeloGrid::SetColumnas(const QList<TColumnDefinition>& columnas)
{
    beginResetModel();
    m_columnas = columnas;
    for (TColumnDefinition& c : m_columnas)
        c.Caption = c.Caption.trimmed();
    // Sort keys by IndiceOrden, groups by IndiceGrupo.
    std::vector<std::pair<int, int>> orden, grupos;
    for (int c = 0; c < m_columnas.size(); ++c) {
        // A column sorts when SortIndex >= 0 and SortOrder is non-zero; 2 means descending and any
        // other value ascending. stable_sort keeps column order between equal indexes.
        if (m_columnas[c].SortIndex >= 0 && m_columnas[c].SortOrder != 0)
            orden.emplace_back(m_columnas[c].SortIndex, c);
        if (m_columnas[c].GroupIndex >= 0)
            grupos.emplace_back(m_columnas[c].GroupIndex, c);
    }
    std::stable_sort(orden.begin(), orden.end());
    std::stable_sort(grupos.begin(), grupos.end());
    m_orden.clear();
    for (const auto& [i, c] : orden)
        m_orden << TClaveOrden{c, m_columnas[c].SortOrder == 2 ? Qt::DescendingOrder
                                                               : Qt::AscendingOrder};
    m_grupos.clear();
    for (const auto& [i, c] : grupos)
        m_grupos << c;
    // The group-text column is pulled back into the range of the new columns, or to 0 when there
    // are none.
    m_columnaTextoGrupo =
        std::clamp(m_columnaTextoGrupo, 0, std::max(0, int(m_columnas.size()) - 1));
    // MapearColumnas has to run after the assignment, because it resolves DelCampo types inside
    // m_columnas.
    MapearColumnas();
    Construir();
    endResetModel();
}

int TModeloGrid::ColumnaDeCampo(const QString& campo) const
{
    for (int c = 0; c < m_columnas.size(); ++c)
        if (m_columnas[c].FieldName.compare(campo, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void TModeloGrid::ActualizarColumna(int columna, const TColumnDefinition& c)
{
    if (columna < 0 || columna >= m_columnas.size())
        return;
    // Only display properties are copied; field, type, sort and group settings stay as they are. A
    // summary or format change goes through SetSumario, which rebuilds, and the formatters above
    // are already in place when it does.
    const TSumario s = m_columnas[columna].Sumario;
    const QString f = m_columnas[columna].FormatoSumario;
    m_columnas[columna].TextoDeSumario = c.TextoDeSumario;
    m_columnas[columna].TextoDeValor = c.TextoDeValor;
    m_columnas[columna].Caption = c.Caption.trimmed();
    m_columnas[columna].Width = c.Width;
    m_columnas[columna].Visible = c.Visible;
    if (s != c.Sumario || f != c.FormatoSumario)
        SetSumario(columna, c.Sumario, c.FormatoSumario);
    emit headerDataChanged(Qt::Horizontal, columna, columna);
}

void TModeloGrid::SetOrden(const QList<TClaveOrden>& claves)
{
    m_orden.clear();
    // Keys that name a column out of range are dropped. Every column's SortIndex and SortOrder are
    // then rewritten to mirror m_orden (1 ascending, 2 descending).
    for (const auto& k : claves)
        if (k.first >= 0 && k.first < m_columnas.size())
            m_orden << k;
    for (int c = 0; c < m_columnas.size(); ++c) {
        m_columnas[c].SortIndex = -1;
        m_columnas[c].SortOrder = 0;
    }
    for (int i = 0; i < m_orden.size(); ++i) {
        m_columnas[m_orden[i].first].SortIndex = i;
        m_columnas[m_orden[i].first].SortOrder = m_orden[i].second == Qt::AscendingOrder ? 1 : 2;
    }
    // A layout change rather than a reset is used, so persistent indexes, such as a view's
    // selection, follow their rows and groups.
    Reconstruir();
    Reconstruir(-2);
    // Every header is announced because the sort marks in the captions may have changed.
    if (!m_columnas.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columnas.size()) - 1);
    emit VistaCambiada();
}

void TModeloGrid::SetGrupos(const QList<int>& columnas)
{
    // Grouping changes the shape of the tree, so this is a reset rather than a layout change.
    beginResetModel();
    m_grupos.clear();
    // Duplicates and out-of-range columns are ignored, and columns that are not grouped get
    // GroupIndex -1.
    for (int c : columnas)
        if (c >= 0 && c < m_columnas.size() && !m_grupos.contains(c))
            m_grupos << c;
    for (int c = 0; c < m_columnas.size(); ++c)
        m_columnas[c].GroupIndex = int(m_grupos.indexOf(c));
    Construir();
    endResetModel();
    emit VistaCambiada();
}

void TModeloGrid::SetSumario(int columna, TSumario sumario, const QString& formato)
{
    if (columna < 0 || columna >= m_columnas.size())
        return;
    m_columnas[columna].Sumario = sumario;
    // An empty format becomes "%1", the bare value.
    m_columnas[columna].FormatoSumario = formato.isEmpty() ? QStringLiteral("%1") : formato;
    Reconstruir();
    Reconstruir(-2);
    emit VistaCambiada();
}

void TModeloGrid::SetFiltro(std::function<bool(int)> filtro, const QString& descripcion)
{
    m_filtro = std::move(filtro);
    // The description is kept only while a filter is set.
    m_descripcionFiltro = m_filtro ? descripcion : QString();
    Reconstruir();
    Reconstruir(-2);
    emit VistaCambiada();
}

void TModeloGrid::SetColorDeFila(std::function<QVariant(int)> color)
{
    m_colorDeFila = std::move(color);
    // Only the top-level rows are announced.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TModeloGrid::SetTextoFiltro(const QString& texto)
{
    // Setting the same text does nothing, so repeating a search triggers no rebuild.
    if (texto == m_textoFiltro)
        return;
    m_textoFiltro = texto;
    Reconstruir();
    Reconstruir(-2);
    emit VistaCambiada();
}

QString TModeloGrid::DescripcionFiltro() const
{
    QStringList partes;
    // A filter with no description plus the text abc gives: Filtro activo y Contiene "abc". With
    // neither, the result is empty.
    if (m_filtro)
        partes << (m_descripcionFiltro.isEmpty() ? QStringLiteral("Filtro activo")
                                                 : m_descripcionFiltro);
    if (!m_textoFiltro.isEmpty())
        partes << QStringLiteral("Contiene \"%1\"").arg(m_textoFiltro);
    return partes.join(QStringLiteral(" y "));
}

bool TModeloGrid::FilaPasaFiltros(int r) const
{
    if (!m_fuente || r < 0 || r >= m_fuente->rowCount())
        return false;
    // A dataset's own filter (the source marks the rows it refuses).
    const QVariant aceptada = m_fuente->data(m_fuente->index(r, 0), RolesDatos::Aceptada);
    if (aceptada.isValid() && !aceptada.toBool())
        return false;
    if (m_filtro && !m_filtro(r))
        return false;
    if (m_textoFiltro.isEmpty())
        return true;
    // The search text is matched, ignoring case, against the displayed text of the visible
    // columns, so "1,234" matches a number shown that way.
    for (int c = 0; c < m_columnas.size(); ++c)
        if (m_columnas[c].Visible && TextoDeCelda(m_columnas[c], ValorFuente(r, c))
                                         .contains(m_textoFiltro, Qt::CaseInsensitive))
            return true;
    return false;
}

void TModeloGrid::SetColumnaTextoGrupo(int columna)
{
    // Unchanged or out-of-range columns are ignored. Only grouped views are refreshed, since only
    // group rows show the title.
    if (columna == m_columnaTextoGrupo || columna < 0 || columna >= m_columnas.size())
        return;
    m_columnaTextoGrupo = columna;
    if (!m_grupos.isEmpty() && rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, int(m_columnas.size()) - 1));
}

QVariant TModeloGrid::ValorFuente(int fila, int columna) const
{
    // Unmapped columns read as invalid.
    const int cf = m_colFuente[size_t(columna)];
    if (cf < 0 || !m_fuente)
        return QVariant();
    QVariant v = m_fuente->data(m_fuente->index(fila, cf), Qt::EditRole);
    // Time columns are brought to seconds: a text goes through SegundosDeTiempoSQL, a QTime
    // becomes seconds since midnight, and numbers pass as they are.
    if (m_columnas[columna].DataType == TTipoColumna::Hora && !EsNulo(v)) {
        if (v.metaType().id() == QMetaType::QString)
            return QVariant(qlonglong(SegundosDeTiempoSQL(v.toString())));
        if (v.metaType().id() == QMetaType::QTime)
            return QVariant(qlonglong(v.toTime().msecsSinceStartOfDay() / 1000));
    }
    return v;
}

bool TModeloGrid::EsNodoHoja(const Nodo* n) const
{
    // The leaf level is the last grouping level. Without groups it is -1, so the root itself holds
    // the rows; with two group columns, nodes of level 1 hold the rows.
    return n->nivel == int(m_grupos.size()) - 1;
}

bool TModeloGrid::Directo() const
{
    // Rows map one to one only when there is no sort, group or filter of any kind and the view
    // holds every source row, so that view row i is source row i.
    if (!m_orden.isEmpty() || !m_grupos.isEmpty() || m_filtro || !m_textoFiltro.isEmpty() ||
        !m_fuente)
        return false;
    // A dataset's filter may refuse rows.
    if (auto* md = qobject_cast<TModeloDataset*>(m_fuente.data()))
        if (md->Dataset() && md->Dataset()->Filtered())
            return false;
    return int(m_vista.size()) == m_fuente->rowCount();
}

bool TModeloGrid::TieneSumarios() const
{
    for (const TColumnDefinition& c : m_columnas)
        if (c.Sumario != TSumario::Ninguno)
            return true;
    return false;
}

namespace {
TTipoColumna TipoDeSumario(const TColumnDefinition& c)
{
    // Count is always an integer, and an integer average has decimals. For check boxes, colours
    // and stars, whose own format is not a number, the average is a Numero and the other summaries
    // an Entero.
    if (c.Sumario == TSumario::Cuenta)
        return TTipoColumna::Entero;
    if (c.Sumario == TSumario::Promedio && c.DataType == TTipoColumna::Entero)
        return TTipoColumna::Numero;
    if (c.DataType == TTipoColumna::Casilla || c.DataType == TTipoColumna::Color ||
        c.DataType == TTipoColumna::Estrellas)
        return c.Sumario == TSumario::Promedio ? TTipoColumna::Numero : TTipoColumna::Entero;
    return c.DataType;
}
} // namespace

QVariant TModeloGrid::Sumario(int columna, int inicio, int fin) const
{
    const TColumnDefinition& c = m_columnas[columna];
    // Count covers every row in the range, nulls included, so a group of 12 rows counts 12.
    if (c.Sumario == TSumario::Cuenta)
        return QVariant(qlonglong(fin - inicio));
    double suma = 0;
    qlonglong n = 0;
    QVariant mejor;
    double mejorNum = 0;
    const bool numerico = c.DataType != TTipoColumna::Texto;
    // The other summaries skip nulls, and n counts the non-null values for the average.
    for (int i = inicio; i < fin; ++i) {
        const QVariant v = ValorFuente(m_vista[size_t(i)], columna);
        if (EsNulo(v))
            continue;
        ++n;
        if (c.Sumario == TSumario::Suma || c.Sumario == TSumario::Promedio) {
            suma += v.toDouble();
            continue;
        }
        const bool esMin = c.Sumario == TSumario::Minimo;
        // Minimum and maximum compare numerically for every type but Texto, with dates compared by
        // time through NumeroDe; Texto uses plain string comparison. The stored value is returned,
        // not its number.
        if (numerico) {
            const double x = NumeroDe(v, c.DataType);
            if (!mejor.isValid() || (esMin ? x < mejorNum : x > mejorNum)) {
                mejor = v;
                mejorNum = x;
            }
        } else if (!mejor.isValid() || (esMin ? v.toString().compare(mejor.toString()) < 0
                                              : v.toString().compare(mejor.toString()) > 0)) {
            mejor = v;
        }
    }
    switch (c.Sumario) {
    case TSumario::Suma:
        // Sums of times drop the fraction of a second, and sums of integers round: 2.6 + 3.7 gives
        // 6.
        if (c.DataType == TTipoColumna::Hora)
            return QVariant(qlonglong(SegundosCompletos(suma)));
        if (c.DataType == TTipoColumna::Entero)
            return QVariant(qlonglong(qRound64(suma)));
        return QVariant(suma);
    case TSumario::Promedio:
        // The average of 1 and 2 is 1.5; with no non-null values the average is invalid.
        return n ? QVariant(suma / double(n)) : QVariant();
    case TSumario::Minimo:
    case TSumario::Maximo:
        return mejor;
    default:
        return QVariant();
    }
}

void TModeloGrid::CalcularSumarios(Nodo& n)
{
    // Every node, root included, summarises its own range of m_vista, and the root's values make
    // the footer.
    n.sumarios.assign(size_t(m_columnas.size()), QVariant());
    for (int c = 0; c < m_columnas.size(); ++c)
        if (m_columnas[c].Sumario != TSumario::Ninguno)
            n.sumarios[size_t(c)] = Sumario(c, n.inicio, n.fin);
    for (auto& h : n.hijos)
        CalcularSumarios(*h);
}

void TModeloGrid::Construir()
{
    // The row-location cache is invalidated first, since every node and row position is about to
    // change.
    m_ubicacionesListas = false;
    m_raiz = std::make_unique<Nodo>();
    m_vista.clear();
    const int n = m_fuente ? m_fuente->rowCount() : 0;
    if (m_columnas.isEmpty() || n == 0) {
        // No rows still count (0) and sum (0).
        CalcularSumarios(*m_raiz);
        return;
    }
    m_vista.reserve(size_t(n));
    for (int r = 0; r < n; ++r)
        if (FilaPasaFiltros(r))
            m_vista.push_back(r);

    // Keys: the group levels first (ascending unless that column sorts descending), then the
    // sort keys.
    std::vector<std::pair<int, bool>> llaves; // column, descending
    // A group column sorts descending only when it is also a descending sort key, and sort keys on
    // grouped columns are not added a second time.
    for (int g : std::as_const(m_grupos)) {
        bool desc = false;
        for (const auto& k : std::as_const(m_orden))
            if (k.first == g)
                desc = k.second == Qt::DescendingOrder;
        llaves.emplace_back(g, desc);
    }
    for (const auto& k : std::as_const(m_orden))
        if (!m_grupos.contains(k.first))
            llaves.emplace_back(k.first, k.second == Qt::DescendingOrder);
    std::map<int, Claves> claves;
    for (const auto& [col, desc] : llaves) {
        // Keys are built once per column, even when a column appears both as a group key and as a
        // sort key.
        if (claves.count(col))
            continue;
        Claves& k = claves[col];
        const TTipoColumna tipo = m_columnas[col].DataType;
        // Dates and date-times get numeric keys; everything that is not numeric compares as text.
        k.texto =
            !EsNumerico(tipo) && tipo != TTipoColumna::Fecha && tipo != TTipoColumna::FechaHora;
        k.nulo.assign(size_t(n), 1);
        if (k.texto)
            k.txt.resize(size_t(n));
        else
            k.num.assign(size_t(n), 0.0);
        // Only rows that passed the filters are read; the others keep their null mark and are
        // never compared.
        for (int r : m_vista) {
            const QVariant v = ValorFuente(r, col);
            if (EsNulo(v))
                continue;
            k.nulo[size_t(r)] = 0;
            // Text keys go through QuitarAcentos and are case-folded, so the order ignores case.
            if (k.texto)
                k.txt[size_t(r)] = QuitarAcentos(v.toString()).toCaseFolded();
            else
                k.num[size_t(r)] = NumeroDe(v, tipo);
        }
    }
    if (!llaves.empty()) {
        std::vector<std::pair<const Claves*, bool>> cmp;
        for (const auto& [col, desc] : llaves)
            cmp.emplace_back(&claves[col], desc);
        // The first key that differs decides, reversed for descending keys, and stable_sort keeps
        // source order among rows that are equal on every key.
        std::stable_sort(m_vista.begin(), m_vista.end(), [&cmp](int a, int b) {
            for (const auto& [k, desc] : cmp) {
                const int r = k->Comparar(a, b);
                if (r != 0)
                    return desc ? r > 0 : r < 0;
            }
            return false;
        });
    }

    m_raiz->inicio = 0;
    m_raiz->fin = int(m_vista.size());
    // Group levels split the contiguous ranges of the sorted rows.
    std::vector<Nodo*> nivel{m_raiz.get()};
    // Because group keys sort first, the rows of one group are contiguous. Each level scans its
    // parents' ranges and opens a new child wherever the key changes from the first row of the
    // current run.
    for (int g = 0; g < m_grupos.size(); ++g) {
        const int col = m_grupos[g];
        const Claves& k = claves[col];
        std::vector<Nodo*> siguiente;
        for (Nodo* p : nivel) {
            int i = p->inicio;
            while (i < p->fin) {
                int j = i + 1;
                while (j < p->fin && k.Comparar(m_vista[size_t(i)], m_vista[size_t(j)]) == 0)
                    ++j;
                auto h = std::make_unique<Nodo>();
                h->padre = p;
                h->filaEnPadre = int(p->hijos.size());
                h->nivel = g;
                h->inicio = i;
                h->fin = j;
                // The group's value, key and title come from its first row.
                h->valor = ValorFuente(m_vista[size_t(i)], col);
                h->clave = h->valor.toString();
                QString texto = TextoDeValorGrid(h->valor, m_columnas[col].DataType);
                // With a group-text column, the title uses that column's displayed text for the
                // first row instead of the formatted value.
                if (const int ct = m_colTextoGrupo[size_t(col)]; ct >= 0)
                    texto = m_fuente->data(m_fuente->index(m_vista[size_t(i)], ct), Qt::DisplayRole)
                                .toString();
                // An empty title text falls back to "(Vacío)" for a null value, and otherwise to
                // the raw value as text.
                if (texto.isEmpty())
                    texto = EsNulo(h->valor) ? QStringLiteral("(Vacío)") : h->valor.toString();
                const TColumnDefinition& cg = m_columnas[col];
                // The title joins the caption (or the field name), the text and the row count, as
                // in "Ciudad: Lima (12)".
                h->titulo = QStringLiteral("%1: %2 (%3)")
                                .arg(cg.Caption.isEmpty() ? cg.FieldName : cg.Caption, texto)
                                .arg(j - i);
                siguiente.push_back(h.get());
                p->hijos.push_back(std::move(h));
                i = j;
            }
        }
        nivel = std::move(siguiente);
    }
    CalcularSumarios(*m_raiz);
}

// desplazamiento: rows inserted (>0) or removed (<0) at desde; desde == -2 finishes a change
// begun by a call with desde >= -1.
void TModeloGrid::Reconstruir(int desde, int desplazamiento, int borrarHasta)
{
    // A call with desde other than -2 emits layoutAboutToBeChanged and snapshots every persistent
    // index. The matching -2 call pops the latest snapshot, rebuilds and moves the indexes.
    // Snapshots stack, so nested changes are paired in reverse order, and a -2 call with nothing
    // pending does nothing.
    if (desde != -2) {
        emit layoutAboutToBeChanged();
        auto cambio = std::make_unique<Cambio>();
        cambio->persistentes = persistentIndexList();
        for (const QModelIndex& idx : std::as_const(cambio->persistentes)) {
            TIdentidad id;
            id.columna = idx.column();
            Nodo* p = NodoPadre(idx);
            // Indexes held by a group node point at groups and are remembered by their key path
            // from the top level; indexes under a leaf are remembered by their source row.
            if (!p || idx.row() < 0) {
                id.fila = -1;
            } else if (!EsNodoHoja(p)) {
                if (size_t(idx.row()) < p->hijos.size()) {
                    id.grupo = true;
                    for (Nodo* g = p->hijos[size_t(idx.row())].get(); g && g->padre; g = g->padre)
                        id.ruta.prepend(g->clave);
                }
            } else if (p->inicio + idx.row() < int(m_vista.size())) {
                int r = m_vista[size_t(p->inicio + idx.row())];
                // Source row numbers are adjusted for the change the source is about to make.
                // Inserting 2 rows at 5 turns row 7 into 9. Removing rows 3 to 4 (desplazamiento
                // -2, borrarHasta 4) marks rows 3 and 4 lost (-1) and turns row 7 into 5.
                if (desplazamiento > 0 && r >= desde)
                    r += desplazamiento;
                else if (desplazamiento < 0 && r >= desde)
                    r = r <= borrarHasta ? -1 : r + desplazamiento;
                id.fila = r;
            }
            cambio->identidades.push_back(id);
        }
        m_pendientes.push_back(std::move(cambio));
        return;
    }
    if (m_pendientes.empty())
        return;
    std::unique_ptr<Cambio> cambio = std::move(m_pendientes.back());
    m_pendientes.pop_back();
    Construir();
    // Where each source row now stands.
    const int n = m_fuente ? m_fuente->rowCount() : 0;
    // Each source row is mapped to its new leaf node and row, and rows now filtered out have no
    // node.
    const auto& ubicacion = Ubicaciones();
    QModelIndexList nuevos;
    nuevos.reserve(cambio->persistentes.size());
    for (const TIdentidad& id : cambio->identidades) {
        QModelIndex nuevo;
        if (id.grupo) {
            Nodo* g = m_raiz.get();
            // A group is found again by walking its key path; if any level no longer exists, the
            // index becomes invalid.
            for (const QString& clave : id.ruta) {
                Nodo* hallado = nullptr;
                for (auto& h : g->hijos)
                    if (h->clave == clave) {
                        hallado = h.get();
                        break;
                    }
                g = hallado;
                if (!g)
                    break;
            }
            // The column must still exist, and a path that matched nothing below the root gives an
            // invalid index.
            if (g && g != m_raiz.get() && id.columna < m_columnas.size())
                nuevo = createIndex(g->filaEnPadre, id.columna, g->padre);
        } else if (id.fila >= 0 && id.fila < n && ubicacion[size_t(id.fila)].first &&
                   id.columna < m_columnas.size()) {
            nuevo = createIndex(ubicacion[size_t(id.fila)].second, id.columna,
                                ubicacion[size_t(id.fila)].first);
        }
        nuevos << nuevo;
    }
    // Indexes whose identity was lost are replaced by invalid indexes.
    changePersistentIndexList(cambio->persistentes, nuevos);
    emit layoutChanged();
}

TModeloGrid::Nodo* TModeloGrid::NodoPadre(const QModelIndex& index) const
{
    // An index's internal pointer is the node that holds it, not a node of its own: a group row r
    // is p->hijos[r], and a leaf row r is m_vista[p->inicio + r].
    return index.isValid() ? static_cast<Nodo*>(index.internalPointer()) : nullptr;
}

QModelIndex TModeloGrid::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= m_columnas.size())
        return QModelIndex();
    Nodo* p = m_raiz.get();
    if (parent.isValid()) {
        Nodo* pp = NodoPadre(parent);
        // A child of a leaf, or a row past the parent's children, has no index.
        if (EsNodoHoja(pp) || size_t(parent.row()) >= pp->hijos.size())
            return QModelIndex();
        p = pp->hijos[size_t(parent.row())].get();
    }
    // A leaf lists the rows of its range; any other node lists its child groups.
    const int filas = EsNodoHoja(p) ? p->fin - p->inicio : int(p->hijos.size());
    if (row >= filas)
        return QModelIndex();
    return createIndex(row, column, p);
}

QModelIndex TModeloGrid::parent(const QModelIndex& child) const
{
    Nodo* p = NodoPadre(child);
    // Items held by the root are top level. Otherwise the parent is the holding node itself, at
    // its position under its padre, in column 0.
    if (!p || p == m_raiz.get() || !p->padre)
        return QModelIndex();
    return createIndex(p->filaEnPadre, 0, p->padre);
}

int TModeloGrid::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return EsNodoHoja(m_raiz.get()) ? m_raiz->fin - m_raiz->inicio : int(m_raiz->hijos.size());
    // Only column 0 has children.
    if (parent.column() > 0)
        return 0;
    Nodo* pp = NodoPadre(parent);
    if (EsNodoHoja(pp) || size_t(parent.row()) >= pp->hijos.size())
        return 0;
    Nodo* p = pp->hijos[size_t(parent.row())].get();
    return EsNodoHoja(p) ? p->fin - p->inicio : int(p->hijos.size());
}

int TModeloGrid::columnCount(const QModelIndex&) const
{
    return int(m_columnas.size());
}

bool TModeloGrid::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

bool TModeloGrid::EsGrupo(const QModelIndex& index) const
{
    Nodo* p = NodoPadre(index);
    return p && !EsNodoHoja(p);
}

int TModeloGrid::FilaFuente(const QModelIndex& index) const
{
    Nodo* p = NodoPadre(index);
    // Group rows and rows beyond m_vista give -1.
    if (!p || !EsNodoHoja(p) || p->inicio + index.row() >= int(m_vista.size()))
        return -1;
    return m_vista[size_t(p->inicio + index.row())];
}

const std::vector<std::pair<TModeloGrid::Nodo*, int>>& TModeloGrid::Ubicaciones() const
{
    // The cache is built on first use and kept until Construir clears its flag; rows that the
    // filters left out keep {nullptr, -1}.
    if (m_ubicacionesListas)
        return m_ubicaciones;
    const int n = m_fuente ? m_fuente->rowCount() : 0;
    m_ubicaciones.assign(size_t(n), {nullptr, -1});
    std::function<void(Nodo*)> recorrer = [&](Nodo* p) {
        if (!EsNodoHoja(p)) {
            for (auto& h : p->hijos)
                recorrer(h.get());
            return;
        }
        for (int i = p->inicio; i < p->fin; ++i)
            if (m_vista[size_t(i)] < n)
                m_ubicaciones[size_t(m_vista[size_t(i)])] = {p, i - p->inicio};
    };
    recorrer(m_raiz.get());
    m_ubicacionesListas = true;
    return m_ubicaciones;
}

QModelIndex TModeloGrid::IndiceDeFilaFuente(int filaFuente, int columna) const
{
    if (columna < 0 || columna >= m_columnas.size() || filaFuente < 0)
        return QModelIndex();
    const auto& u = Ubicaciones();
    // A source row that is filtered out, or beyond the cache, gives an invalid index.
    if (size_t(filaFuente) >= u.size() || !u[size_t(filaFuente)].first)
        return QModelIndex();
    return createIndex(u[size_t(filaFuente)].second, columna, u[size_t(filaFuente)].first);
}

QVariant TModeloGrid::ValorSumarioPie(int columna) const
{
    // The root's summaries cover every visible row, and an unknown column gives an invalid value.
    if (columna < 0 || size_t(columna) >= m_raiz->sumarios.size())
        return QVariant();
    return m_raiz->sumarios[size_t(columna)];
}

QString TModeloGrid::TextoSumarioPie(int columna) const
{
    if (columna < 0 || columna >= m_columnas.size() ||
        m_columnas[columna].Sumario == TSumario::Ninguno)
        return QString();
    return TextoSumario(columna, ValorSumarioPie(columna));
}

QString TModeloGrid::TextoSumario(int columna, const QVariant& valor) const
{
    if (columna < 0 || columna >= m_columnas.size())
        return QString();
    const TColumnDefinition& c = m_columnas[columna];
    if (c.Sumario == TSumario::Ninguno)
        return QString();
    // A custom TextoDeSumario formatter gets the value even when it is null. Otherwise the value
    // is formatted by its summary type and placed in FormatoSumario: with the format "Total: %1"
    // and a Numero sum of 1234.5, the text is "Total: 1,234.50".
    if (c.TextoDeSumario)
        return c.TextoDeSumario(valor);
    return c.FormatoSumario.arg(TextoDeValorGrid(valor, TipoDeSumario(c)));
}

QVariant TModeloGrid::data(const QModelIndex& index, int role) const
{
    Nodo* p = NodoPadre(index);
    if (!p || index.column() >= m_columnas.size())
        return QVariant();
    const int col = index.column();
    const TColumnDefinition& c = m_columnas[col];
    // Rows under a non-leaf node are groups. The group-text column shows the title, the other
    // columns show the group's summary text, and the RolesGrid roles describe the summary.
    if (!EsNodoHoja(p)) {
        if (size_t(index.row()) >= p->hijos.size())
            return QVariant();
        const Nodo& g = *p->hijos[size_t(index.row())];
        const QVariant sumario =
            size_t(col) < g.sumarios.size() ? g.sumarios[size_t(col)] : QVariant();
        switch (role) {
        case Qt::DisplayRole:
            if (col == m_columnaTextoGrupo)
                return g.titulo;
            return TextoSumario(col, sumario);
        case RolesGrid::TextoGrupo:
            return g.titulo;
        case RolesGrid::Valor:
            return sumario;
        case RolesGrid::Tipo:
            return int(TipoDeSumario(c));
        case RolesGrid::EsGrupo:
            return true;
        case RolesGrid::Nivel:
            return g.nivel;
        case RolesGrid::FilaFuente:
            return -1;
        case Qt::TextAlignmentRole:
            return col == m_columnaTextoGrupo ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                              : AlineacionDe(TipoDeSumario(c));
        default:
            return QVariant();
        }
    }
    // Leaf rows read the source through their source row, and rows past m_vista or past the
    // source's row count give nothing.
    if (p->inicio + index.row() >= int(m_vista.size()))
        return QVariant();
    const int fila = m_vista[size_t(p->inicio + index.row())];
    if (m_fuente && fila >= m_fuente->rowCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return TextoDeCelda(c, ValorFuente(fila, col));
    // EditRole gives the source's own stored value, without ValorFuente's time conversion.
    case Qt::EditRole: {
        const int cf = m_colFuente[size_t(col)];
        return cf < 0 ? QVariant() : m_fuente->data(m_fuente->index(fila, cf), Qt::EditRole);
    }
    case RolesGrid::Valor:
        return ValorFuente(fila, col);
    case RolesGrid::Tipo:
        return int(c.DataType);
    case RolesGrid::EsGrupo:
        return false;
    case RolesGrid::Nivel:
        return int(m_grupos.size());
    case RolesGrid::FilaFuente:
        return fila;
    case RolesGrid::ColorDeCelda: {
        // A cell colour comes from the column's colour field as an integer; without one, the row
        // colour function applies if one is set.
        const int cc = size_t(col) < m_colColor.size() ? m_colColor[size_t(col)] : -1;
        if (cc < 0)
            return m_colorDeFila ? m_colorDeFila(fila) : QVariant();
        const QVariant v = m_fuente->data(m_fuente->index(fila, cc), Qt::EditRole);
        return EsNulo(v) ? QVariant() : QVariant(v.toLongLong());
    }
    case Qt::ToolTipRole: {
        const QString t = PistaDeCelda(fila, col).trimmed();
        return t.isEmpty() ? QVariant() : QVariant(t);
    }
    case Qt::TextAlignmentRole:
        return AlineacionDe(c.DataType);
    default:
        return QVariant();
    }
}

QString TModeloGrid::PistaDeCelda(int fila, int columna) const
{
    const int cp = m_colPista[size_t(columna)];
    if (cp >= 0)
        return m_fuente->data(m_fuente->index(fila, cp), Qt::DisplayRole).toString();
    const TColumnDefinition& c = m_columnas[columna];
    // Without a hint column, a column with images describes the value through the image whose
    // value has the same text; no match, or a null value, gives no tooltip.
    if (!c.Imagenes.isEmpty()) {
        const QVariant valor = ValorFuente(fila, columna);
        if (EsNulo(valor))
            return {};
        const QString texto = valor.toString();
        for (const TImagenDeColumna& imagen : c.Imagenes)
            if (imagen.Valor.toString() == texto)
                return imagen.Descripcion;
        return {};
    }
    if (m_colMixta[size_t(columna)])
        return TextoDeCelda(c, ValorFuente(fila, columna));
    return {};
}

QVariant TModeloGrid::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columnas.size())
        return QAbstractItemModel::headerData(section, orientation, role);
    const TColumnDefinition& c = m_columnas[section];
    switch (role) {
    case Qt::DisplayRole: {
        QString t = c.Caption.isEmpty() ? c.FieldName : c.Caption;
        // With more than one sort key, each sorted caption gets an up (ascending) or down triangle
        // followed by the key's 1-based position.
        if (m_orden.size() > 1)
            for (int i = 0; i < m_orden.size(); ++i)
                if (m_orden[i].first == section)
                    t += QStringLiteral(" %1%2")
                             .arg(m_orden[i].second == Qt::AscendingOrder ? QChar(0x25B2)
                                                                          : QChar(0x25BC))
                             .arg(i + 1);
        return t;
    }
    case RolesDatos::NombreCampo:
        return c.FieldName;
    case RolesGrid::Tipo:
        return int(c.DataType);
    case Qt::TextAlignmentRole:
        // Only Moneda headers set an alignment.
        return c.DataType == TTipoColumna::Moneda ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                  : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags TModeloGrid::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Group rows are selectable but never editable, and leaf cells are editable only when their
    // source cell is.
    if (EsGrupo(index))
        return f;
    f |= Qt::ItemNeverHasChildren;
    const int fila = FilaFuente(index);
    const int cf = m_colFuente[size_t(index.column())];
    if (fila >= 0 && cf >= 0 && m_fuente &&
        (m_fuente->flags(m_fuente->index(fila, cf)) & Qt::ItemIsEditable))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TModeloGrid::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int fila = FilaFuente(index);
    // Group rows and unmapped columns refuse edits; any other value goes to the mapped source cell
    // with the same role.
    if (fila < 0 || !m_fuente || role != Qt::EditRole)
        return false;
    const int cf = m_colFuente[size_t(index.column())];
    if (cf < 0)
        return false;
    return m_fuente->setData(m_fuente->index(fila, cf), value, role);
}

void TModeloGrid::sort(int column, Qt::SortOrder order)
{
    // Calling sort replaces every sort key with this single one.
    SetOrden({TClaveOrden{column, order}});
}
