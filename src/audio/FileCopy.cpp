#include "FileCopy.h"

#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <memory>

TtsmFileCopy::TtsmFileCopy(QObject* owner)
    : QObject(owner)
{}

bool TtsmFileCopy::Execute()
{
    m_error.clear();
    try {
        QFile origen(m_source);
        if (m_source.isEmpty() || !origen.open(QIODevice::ReadOnly))
            throw EInOutError(QStringLiteral("No se puede abrir el archivo \"%1\": %2")
                                  .arg(m_source, origen.errorString()));
        const qint64 tamano = origen.size();
        std::unique_ptr<TGuardaProgress> progreso;
        if (m_showProgress)
            progreso =
                std::make_unique<TGuardaProgress>(100, QFileInfo(m_source).fileName(), 3,
                                                  QStringLiteral("Copiando archivo ..."), true);

        // The destination is touched only after the source opened.
        QSaveFile destino(m_destination);
        if (m_destination.isEmpty() || !destino.open(QIODevice::WriteOnly))
            throw EInOutError(QStringLiteral("No se puede crear el archivo \"%1\": %2")
                                  .arg(m_destination, destino.errorString()));

        std::unique_ptr<char[]> bufer(new char[TamanoBloque]);
        qint64 total = 0;
        bool cancelado = false;
        auto copiarBloque = [&]() -> qint64 {
            const qint64 leidos = origen.read(bufer.get(), TamanoBloque);
            if (leidos < 0)
                throw EInOutError(QStringLiteral("Error al leer el archivo \"%1\": %2")
                                      .arg(m_source, origen.errorString()));
            if (leidos == 0)
                return 0;
            const qint64 escritos = destino.write(bufer.get(), leidos);
            if (escritos != leidos)
                throw EInOutError(
                    QStringLiteral("No se pudo escribir completo el archivo \"%1\": %2")
                        .arg(m_destination, destino.errorString()));
            return escritos;
        };

        qint64 escritos = copiarBloque();
        total = escritos;
        while (escritos > 0) {
            if (QCoreApplication::instance())
                QCoreApplication::processEvents();
            escritos = copiarBloque();
            total += escritos;
            const int porcentaje =
                tamano > 0 ? static_cast<int>(std::lround(double(total) / double(tamano) * 100.0))
                           : 100;
            if (progreso) {
                if (ProgressCancelado()) {
                    cancelado = true;
                    break;
                }
                AsignarProgresoDeProgress(progreso->Nivel(), porcentaje);
            }
            if (m_avance && !m_avance(porcentaje)) {
                cancelado = true;
                break;
            }
        }
        if (cancelado) {
            destino.cancelWriting();
            m_error = QStringLiteral("EAbort: Copia cancelada por el usuario.");
            return false;
        }
        if (!destino.commit())
            throw EInOutError(QStringLiteral("No se puede crear el archivo \"%1\": %2")
                                  .arg(m_destination, destino.errorString()));
        return true;
    } catch (const std::exception& e) {
        m_error = ClaseDeExcepcion(e) + QStringLiteral(": ") + MensajeDeExcepcion(e);
        return false;
    }
}
