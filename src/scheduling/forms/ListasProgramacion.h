#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QWidget;
class TFrmBase;
class TAccionesLista;
class TGrid;
class TListaDatos;

// What the scheduling windows' lists share: the heading above a policy list and its actions, and
// columns that open sized within the window.
QLabel* TituloDeLista(QWidget* padre, const QString& texto);
// "&Agregar", then "&Editar" (also a row's double click or Enter) and "&Borrar" while the list has
// rows; each with its button and its entry in the list's menu.
void AccionesDePolitica(TAccionesLista& acciones, TListaDatos* lista,
                        const std::function<void()>& agregar, const std::function<void()>& editar,
                        const std::function<void()>& borrar);

// Sizes the grid's visible columns to their titles and cells; when together they are wider than
// the grid, first the titles give way to the cells, then the widest cells share one width (never
// below `minimo` pixels) while the columns of `enteras` (field names) keep theirs, so that every
// column is on screen and no cell is cut while there is room for it.
void AjustarColumnasAlAncho(TGrid* grid, const QStringList& enteras = {}, int minimo = 40);
// Whether the window keeps a stored layout of the grid (columns the user left).
bool HayLayoutGuardado(TFrmBase* ventana, TGrid* grid);
