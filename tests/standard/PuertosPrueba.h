/*
 * Finds a run of free UDP ports by binding each one in turn. The sockets close when the loop
 * iteration ends, so the ports are known free only at the moment of the check.
 */
#pragma once

#include <QCoreApplication>
#include <QHostAddress>
#include <QUdpSocket>

#include <memory>
#include <vector>

// The first port of `cuantos` consecutive ports that are free now.
inline int PuertosLibres(int cuantos)
{
    // The first base depends on the process ID, so parallel test processes try different ports.
    // Example: PID 1234 gives 1234 % 400 = 34 and a first base of 21680.
    for (int base = 21000 + int(QCoreApplication::applicationPid() % 400) * 20; base < 31000;
         base += cuantos + 1) {
        std::vector<std::unique_ptr<QUdpSocket>> tomados;
        bool libres = true;
        for (int i = 0; i < cuantos && libres; ++i) {
            tomados.push_back(std::make_unique<QUdpSocket>());
            libres = tomados.back()->bind(QHostAddress::AnyIPv4, quint16(base + i),
                                          QAbstractSocket::DontShareAddress);
        }
        if (libres)
            return base;
    }
    return -1;
}
