#pragma once

#include <QString>

// The broadcaster schema for tests. The structure check runs once per schema on a template
// database of the test server; each test copies the template (tables with their rows, routines,
// triggers) into its scratch database in a fraction of a second.
//
// The template's name carries a digest of the schema's sources and of the program version, so a
// template left by an older schema is never used. It is built by the program
// zel_plantilla_estacion under a lock of the server: ctest runs it first (fixture
// "PlantillaEstacion"); a test process that finds no template runs it itself. The builder keeps the
// statements of a copy beside the template's name, so a test process reads them in one query.

// Name of the template database for the schema of this build.
QString NombrePlantillaEstacion();

// Builds the template when it is not there yet (the structure check on an empty database, under
// the server's lock, waiting for a build already under way). Fails the running test on error.
void ConstruirPlantillaEstacion();

// Makes `bd`, an existing empty database of the test server, a copy of the template, building the
// template first when needed. Fails the running test (fatal) on error.
void CopiarPlantillaEstacion(const QString& bd);
