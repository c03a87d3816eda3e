#pragma once

class QSqlDatabase;

// The tables, columns and functions of the broadcaster database that the scheduling engine
// reads and writes, created in an empty database. Used by the engine's tests and benchmark until
// the broadcaster schema check is available to them; it follows that schema's definitions.
void CrearEsquemaMinimoProgramacion(QSqlDatabase& db);
