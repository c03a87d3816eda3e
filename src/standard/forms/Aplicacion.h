#pragma once

#include <QApplication>

#include <functional>

// The program's application object, with the last guard against a failure nobody handled. Qt
// cannot carry an exception through its event loop: one that escaped an event handler (a slot, a
// key, a paint) would end the program. Here it is caught where the event was delivered, written
// to the day log and shown in an error box; the event counts as handled, and the windows stay as
// they were. Windows still show their own failures: this guard is for what nobody expected.
class TAplicacion : public QApplication
{
    Q_OBJECT
public:
    TAplicacion(int& argc, char** argv);

    bool notify(QObject* receptor, QEvent* evento) override;
};

// A failure's error box through the program's dialogs, unless one shown so is still open: the box
// runs events that may fail again, and boxes never stack. False when not shown. Never raises (a
// failure of the box itself goes to the log as `rutina`'s).
bool MostrarErrorSinApilar(const QString& mensaje, const QString& rutina);

// A failure the guard caught: the day log's line, the error box through the program's dialogs,
// then the notice given (if any). Returns nothing; never raises.
void AtenderFallaSinManejar(const QString& clase, const QString& mensaje);

// Told of every failure the guard catches, after it was logged and shown (tests make one a test
// failure unless the test expects it); none by default. Returns the previous one.
using TAvisoFallaSinManejar = std::function<void(const QString& clase, const QString& mensaje)>;
TAvisoFallaSinManejar EstablecerAvisoFallaSinManejar(TAvisoFallaSinManejar aviso);
