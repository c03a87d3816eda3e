#pragma once

#include "TColumnDefinition.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QDateTime;

// Roles of the grid model.
namespace RolesGrid {
constexpr int Valor = Qt::UserRole + 20;      // value to compare, sum and export
constexpr int Tipo = Qt::UserRole + 21;       // TTipoColumna as int
constexpr int EsGrupo = Qt::UserRole + 22;    // bool
constexpr int Nivel = Qt::UserRole + 23;      // grouping level of the row (data rows: groups)
constexpr int TextoGrupo = Qt::UserRole + 24; // a group row's caption, on any column
constexpr int FilaFuente = Qt::UserRole + 25; // source row of a data row, -1 for groups
// The colour (blue-green-red integer) of the column's CampoColor on the row (none when NULL),
// else the row's colour (SetColorDeFila).
constexpr int ColorDeCelda = Qt::UserRole + 26;
} // namespace RolesGrid

// The text a column of that kind shows for a value ("" for colours and check boxes).
QString TextoDeValorGrid(const QVariant& valor, TTipoColumna tipo);
// The text a cell of the column shows: its own text for the value when it gives one (NULL
// shows empty), else its kind's.
QString TextoDeCelda(const TColumnDefinition& columna, const QVariant& valor);
// A date or date-time value (QDate, QDateTime or ISO text); invalid when it is none.
QDateTime FechaHoraDeValorGrid(const QVariant& valor);
// Kind of column that suits a source field type (TFieldType as int).
TTipoColumna TipoColumnaDeCampo(int tipoCampo);

// What a grid shows of a source model (usually a TModeloDataset): the designed columns, matched
// to source columns by field name; rows that pass the filters, sorted by several keys and grouped
// into group rows with summaries. The source's hidden "<campo>_HINT" columns give tooltips.
// Changes of the source are followed at once; selections and expanded groups survive them.
class TModeloGrid : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TModeloGrid(QObject* parent = nullptr);
    ~TModeloGrid() override;

    void SetFuente(QAbstractItemModel* fuente);
    QAbstractItemModel* Fuente() const { return m_fuente; }

    // Replaces the columns (their sort and group settings become the model's).
    void SetColumnas(const QList<TColumnDefinition>& columnas);
    // Columns built from the source's fields ("_HINT" fields left out).
    static QList<TColumnDefinition> ColumnasDeFuente(const QAbstractItemModel* fuente);
    const QList<TColumnDefinition>& Columnas() const { return m_columnas; }
    int ColumnaDeCampo(const QString& campo) const;
    // Updates the kept copy (title, width, visibility) without touching rows.
    void ActualizarColumna(int columna, const TColumnDefinition& c);

    // Sort keys: (column, order), the first deciding first.
    using TClaveOrden = std::pair<int, Qt::SortOrder>;
    void SetOrden(const QList<TClaveOrden>& claves);
    QList<TClaveOrden> Orden() const { return m_orden; }
    // Group levels, outermost first.
    void SetGrupos(const QList<int>& columnas);
    QList<int> Grupos() const { return m_grupos; }
    void SetSumario(int columna, TSumario sumario, const QString& formato = QStringLiteral("%1"));

    // Filters: a predicate on source rows, and a text that some column's text must contain
    // (without regard to case). Both empty by default.
    void SetFiltro(std::function<bool(int filaFuente)> filtro, const QString& descripcion = {});
    void SetTextoFiltro(const QString& texto);
    QString TextoFiltro() const { return m_textoFiltro; }
    // A filter of the grid's own (predicate or text) is on.
    bool Filtrado() const { return bool(m_filtro) || !m_textoFiltro.isEmpty(); }
    // The source row passes every filter (the dataset's own, the predicate, the text): the grid
    // shows it (once it has columns), also inside a group that is closed.
    bool FilaPasaFiltros(int filaFuente) const;
    // Human description of the active filters (empty when none), for printed titles.
    QString DescripcionFiltro() const;

    // Cell hints (tooltips): the source column named for the field by the map ("campo=columna"
    // entries separated by "," or ";", compared without case), else the field + "_HINT". When the
    // source has no such column: the description of the cell's image for a column that shows an
    // image list (TColumnDefinition::Imagenes), the cell's own text for a column of mixed values
    // (a source column of no one type: no field type, as a spreadsheet's). Trimmed, and none
    // when empty.
    void SetMapaDePistas(const QString& mapa);

    // The colour (blue-green-red integer, or an invalid value for none) of a whole source row,
    // for the cells whose column has no colour of its own.
    void SetColorDeFila(std::function<QVariant(int filaFuente)> color);

    // Column whose cell shows a group row's caption (the grid puts its first visible column).
    void SetColumnaTextoGrupo(int columna);

    // The text of a summary value of the column (group rows and footer).
    QString TextoSumario(int columna, const QVariant& valor) const;
    // Footer summaries over every row that passes the filters.
    QVariant ValorSumarioPie(int columna) const;
    QString TextoSumarioPie(int columna) const;
    bool TieneSumarios() const;

    int FilaFuente(const QModelIndex& index) const;
    QModelIndex IndiceDeFilaFuente(int filaFuente, int columna = 0) const;
    bool EsGrupo(const QModelIndex& index) const;
    // Rows that pass the filters.
    int FilasVisibles() const { return int(m_vista.size()); }

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // Sort keys, groups or filters changed.
    void VistaCambiada();

private:
    struct Nodo;
    struct Claves;
    struct Cambio;
    void MapearColumnas();
    void Reconstruir(int desplazarDesde = -1, int desplazamiento = 0, int borrarHasta = -1);
    void Construir();
    void CalcularSumarios(Nodo& n);
    QVariant Sumario(int columna, int inicio, int fin) const;
    QVariant ValorFuente(int fila, int columna) const;
    // The hint of a cell, untrimmed (see SetMapaDePistas).
    QString PistaDeCelda(int fila, int columna) const;
    Nodo* NodoPadre(const QModelIndex& index) const;
    bool EsNodoHoja(const Nodo* n) const;
    // Rows are shown one to one in source order.
    bool Directo() const;
    // Per source row: its leaf node and position there (nullptr when filtered out).
    const std::vector<std::pair<Nodo*, int>>& Ubicaciones() const;
    void Conectar();

    QPointer<QAbstractItemModel> m_fuente;
    QList<QMetaObject::Connection> m_conexiones;
    QList<TColumnDefinition> m_columnas;
    std::vector<int> m_colFuente;     // per column: source column or -1
    std::vector<int> m_colPista;      // per column: source "_HINT" column or -1
    std::vector<char> m_colMixta;     // per column: its source column has no one type
    std::vector<int> m_colColor;      // per column: source column of its CampoColor or -1
    std::vector<int> m_colTextoGrupo; // per column: source column of CampoTextoGrupo or -1
    QList<TClaveOrden> m_orden;
    QList<int> m_grupos;
    std::function<bool(int)> m_filtro;
    std::function<QVariant(int)> m_colorDeFila;
    QString m_descripcionFiltro;
    QString m_textoFiltro;
    QString m_mapaPistas;
    int m_columnaTextoGrupo = 0;
    std::vector<int> m_vista; // source rows that pass, in shown order
    std::unique_ptr<Nodo> m_raiz;
    std::vector<std::unique_ptr<Cambio>> m_pendientes; // changes begun, not yet finished
    mutable std::vector<std::pair<Nodo*, int>> m_ubicaciones;
    mutable bool m_ubicacionesListas = false;
    std::vector<bool> m_directos; // inserts and removals begun: passed straight on or not
};
