/*
 * Adapts a TDataSet to Qt's table model. The dataset's open, refresh, close and destroy signals
 * become model resets, its row inserts and removals become single-row inserts and removals, and
 * its row changes become row-wide dataChanged signals. m_filas and m_columnas hold the counts last
 * announced to views. Reads go straight to the dataset by row and column, with time fields given
 * as seconds for editing and as text for display. Edits run the dataset's own edit cycle, and a
 * failure is reported through the dialogs object or a local fallback.
 */
#include "TModeloDataset.h"

#include "TsmDBUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QDate>
#include <QDateTime>

TModeloDataset::TModeloDataset(TDataSet* dataset, QObject* parent)
    : QAbstractTableModel(parent)
{
    // SetDataset opens and closes its own reset, so the model starts with the counts of the
    // dataset given, or zero when there is none.
    SetDataset(dataset);
}

TModeloDataset::~TModeloDataset()
{
    Desconectar();
}

void TModeloDataset::Desconectar()
{
    for (const auto& c : std::as_const(m_conexiones))
        disconnect(c);
    m_conexiones.clear();
}

void TModeloDataset::SetDataset(TDataSet* dataset)
{
    beginResetModel();
    // Signals from the previous dataset are cut before switching, so its row events can no longer
    // move this model's counts.
    Desconectar();
    m_ds = dataset;
    if (dataset) {
        // Each connection is kept in m_conexiones so that Desconectar can undo it on the next
        // switch or on destruction.
        auto c = [this](auto senal, auto slot) {
            m_conexiones << connect(m_ds.data(), senal, this, slot);
        };
        c(&TDataSet::Abierto, [this] { Reiniciar(); });
        c(&TDataSet::Refrescado, [this] { Reiniciar(); });
        // Closing starts a reset that Cerrado ends. m_enReinicio stops a second Cerrando from
        // beginning a nested reset, and it lets Reiniciar close a reset left open when the dataset
        // reopens without a Cerrado.
        c(&TDataSet::Cerrando, [this] {
            if (!m_enReinicio) {
                m_enReinicio = true;
                beginResetModel();
            }
        });
        c(&TDataSet::Cerrado, [this] {
            m_filas = 0;
            if (m_enReinicio) {
                m_enReinicio = false;
                endResetModel();
            }
        });
        // Inserts and removals come in begin/end pairs, one row at a time. m_filas changes only on
        // the end signal, so views see the old count until endInsertRows or endRemoveRows.
        c(&TDataSet::FilaPorInsertar, [this](int fila) { beginInsertRows({}, fila, fila); });
        c(&TDataSet::FilaInsertada, [this](int) {
            ++m_filas;
            endInsertRows();
        });
        c(&TDataSet::FilaPorBorrar, [this](int fila) { beginRemoveRows({}, fila, fila); });
        c(&TDataSet::FilaBorrada, [this](int) {
            --m_filas;
            endRemoveRows();
        });
        c(&TDataSet::FilaCambiada, [this](int fila) {
            if (fila >= 0 && fila < m_filas && m_columnas > 0)
                emit dataChanged(index(fila, 0), index(fila, m_columnas - 1));
        });
        // By the time destroyed fires, the QPointer m_ds already reads null, so the model drops to
        // zero rows and columns inside a reset.
        m_conexiones << connect(m_ds.data(), &QObject::destroyed, this, [this] {
            beginResetModel();
            m_filas = m_columnas = 0;
            endResetModel();
        });
    }
    m_filas = dataset ? dataset->NumeroDeFilas() : 0;
    m_columnas = dataset ? dataset->FieldCount() : 0;
    endResetModel();
}

void TModeloDataset::Reiniciar()
{
    // If Cerrando already began a reset, this call only ends it; otherwise it wraps the recount in
    // a reset of its own.
    if (!m_enReinicio)
        beginResetModel();
    m_enReinicio = false;
    m_filas = m_ds ? m_ds->NumeroDeFilas() : 0;
    m_columnas = m_ds ? m_ds->FieldCount() : 0;
    endResetModel();
}

int TModeloDataset::ColumnaDeCampo(const QString& campo) const
{
    return m_ds ? m_ds->FieldIndex(campo) : -1;
}

int TModeloDataset::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_filas;
}

int TModeloDataset::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columnas;
}

namespace {
QString TextoDe(const QVariant& v, TFieldType tipo)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        break;
    }
    if (tipo == TFieldType::ftTime && v.metaType().id() != QMetaType::QString)
        return TiempoSQLDeSegundos(v.toLongLong());
    return v.toString();
}
} // namespace

QVariant TModeloDataset::data(const QModelIndex& index, int role) const
{
    // Both the announced counts and the dataset's live counts are checked, because a view may ask
    // between a dataset change and the signal that announces it.
    if (!m_ds || !index.isValid() || index.row() >= m_filas || index.column() >= m_columnas ||
        index.row() >= m_ds->NumeroDeFilas() || index.column() >= m_ds->FieldCount())
        return QVariant();
    const TFieldType tipo = m_ds->FieldDef(index.column()).DataType;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const QVariant& v = m_ds->ValorEnFila(index.row(), index.column());
        // A stored text goes through SegundosDeTiempoSQL, and a QTime counts whole seconds since
        // midnight (01:30:00 gives 5400). Anything else is read as a number of seconds. EditRole
        // returns those seconds; DisplayRole returns their TiempoSQLDeSegundos text.
        if (tipo == TFieldType::ftTime && v.isValid() && !v.isNull()) {
            qint64 s = 0;
            if (v.metaType().id() == QMetaType::QString)
                s = SegundosDeTiempoSQL(v.toString());
            else if (v.metaType().id() == QMetaType::QTime)
                s = v.toTime().msecsSinceStartOfDay() / 1000;
            else
                s = v.toLongLong();
            return role == Qt::EditRole ? QVariant(qlonglong(s)) : QVariant(TiempoSQLDeSegundos(s));
        }
        return role == Qt::EditRole ? v : QVariant(TextoDe(v, tipo));
    }
    case Qt::TextAlignmentRole:
        switch (tipo) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftLargeint:
        case TFieldType::ftFloat:
        case TFieldType::ftTime:
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        }
    case RolesDatos::IdFila:
        return QVariant(qulonglong(m_ds->IdDeFila(index.row())));
    case RolesDatos::Aceptada:
        return !m_ds->Filtered() || m_ds->FilaAceptada(index.row());
    default:
        return QVariant();
    }
}

QVariant TModeloDataset::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !m_ds || section < 0 || section >= m_columnas ||
        section >= m_ds->FieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
    case RolesDatos::NombreCampo:
        return m_ds->FieldDef(section).Name;
    case RolesDatos::TipoCampo:
        return int(m_ds->FieldDef(section).DataType);
    default:
        return QVariant();
    }
}

Qt::ItemFlags TModeloDataset::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // A cell is editable only when the model is not read-only and its field is a data field
    // (fkData).
    if (index.isValid() && !m_soloLectura && m_ds &&
        m_ds->FieldDef(index.column()).Kind == TFieldKind::fkData)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TModeloDataset::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !m_ds || !index.isValid() || index.row() >= m_filas ||
        index.column() >= m_columnas || m_soloLectura)
        return false;
    QVariant v = value;
    // A time given as seconds, the EditRole form, is turned back into text before it is stored; a
    // text value is stored as it comes.
    if (m_ds->FieldDef(index.column()).DataType == TFieldType::ftTime && v.isValid() &&
        v.metaType().id() != QMetaType::QString)
        v = TiempoSQLDeSegundos(v.toLongLong());
    // The cursor moves to the row before Edit, so the value lands on that row. Any std::exception
    // along the way cancels the pending edit and makes the call return false.
    try {
        m_ds->IrAFila(index.row());
        m_ds->Edit();
        m_ds->SetValue(index.column(), v);
        m_ds->Post();
        return true;
    } catch (const std::exception& e) {
        m_ds->Cancel();
        // Without assigned dialogs, a local TDialogosSinVentanas reports the message.
        TDialogosSinVentanas registro;
        (m_dialogos ? *m_dialogos : registro)
            .Mensaje(MensajeDeExcepcion(e), TTipoMensaje::Error, mbOK);
        return false;
    }
}
