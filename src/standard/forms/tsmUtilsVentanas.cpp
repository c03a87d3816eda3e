#include "tsmUtilsVentanas.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVariant>

void PonerSoloLectura(QWidget* forma, bool soloLectura)
{
    if (!forma)
        return;
    for (QWidget* w : forma->findChildren<QWidget*>()) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setReadOnly(soloLectura);
        else if (auto* t = qobject_cast<QTextEdit*>(w))
            t->setReadOnly(soloLectura);
        else if (auto* pt = qobject_cast<QPlainTextEdit*>(w))
            pt->setReadOnly(soloLectura);
        else if (qobject_cast<QPushButton*>(w))
            w->setEnabled(!soloLectura);
        else if (w->metaObject()->indexOfProperty("readOnly") >= 0)
            w->setProperty("readOnly", soloLectura);
    }
}
