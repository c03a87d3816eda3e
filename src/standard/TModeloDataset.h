#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class TDataSet;
class TDialogos;

// Roles beyond Qt's that models over datasets answer.
namespace RolesDatos {
// Header: the field's name.
constexpr int NombreCampo = Qt::UserRole + 1;
// Header: the field's type (TFieldType as int).
constexpr int TipoCampo = Qt::UserRole + 2;
// Cell: the row's identity in its dataset (TDataSet::IdDeFila).
constexpr int IdFila = Qt::UserRole + 3;
// Cell: the dataset's own filter accepts the row (views leave the others out).
constexpr int Aceptada = Qt::UserRole + 4;
} // namespace RolesDatos

// A table model over any dataset: one column per field, one row per row held (rows that the
// dataset's own filter refuses are kept and marked, RolesDatos::Aceptada; the grid model leaves
// them out). Reading never moves the cursor.
// Qt::EditRole gives the stored value (a time field as seconds, so that times over 24 h sort and
// add up); Qt::DisplayRole a plain text. An edit moves the cursor to its row and runs Edit,
// SetValue and Post; a failure cancels the edit and is shown through the dialogs given
// (AsignarDialogos; without them it goes to the day log).
class TModeloDataset : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TModeloDataset(TDataSet* dataset = nullptr, QObject* parent = nullptr);
    ~TModeloDataset() override;

    void SetDataset(TDataSet* dataset);
    TDataSet* Dataset() const { return m_ds; }
    // Read-only by default.
    void SetSoloLectura(bool v) { m_soloLectura = v; }
    // Where a refused edit is shown (the grid gives the program's dialogs).
    void AsignarDialogos(TDialogos* dialogos) { m_dialogos = dialogos; }
    bool SoloLectura() const { return m_soloLectura; }
    // Column of a field (without regard to case); -1 when missing.
    int ColumnaDeCampo(const QString& campo) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void Reiniciar();
    void Desconectar();

    QPointer<TDataSet> m_ds;
    QList<QMetaObject::Connection> m_conexiones;
    int m_filas = 0;    // as announced to views
    int m_columnas = 0; // as announced to views
    TDialogos* m_dialogos = nullptr;
    bool m_soloLectura = true;
    bool m_enReinicio = false;
};
