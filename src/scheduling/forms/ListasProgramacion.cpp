#include "ListasProgramacion.h"

#include "BaseFrm.h"
#include "ListaDatos.h"
#include "TGrid.h"
#include "TModeloGrid.h"
#include "TiraBotones.h"
#include "tsmRegistro.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <map>

QLabel* TituloDeLista(QWidget* padre, const QString& texto)
{
    auto* titulo = new QLabel(texto, padre);
    titulo->setObjectName(QStringLiteral("pnlTitulo"));
    QFont letra = titulo->font();
    letra.setBold(true);
    letra.setPointSize(letra.pointSize() + 3);
    titulo->setFont(letra);
    return titulo;
}

void AccionesDePolitica(TAccionesLista& acciones, TListaDatos* lista,
                        const std::function<void()>& agregar, const std::function<void()>& editar,
                        const std::function<void()>& borrar)
{
    const auto conFila = [lista] { return lista->NumeroDeFilas() > 0; };
    acciones.Agregar(QStringLiteral("actAgregar"), QStringLiteral("&Agregar"), agregar,
                     {.enMenu = true});
    acciones.Agregar(QStringLiteral("actEditar"), QStringLiteral("&Editar"), editar,
                     {.permitida = conFila, .enMenu = true, .alActivar = true});
    acciones.Agregar(QStringLiteral("actBorrar"), QStringLiteral("&Borrar"), borrar,
                     {.permitida = conFila, .enMenu = true});
}

namespace {

// Rows measured at most, as TGrid::AjustarColumnas does.
constexpr int kFilasMedidas = 5000;

// What the cells of one column need.
struct TMedidaColumna
{
    int textoFilas = 0;  // the widest text of a row
    int textoGrupos = 0; // the widest text of a group row (in bold)
    QModelIndex muestra; // a row's cell with text, for the view's margins
    QModelIndex vacia;   // a row's cell, when none has text
};

// The width each visible column's cells need, its title aside (group captions aside too), as the
// view paints them.
std::map<int, int> AnchosDeCeldas(TGrid* grid, const QList<int>& visibles)
{
    QTreeView* vista = grid->Vista();
    const QAbstractItemModel* modelo = vista->model();
    const QFontMetrics fm(vista->font());
    QFont negrita = vista->font();
    negrita.setBold(true);
    const QFontMetrics fmNegrita(negrita);
    std::map<int, TMedidaColumna> medidas;
    int sangria = 0; // the deepest indentation of the first column
    int filas = 0;
    std::function<void(const QModelIndex&, int)> medir = [&](const QModelIndex& padre, int nivel) {
        const int n = modelo->rowCount(padre);
        for (int r = 0; r < n && filas < kFilasMedidas; ++r, ++filas) {
            const QModelIndex fila = modelo->index(r, 0, padre);
            const bool grupo = fila.data(RolesGrid::EsGrupo).toBool();
            if (!grupo)
                sangria = std::max(sangria, (nivel + (vista->rootIsDecorated() ? 1 : 0)) *
                                                vista->indentation());
            for (int c : visibles) {
                const QModelIndex i = modelo->index(r, c, padre);
                const QString texto = i.data().toString();
                TMedidaColumna& m = medidas[c];
                if (grupo) {
                    if (texto != i.data(RolesGrid::TextoGrupo).toString())
                        m.textoGrupos = std::max(m.textoGrupos, fmNegrita.horizontalAdvance(texto));
                    continue;
                }
                m.textoFilas = std::max(m.textoFilas, fm.horizontalAdvance(texto));
                if (!m.muestra.isValid() && !texto.isEmpty())
                    m.muestra = i;
                if (!m.vacia.isValid())
                    m.vacia = i;
            }
            if (grupo)
                medir(fila, nivel + 1);
        }
    };
    medir(QModelIndex(), 0);
    std::map<int, int> anchos;
    for (int c : visibles) {
        const TMedidaColumna& m = medidas[c];
        int margen = 8;
        int ancho = 0;
        if (m.muestra.isValid()) {
            const int pista = vista->sizeHintForIndex(m.muestra).width();
            const int letras = fm.horizontalAdvance(m.muestra.data().toString());
            if (pista < letras)
                ancho = pista; // the cells paint no text (an icon, a mark)
            else
                margen = pista - letras;
        } else if (m.vacia.isValid()) {
            ancho = vista->sizeHintForIndex(m.vacia).width();
        }
        if (ancho == 0 || m.textoFilas == 0)
            ancho = std::max(ancho, m.textoFilas + margen);
        ancho = std::max(ancho, m.textoGrupos > 0 ? m.textoGrupos + margen : 0);
        if (c == visibles.first())
            ancho += sangria;
        anchos[c] = ancho + 4;
    }
    return anchos;
}

// The width up to which every width fits `disponible` in all: widths below it stay.
int Tope(QList<int> anchos, int disponible)
{
    std::sort(anchos.begin(), anchos.end());
    int fijos = 0;
    for (int i = 0; i < anchos.size(); ++i) {
        const int tope = (disponible - fijos) / int(anchos.size() - i);
        if (tope <= anchos[i])
            return tope;
        fijos += anchos[i];
    }
    return anchos.isEmpty() ? disponible : anchos.last();
}

} // namespace

void AjustarColumnasAlAncho(TGrid* grid, const QStringList& enteras, int minimo)
{
    QTreeView* vista = grid->Vista();
    QHeaderView* encabezado = vista->header();
    const QList<int> visibles = grid->ColumnasVisiblesEnOrden();
    if (visibles.isEmpty())
        return;
    const int disponible = vista->viewport()->width();
    const std::map<int, int> celdas = AnchosDeCeldas(grid, visibles);
    // Each column as wide as its title and its cells ask, never wider than the grid.
    QList<int> naturales, justos;
    int total = 0, totalJustos = 0;
    for (int c : visibles) {
        const int celda = celdas.at(c);
        naturales << std::min(std::max(encabezado->sectionSizeHint(c), celda), disponible);
        // Its cells whole, and a title of `minimo` at least.
        justos << std::min(naturales.last(), std::max(celda, minimo));
        total += naturales.last();
        totalJustos += justos.last();
    }
    QList<int> anchos = naturales;
    if (total > disponible && totalJustos <= disponible) {
        // The titles give way: the room left is shared in proportion to what each title asked
        // beyond its cells.
        const double parte = double(disponible - totalJustos) / double(total - totalJustos);
        for (int i = 0; i < visibles.size(); ++i)
            anchos[i] = justos[i] + int((naturales[i] - justos[i]) * parte);
    } else if (total > disponible) {
        // The widest cells share one width; the narrower ones, and those kept whole, stay.
        QList<int> repartibles;
        int fijos = 0;
        for (int i = 0; i < visibles.size(); ++i) {
            if (enteras.contains(grid->Columnas()[visibles[i]].FieldName, Qt::CaseInsensitive))
                fijos += justos[i];
            else
                repartibles << justos[i];
        }
        const int tope = std::max(Tope(repartibles, disponible - fijos), minimo);
        for (int i = 0; i < visibles.size(); ++i) {
            const bool entera =
                enteras.contains(grid->Columnas()[visibles[i]].FieldName, Qt::CaseInsensitive);
            anchos[i] = entera ? justos[i] : std::min(justos[i], tope);
        }
    }
    for (int i = 0; i < visibles.size(); ++i)
        encabezado->resizeSection(visibles[i], anchos[i]);
}

bool HayLayoutGuardado(TFrmBase* ventana, TGrid* grid)
{
    QString nombre;
    ventana->ObtenerNombreDeVista(grid, grid, nombre);
    return TRegistro(ventana->ObtenerLlaveConfVisual() + QLatin1Char('\\') + nombre).ExisteLlave();
}
