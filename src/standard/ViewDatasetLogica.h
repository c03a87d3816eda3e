#pragma once

// What the dataset viewer decides, without widgets: which datasets a window offers and the filter
// texts typed for them.

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QObject;
class TDataSet;

struct TDatasetDebug
{
    QString Nombre; // the prefix of the enclosing components and the dataset's name
    QPointer<TDataSet> Dataset;
};

// The datasets owned by the window and, recursively, by its child widgets under the child's name
// and "."; then `extra` (a window's AgregarDatasetsDebug) and the datasets of the data module
// under its name and ".". Sorted by name; each dataset once.
QList<TDatasetDebug> DatasetsDeVentana(QObject* ventana, const QList<TDataSet*>& extra = {},
                                       QObject* modulo = nullptr);

// A filter text as the viewer accepts it: comparisons "Campo op valor" (op =, <>, !=, <, >, <=,
// >=, LIKE with % and _), "Campo IS [NOT] NULL", joined by AND, OR, NOT and parentheses. Values
// are numbers, 'texts' (a quote doubled inside) or NULL. Numbers compare as numbers, texts
// without regard to case. Fields are checked against the dataset. Raises EDatabaseError naming
// what is wrong; an empty text accepts every row.
std::function<bool(TDataSet&)> CompilarFiltroDataset(const QString& texto, const TDataSet& ds);
