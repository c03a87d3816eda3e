// TDataSet and TField: rows in memory, navigation, fields by name, editing.

#include "TsmDBUtils.h"

#include "tsmExcepciones.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>

namespace {
// Shared invalid QVariant that ValorEnFila and Value return by reference when there is no value to
// read, so callers always get a reference that outlives the call.
const QVariant kNulo;

// Builds the exception that the As* conversions throw, quoting the value's text and the kind of
// value that was expected.
EConvertError NoConvierte(const QVariant& v, const char* tipo)
{
    return EConvertError(
        QStringLiteral("'%1' no es un valor %2 válido").arg(v.toString(), QLatin1String(tipo)));
}

// Text values are trimmed and parsed by the callers instead of being converted by QVariant
// directly, so " 42 " is accepted as 42.
bool EsTexto(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QString || v.metaType().id() == QMetaType::QByteArray;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// TField

const QString& TField::FieldName() const
{
    // m_i indexes the dataset's definitions without a range check, so a TField is only meaningful
    // for an index below FieldCount().
    return m_ds->m_defs[size_t(m_i)].Name;
}

TFieldType TField::DataType() const
{
    return m_ds->m_defs[size_t(m_i)].DataType;
}

TFieldKind TField::FieldKind() const
{
    return m_ds->m_defs[size_t(m_i)].Kind;
}

const QVariant& TField::AsVariant() const
{
    // Goes through TDataSet::Value, so while the dataset is in edit or insert state this reads the
    // unposted buffer instead of the stored row.
    return m_ds->Value(m_i);
}

bool TField::IsNull() const
{
    // Null means an invalid QVariant: an empty QString is not null.
    return !AsVariant().isValid();
}

QString TField::AsString() const
{
    const QVariant& v = AsVariant();
    // Dates and date-times are formatted with fixed patterns that do not depend on the locale, and
    // a bool becomes "True" or "False".
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::QString:
        return *static_cast<const QString*>(v.constData());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

qint64 TField::AsInt64() const
{
    const QVariant& v = AsVariant();
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::Int:
        return *static_cast<const int*>(v.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong*>(v.constData());
    case QMetaType::Double:
        // Doubles are rounded rather than truncated: 2.5 gives 3, while AsSegundos would give 2
        // for the same value.
        return qRound64(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    default:
        break;
    }
    // Only values that are not Int, LongLong, Double or Bool reach here; for a time column they
    // are read as a count of seconds through AsSegundos.
    if (DataType() == TFieldType::ftTime)
        return AsSegundos();
    bool ok = false;
    // A text such as "12.5" fails toLongLong and throws instead of being truncated to 12.
    const qint64 r = EsTexto(v) ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
    if (!ok)
        throw NoConvierte(v, "entero");
    return r;
}

int TField::AsInteger() const
{
    // A value such as 3000000000 fits in qint64 but exceeds the int maximum of 2147483647, so it
    // throws rather than wrapping around.
    const qint64 r = AsInt64();
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        throw NoConvierte(AsVariant(), "entero");
    return int(r);
}

double TField::AsFloat() const
{
    const QVariant& v = AsVariant();
    // Null reads as 0 without throwing.
    if (!v.isValid())
        return 0;
    bool ok = false;
    const double r = EsTexto(v) ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    if (!ok)
        throw NoConvierte(v, "numérico");
    return r;
}

bool TField::AsBoolean() const
{
    const QVariant& v = AsVariant();
    if (!v.isValid())
        return false;
    // Accepted text is true/t and false/f in any case, with empty text read as false. Other text
    // must be numeric: "2" gives true, "0.0" gives false, and "yes" throws.
    if (EsTexto(v)) {
        const QString t = v.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("f"), Qt::CaseInsensitive) == 0 || t.isEmpty())
            return false;
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok)
            throw NoConvierte(v, "booleano");
        return d != 0;
    }
    // Non-text values are true when their numeric conversion is non-zero.
    return v.toDouble() != 0;
}

QDateTime TField::AsDateTime() const
{
    const QVariant& v = AsVariant();
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
        return QDateTime();
    case QMetaType::QDateTime:
        return *static_cast<const QDateTime*>(v.constData());
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    case QMetaType::QTime:
        // A bare time is placed on the base date 1899-12-30 used throughout this method.
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    default:
        break;
    }
    if (DataType() == TFieldType::ftTime)
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addSecs(AsSegundos());
    // Text is tried first as ISO, then with a space between date and time, then as a date only at
    // the start of that day. Only when all three fail does it throw.
    const QString t = v.toString().trimmed();
    QDateTime r = QDateTime::fromString(t, Qt::ISODate);
    if (!r.isValid())
        r = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!r.isValid()) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid())
            r = d.startOfDay();
    }
    if (!r.isValid())
        throw NoConvierte(v, "de fecha y hora");
    return r;
}

QDate TField::AsDate() const
{
    // Inherits AsDateTime's exceptions; a null value gives an invalid QDate.
    return AsDateTime().date();
}

// Returns seconds with milliseconds dropped. A time or date-time gives its seconds since midnight,
// and a double is truncated (12.9 gives 12, where AsInt64 gives 13). Strings are handed to
// SegundosDeTiempoSQL.
qint64 TField::AsSegundos() const
{
    const QVariant& v = AsVariant();
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::QString:
        return SegundosDeTiempoSQL(*static_cast<const QString*>(v.constData()));
    case QMetaType::QTime:
        return v.toTime().msecsSinceStartOfDay() / 1000;
    case QMetaType::QDateTime:
        return v.toDateTime().time().msecsSinceStartOfDay() / 1000;
    case QMetaType::Double:
        return qint64(v.toDouble());
    default:
        return v.toLongLong();
    }
}

void TField::SetValue(const QVariant& v) const
{
    // TDataSet::SetValue throws unless the dataset is in edit or insert state.
    m_ds->SetValue(m_i, v);
}

// ---------------------------------------------------------------------------------------------
// TDataSet

TDataSet::TDataSet(QObject* parent)
    : QObject(parent)
{}

TDataSet::~TDataSet() = default;

QString TDataSet::ConNombre(const QString& texto) const
{
    const QString nombre = Name();
    // Prefixes error messages with the dataset's name when it has one.
    return nombre.isEmpty() ? texto : nombre + QStringLiteral(": ") + texto;
}

void TDataSet::RevisarActivo() const
{
    if (!Active())
        throw EDatabaseError(ConNombre(QStringLiteral("No se puede realizar esta operación en un "
                                                      "conjunto de datos cerrado")));
}

void TDataSet::RevisarCursor() const
{
    RevisarActivo();
    // Fails only while browsing without a current row; in edit or insert state the buffer provides
    // the values.
    if (m_estado == TDataSetState::dsBrowse && m_actual < 0)
        throw EDatabaseError(ConNombre(QStringLiteral("No hay un registro actual")));
}

void TDataSet::PonerEstado(TDataSetState estado)
{
    // Emits only on a real change, so repeated transitions to the same state stay silent.
    if (m_estado == estado)
        return;
    m_estado = estado;
    emit EstadoCambiado(estado);
}

bool TDataSet::Avisar()
{
    // While controls are disabled or a refresh is silencing, the notice is recorded as pending and
    // the caller skips its signal. All skipped notices collapse into one later Refrescado.
    if (m_controlesDeshabilitados > 0 || m_silencio > 0) {
        m_refrescoPendiente = true;
        return false;
    }
    return true;
}

void TDataSet::EnableControls()
{
    // The counter never goes below zero, so an extra call does no harm. The pending refresh is
    // emitted once, only after both the counter and m_silencio reach zero.
    if (m_controlesDeshabilitados > 0)
        --m_controlesDeshabilitados;
    if (m_controlesDeshabilitados == 0 && m_silencio == 0 && m_refrescoPendiente) {
        m_refrescoPendiente = false;
        emit Refrescado();
    }
}

void TDataSet::Open()
{
    if (Active())
        return;
    // Row storage is emptied before InternalOpen, and the name index is rebuilt after it so that
    // it matches the definitions as they stand after opening.
    m_filas.clear();
    m_nFilas = 0;
    InternalOpen();
    ReindexarCampos();
    // Each row gets a fresh id. m_siguienteId is never reset, so ids from an earlier open are not
    // reused, and m_ids stays ascending as FilaDeId's binary search requires.
    m_ids.resize(size_t(m_nFilas));
    for (quint64& id : m_ids)
        id = m_siguienteId++;
    // The state is set directly before First(), which would otherwise try to Post; EstadoCambiado
    // is then emitted by hand because PonerEstado would see no change.
    m_estado = TDataSetState::dsBrowse;
    First();
    emit EstadoCambiado(m_estado);
    if (Avisar())
        emit Abierto();
}

void TDataSet::Close()
{
    // Decided before anything is cleared, so Cerrando is emitted while the rows can still be read.
    const bool avisar = Active() && Avisar();
    if (avisar)
        emit Cerrando();
    const bool cambia = m_estado != TDataSetState::dsInactive;
    m_estado = TDataSetState::dsInactive;
    m_filas.clear();
    // shrink_to_fit releases the storage. Any unposted edit buffer is discarded without Post.
    m_filas.shrink_to_fit();
    m_nFilas = 0;
    m_ids.clear();
    m_ids.shrink_to_fit();
    m_actual = -1;
    m_eof = m_bof = true;
    m_buffer.clear();
    m_modificados.clear();
    if (cambia)
        emit EstadoCambiado(m_estado);
    if (avisar)
        emit Cerrado();
}

const QVariant& TDataSet::ValorEnFila(int fila, int col) const
{
    // Out-of-range or closed reads return the shared null instead of throwing. This reads the
    // stored row directly, ignoring both the edit buffer and the filter.
    if (!Active() || fila < 0 || fila >= m_nFilas || col < 0 || col >= FieldCount())
        return kNulo;
    return Fila(fila)[col];
}

quint64 TDataSet::IdDeFila(int fila) const
{
    if (!Active() || fila < 0 || fila >= m_nFilas)
        return 0;
    return m_ids[size_t(fila)];
}

int TDataSet::FilaDeId(quint64 id) const
{
    // The binary search relies on m_ids being ascending. Open assigns increasing ids, Post appends
    // a larger one and Delete erases without reordering, so the order holds. An unknown id gives
    // -1.
    auto it = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    if (it == m_ids.end() || *it != id)
        return -1;
    return int(it - m_ids.begin());
}

void TDataSet::IrAFila(int fila)
{
    RevisarActivo();
    // The range is all stored rows regardless of the filter, so this can land on a row the filter
    // hides.
    if (fila < 0 || fila >= m_nFilas)
        throw EDatabaseError(ConNombre(QStringLiteral("Registro fuera de rango (%1)").arg(fila)));
    if (m_estado != TDataSetState::dsBrowse)
        Post();
    m_actual = fila;
    m_eof = m_bof = false;
}

void TDataSet::ReindexarCampos()
{
    m_indicePorNombre.clear();
    m_indicePorNombre.reserve(m_defs.size());
    for (size_t i = 0; i < m_defs.size(); ++i)
        m_indicePorNombre.emplace_back(m_defs[i].Name.toLower(), int(i));
    // Stable: the first of two columns with the same name wins.
    std::stable_sort(m_indicePorNombre.begin(), m_indicePorNombre.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

int TDataSet::FieldIndex(const QString& nombre) const
{
    // Few columns: a scan without building a lower-case copy is fastest.
    if (m_defs.size() <= 12) {
        for (size_t i = 0; i < m_defs.size(); ++i)
            if (m_defs[i].Name.compare(nombre, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    const QString clave = nombre.toLower();
    auto it = std::lower_bound(m_indicePorNombre.begin(), m_indicePorNombre.end(), clave,
                               [](const auto& a, const QString& b) { return a.first < b; });
    // lower_bound only gives the first entry not less than the key, so equality must still be
    // checked.
    if (it != m_indicePorNombre.end() && it->first == clave)
        return it->second;
    return -1;
}

TField TDataSet::FieldByName(const QString& nombre)
{
    const int i = FieldIndex(nombre);
    if (i < 0)
        throw EDatabaseError(ConNombre(QStringLiteral("No se encontró el campo '%1'").arg(nombre)));
    return TField(this, i);
}

const QVariant& TDataSet::Value(int col) const
{
    if (col < 0 || col >= FieldCount())
        throw EDatabaseError(ConNombre(QStringLiteral("Campo fuera de rango (%1)").arg(col)));
    // In edit or insert state the buffer is read. While browsing with no current row the shared
    // null is returned rather than an exception.
    if (m_estado == TDataSetState::dsEdit || m_estado == TDataSetState::dsInsert)
        return m_buffer[size_t(col)];
    if (m_actual < 0)
        return kNulo;
    return Fila(m_actual)[col];
}

void TDataSet::SetValue(int col, const QVariant& v)
{
    if (m_estado != TDataSetState::dsEdit && m_estado != TDataSetState::dsInsert)
        throw EDatabaseError(
            ConNombre(QStringLiteral("El conjunto de datos no está en modo de edición")));
    if (col < 0 || col >= FieldCount())
        throw EDatabaseError(ConNombre(QStringLiteral("Campo fuera de rango (%1)").arg(col)));
    // Append and Edit size m_buffer and m_modificados to the field count, so the checked col
    // indexes both.
    m_buffer[size_t(col)] = v;
    m_modificados[size_t(col)] = true;
}

bool TDataSet::Modificado(int col) const
{
    // Outside edit and insert the flags are cleared, so this gives false for every column.
    return col >= 0 && size_t(col) < m_modificados.size() && m_modificados[size_t(col)];
}

void TDataSet::AgregarDefinicion(const TDefinicionCampo& def)
{
    // Definitions can change only while closed, because stored rows are laid out by field count.
    // The name index is rebuilt on every addition.
    if (Active())
        throw EDatabaseError(ConNombre(
            QStringLiteral("No se pueden agregar campos a un conjunto de datos abierto")));
    m_defs.push_back(def);
    ReindexarCampos();
}

void TDataSet::LimpiarDefiniciones()
{
    // Close runs first, so stored rows and any unposted edit are dropped before the definitions
    // they depend on.
    Close();
    m_defs.clear();
    m_indicePorNombre.clear();
}

bool TDataSet::Visible(int fila)
{
    if (!m_filtrado || !m_filtro)
        return true;
    // The cursor is moved to the row so that the filter can read it through Fields and Value, and
    // is restored afterwards.
    const int guardado = m_actual;
    m_actual = fila;
    const bool r = m_filtro(*this);
    m_actual = guardado;
    return r;
}

void TDataSet::SetFiltered(bool f)
{
    if (m_filtrado == f)
        return;
    m_filtrado = f;
    // Turning the filter on or off while browsing moves to the first visible row.
    if (Active() && m_estado == TDataSetState::dsBrowse)
        First();
    if (Active() && Avisar())
        emit Refrescado();
}

void TDataSet::SetFilter(std::function<bool(TDataSet&)> f)
{
    m_filtro = std::move(f);
    // Setting a filter never moves the cursor; a refresh is signalled only when filtering is on.
    if (m_filtrado && Active() && Avisar())
        emit Refrescado();
}

bool TDataSet::FilaAceptada(int fila)
{
    // Returns false for an invalid row instead of throwing.
    if (!Active() || fila < 0 || fila >= m_nFilas)
        return false;
    return Visible(fila);
}

void TDataSet::First()
{
    RevisarActivo();
    if (m_estado != TDataSetState::dsBrowse)
        Post();
    m_actual = -1;
    for (int i = 0; i < m_nFilas; ++i)
        if (Visible(i)) {
            m_actual = i;
            break;
        }
    // m_bof is always set here; m_eof is set only when no row is visible, for example when the
    // filter hides every row, leaving m_actual at -1.
    m_bof = true;
    m_eof = m_actual < 0;
}

void TDataSet::Last()
{
    RevisarActivo();
    if (m_estado != TDataSetState::dsBrowse)
        Post();
    m_actual = -1;
    for (int i = m_nFilas - 1; i >= 0; --i)
        if (Visible(i)) {
            m_actual = i;
            break;
        }
    m_eof = true;
    m_bof = m_actual < 0;
}

void TDataSet::Next()
{
    RevisarActivo();
    if (m_estado != TDataSetState::dsBrowse)
        Post();
    if (m_actual < 0) {
        m_eof = true;
        return;
    }
    for (int i = m_actual + 1; i < m_nFilas; ++i)
        if (Visible(i)) {
            m_actual = i;
            m_bof = false;
            return;
        }
    // When no later row is visible the cursor stays on the last visible one with Eof set; Bof is
    // cleared only when the cursor actually moved.
    m_eof = true;
}

void TDataSet::Prior()
{
    RevisarActivo();
    if (m_estado != TDataSetState::dsBrowse)
        Post();
    if (m_actual < 0) {
        m_bof = true;
        return;
    }
    for (int i = m_actual - 1; i >= 0; --i)
        if (Visible(i)) {
            m_actual = i;
            m_eof = false;
            return;
        }
    // When no earlier row is visible the cursor stays put with Bof set.
    m_bof = true;
}

int TDataSet::RecordCount() const
{
    if (!Active())
        return 0;
    if (!m_filtrado || !m_filtro)
        return m_nFilas;
    int n = 0;
    // The filter is called once per row. const_cast is needed because Visible moves m_actual and
    // then restores it.
    auto* yo = const_cast<TDataSet*>(this);
    for (int i = 0; i < m_nFilas; ++i)
        if (yo->Visible(i))
            ++n;
    return n;
}

// Gives the 1-based position among visible rows, and 0 when closed, without a row, or inserting.
// With rows 0 to 4 where the filter hides 1 and 3, current row 4 gives 3.
int TDataSet::RecNo() const
{
    if (!Active() || m_actual < 0)
        return 0;
    if (m_estado == TDataSetState::dsInsert)
        return 0;
    if (!m_filtrado || !m_filtro)
        return m_actual + 1;
    int n = 0;
    auto* yo = const_cast<TDataSet*>(this);
    for (int i = 0; i <= m_actual; ++i)
        if (yo->Visible(i))
            ++n;
    return n;
}

void TDataSet::SetRecNo(int n)
{
    // Ends where First() followed by n - 1 calls of Next() would: past the last row, on the last
    // row with Eof set.
    First();
    if (n <= 1 || m_actual < 0)
        return;
    const int primero = m_actual;
    int destino = -1;
    int ultimo = m_actual;
    if (!m_filtrado || !m_filtro) {
        // Without a filter, n = 3 over 5 rows lands on row 2, while n = 9 lands on the last row,
        // row 4, with Eof set.
        destino = n <= m_nFilas ? n - 1 : -1;
        ultimo = m_nFilas - 1;
    } else {
        int visto = 0;
        for (int i = 0; i < m_nFilas; ++i)
            if (Visible(i)) {
                ultimo = i;
                if (++visto == n) {
                    destino = i;
                    break;
                }
            }
    }
    if (destino >= 0) {
        m_actual = destino;
        m_bof = false;
        m_eof = false;
    } else {
        m_actual = ultimo;
        // Bof stays set only when the last visible row is also the first, meaning a single visible
        // row.
        m_bof = ultimo == primero;
        m_eof = true;
    }
}

bool TDataSet::Locate(const QString& campo, const QVariant& valor)
{
    RevisarActivo();
    if (m_estado != TDataSetState::dsBrowse)
        Post();
    const int col = FieldByName(campo).Index();
    // A string is matched by text ignoring case, and a null row value never matches it. Other
    // types use QVariant equality. The search starts from the first row, skips hidden ones, and
    // leaves the cursor unchanged when nothing matches.
    const bool texto = valor.metaType().id() == QMetaType::QString;
    for (int i = 0; i < m_nFilas; ++i) {
        if (!Visible(i))
            continue;
        const QVariant& v = Fila(i)[col];
        const bool igual =
            texto ? v.isValid() && v.toString().compare(valor.toString(), Qt::CaseInsensitive) == 0
                  : v == valor;
        if (igual) {
            m_actual = i;
            m_eof = m_bof = false;
            return true;
        }
    }
    return false;
}

void TDataSet::Refresh()
{
    // The position is remembered as an ordinal, so if the rows change the cursor returns to the
    // same RecNo and not necessarily the same record.
    const int n = RecNo();
    // Raising m_silencio makes Close and Open skip Cerrando, Cerrado and Abierto, so listeners see
    // one Refrescado instead. EstadoCambiado is still emitted.
    ++m_silencio;
    try {
        Close();
        Open();
    } catch (...) {
        // On failure the silence is released and Refrescado is still emitted before rethrowing, so
        // listeners see the now closed or partly opened state.
        --m_silencio;
        if (Avisar()) {
            m_refrescoPendiente = false;
            emit Refrescado();
        }
        throw;
    }
    --m_silencio;
    // Only n > 1 needs a move, because Open already placed the cursor on the first row.
    if (n > 1)
        SetRecNo(n);
    if (Avisar()) {
        m_refrescoPendiente = false;
        emit Refrescado();
    }
}

void TDataSet::Append()
{
    RevisarActivo();
    if (m_estado != TDataSetState::dsBrowse)
        Post();
    // Every column starts null. The cursor does not move until Post, which is why RecNo reports 0
    // while inserting.
    m_buffer.assign(m_defs.size(), QVariant());
    m_modificados.assign(m_defs.size(), false);
    PonerEstado(TDataSetState::dsInsert);
}

void TDataSet::Edit()
{
    RevisarActivo();
    // A call while already editing or inserting is ignored, keeping the current buffer.
    if (m_estado != TDataSetState::dsBrowse)
        return;
    if (m_actual < 0) {
        // With no current row there is nothing to edit, so an insert is started instead.
        Append();
        return;
    }
    const QVariant* fila = Fila(m_actual);
    m_buffer.assign(fila, fila + m_defs.size());
    m_modificados.assign(m_defs.size(), false);
    PonerEstado(TDataSetState::dsEdit);
}

void TDataSet::Post()
{
    RevisarActivo();
    if (m_estado == TDataSetState::dsBrowse)
        return;
    const bool nuevo = m_estado == TDataSetState::dsInsert;
    const size_t n = m_defs.size();
    if (nuevo) {
        // If GrabarRegistro throws, nothing has been appended and the state stays dsInsert, so the
        // buffer can be retried or cancelled.
        GrabarRegistro(true, m_buffer, nullptr, m_modificados);
        const bool avisar = Avisar();
        if (avisar)
            emit FilaPorInsertar(m_nFilas);
        // m_filas is flat, with row r occupying [r*n, (r+1)*n). A new row always goes at the end
        // regardless of the cursor, and m_actual becomes the old row count.
        for (size_t c = 0; c < n; ++c)
            m_filas.push_back(std::move(m_buffer[c]));
        m_ids.push_back(m_siguienteId++);
        m_actual = m_nFilas++;
        m_buffer.clear();
        m_modificados.clear();
        m_eof = m_bof = false;
        PonerEstado(TDataSetState::dsBrowse);
        if (avisar)
            emit FilaInsertada(m_actual);
        return;
    }
    // The originals are copied before the buffer overwrites the row, and GrabarRegistro receives
    // them together with the per-column modified flags.
    const std::vector<QVariant> originales(Fila(m_actual), Fila(m_actual) + n);
    GrabarRegistro(false, m_buffer, &originales, m_modificados);
    std::move(m_buffer.begin(), m_buffer.end(), m_filas.begin() + ptrdiff_t(m_actual * n));
    m_buffer.clear();
    m_modificados.clear();
    m_eof = m_bof = false;
    PonerEstado(TDataSetState::dsBrowse);
    if (Avisar())
        emit FilaCambiada(m_actual);
}

void TDataSet::Cancel()
{
    // Does nothing when not editing. The cursor stays where it was, so a cancelled Append leaves
    // no trace.
    if (m_estado != TDataSetState::dsEdit && m_estado != TDataSetState::dsInsert)
        return;
    m_buffer.clear();
    m_modificados.clear();
    PonerEstado(TDataSetState::dsBrowse);
}

void TDataSet::Delete()
{
    RevisarActivo();
    // In insert state the new row is not stored yet, so deleting only cancels it.
    if (m_estado == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    // Outside insert, any unposted edit is discarded, not posted, before the stored row is
    // deleted.
    Cancel();
    if (m_actual < 0)
        throw EDatabaseError(
            ConNombre(QStringLiteral("No se puede borrar en un conjunto de datos vacío")));
    const size_t n = m_defs.size();
    // BorrarRegistro gets a copy of the row's values; if it throws, the row is still stored and
    // nothing is signalled.
    const std::vector<QVariant> valores(Fila(m_actual), Fila(m_actual) + n);
    BorrarRegistro(valores);
    const bool avisar = Avisar();
    const int borrada = m_actual;
    if (avisar)
        emit FilaPorBorrar(borrada);
    m_filas.erase(m_filas.begin() + ptrdiff_t(m_actual * n),
                  m_filas.begin() + ptrdiff_t((m_actual + 1) * n));
    m_ids.erase(m_ids.begin() + m_actual);
    --m_nFilas;
    // The cursor goes to the following row, or the last one.
    const int desde = m_actual;
    m_actual = -1;
    for (int i = desde; i < m_nFilas; ++i)
        if (Visible(i)) {
            m_actual = i;
            break;
        }
    if (m_actual < 0)
        for (int i = desde - 1; i >= 0; --i)
            if (Visible(i)) {
                m_actual = i;
                break;
            }
    // With rows 0 to 4, deleting row 2 moves to the former row 3, now at index 2. Deleting row 4
    // leaves desde 4 >= 4 rows, so the cursor falls back to row 3 with Eof set.
    m_eof = m_actual < 0 || desde >= m_nFilas;
    m_bof = m_actual < 0;
    if (avisar)
        emit FilaBorrada(borrada);
}
