#pragma once

#include <QList>
#include <QString>

class QAction;
class QLabel;
class QWidget;
class TFrmBtnPanel;
class TListaDatos;

// What the policy lists share: the heading above the list and the bottom strip (the list's
// actions on the left, "&Cerrar" on the right, each in the list's pop-up menu too).
QLabel* TituloDeLista(QWidget* padre, const QString& texto);
void BotonesDeLista(TFrmBtnPanel* ventana, TListaDatos* lista, const QList<QAction*>& acciones,
                    QAction* cerrar);
