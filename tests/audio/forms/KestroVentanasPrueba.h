#pragma once

#include "KestroPrueba.h"
#include "ZELUtils.h"
#include "ZelVentanasEstacion.h"

#include <gtest/gtest.h>

// Windows of the playout link on a scratch broadcaster whose link settings point at a stand-in
// playout computer (`kestro`); the settings are put back at the end.
class ZelKestroVentanasTest : public ZelEstacionAbiertaVentanasTest
{
protected:
    void Preparar() override
    {
        ASSERT_NO_FATAL_FAILURE(kestro.Crear(CrearOtraBD("kestro")));
        TConfiguracionKestro& c = ConfiguracionKestro();
        c = TConfiguracionKestro();
        c.EnviarComputadora = kestro.host;
        c.EnviarDB = kestro.bd;
    }
    void TearDown() override
    {
        kestro.conexion.reset();
        ConfiguracionKestro() = TConfiguracionKestro();
        ZelEstacionVentanasTest::TearDown();
    }

    TKestroPrueba kestro;
};
