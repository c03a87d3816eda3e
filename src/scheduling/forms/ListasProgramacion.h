#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QAction;
class QLabel;
class QWidget;
class TFrmBase;
class TFrmBtnPanel;
class TGrid;
class TListaDatos;

// What the scheduling windows' lists share: the heading above a policy list, its bottom strip
// (the list's actions on the left, "&Cerrar" on the right, each in the list's pop-up menu too),
// the pop-up menu from the keyboard and columns that open sized within the window.
QLabel* TituloDeLista(QWidget* padre, const QString& texto);
void BotonesDeLista(TFrmBtnPanel* ventana, TListaDatos* lista, const QList<QAction*>& acciones,
                    QAction* cerrar);

// The Menu key and Shift+F10 open the list's pop-up menu at its current row, as a right click
// does (not every platform turns those keys into a menu request).
void MenuConTeclado(QAbstractItemView* vista);

// Sizes the grid's visible columns to their titles and cells; when together they are wider than
// the grid, first the titles give way to the cells, then the widest cells share one width (never
// below `minimo` pixels) while the columns of `enteras` (field names) keep theirs, so that every
// column is on screen and no cell is cut while there is room for it.
void AjustarColumnasAlAncho(TGrid* grid, const QStringList& enteras = {}, int minimo = 40);
// Whether the window keeps a stored layout of the grid (columns the user left).
bool HayLayoutGuardado(TFrmBase* ventana, TGrid* grid);
